#pragma once

#include "resources/ai/PageAIWidgetBase.h"

class ImageGeneratorWidget;
class ImageTranslateWidget;

/// The product-image agent that the start window shows for its picture entry: a thin frame over its tabs, which
/// keep their settings and running generations for as long as the start window lives.
class PictureAgent2Widget : public PageAIWidgetBase {
    Q_OBJECT

public:
    explicit PictureAgent2Widget(QWidget* parent = nullptr);

    /// Puts the prompt into the product-picture tab and shows it.
    void generatePictureFromPrompt(const QString& prompt);

    ImageGeneratorWidget* generator() const { return m_generator; }
    ImageTranslateWidget* translation() const { return m_translation; }

private:
    ImageGeneratorWidget* m_generator;
    ImageTranslateWidget* m_translation;
};

/// Gives the start window its picture page.
void RegisterImageAgentPages();
