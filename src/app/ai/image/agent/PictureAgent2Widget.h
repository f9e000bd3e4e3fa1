#pragma once

#include "resources/ai/PageAIWidgetBase.h"

class ImageGeneratorWidget;
class ImageSuiteWidget;
class ImageTranslateWidget;
class InspireSquareWidget;

/// The product-image agent that the start window shows for its picture entry: a thin frame over its four tabs (the
/// inspiration square, shown first, product pictures, suites and translation), which keep their settings and running
/// generations for as long as the start window lives.
class PictureAgent2Widget : public PageAIWidgetBase {
    Q_OBJECT

public:
    explicit PictureAgent2Widget(QWidget* parent = nullptr);

    InspireSquareWidget* inspiration() const { return m_inspiration; }
    ImageGeneratorWidget* generator() const { return m_generator; }
    ImageSuiteWidget* suites() const { return m_suites; }
    ImageTranslateWidget* translation() const { return m_translation; }

public Q_SLOTS:
    /// Puts the prompt into the product-picture tab and shows it.
    void generatePictureFromPrompt(const QString& prompt);
    /// Fills the product-picture tab from a template folder and shows it; an empty name only shows it.
    void openPictureTemplate(const QString& templateDir);

private:
    InspireSquareWidget* m_inspiration;
    ImageGeneratorWidget* m_generator;
    ImageSuiteWidget* m_suites;
    ImageTranslateWidget* m_translation;
};

/// Gives the start window its picture page.
void RegisterImageAgentPages();
