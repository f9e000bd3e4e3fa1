#pragma once

#include "ai/image/agent/ImageAgentTab.h"
#include "kit/CloudWaits.h"

#include <QPushButton>

class DarkComboBox;
class ImageResultWidget;
class ImageUploadArea;
class ProcessButtonWidget;
class QButtonGroup;
class U7TextEdit;

/// The left column of the product-picture tab: model, up to five reference pictures, ratio, count and prompt, and
/// the button that raises one request. Child of the tab; GUI thread.
class GenerateSettingWidget : public QWidget {
    Q_OBJECT

public:
    explicit GenerateSettingWidget(QWidget* parent = nullptr);

    /// Back to the first settings with this prompt.
    void generatePictureFromPrompt(const QString& prompt);
    /// Back to the first settings with a template's product pictures and prompt.
    void openPictureTemplate(const QString& templateDir);

Q_SIGNALS:
    void generateRequested(const QString& model, const QList<QString>& images, int width, int height, int count,
                           const QString& prompt);

public Q_SLOTS:
    void onGenerateClicked();
    void onTransPrompt();

private:
    /// Ratio "16:9", one picture, no reference pictures; the model and the prompt stay.
    void reset();

    DarkComboBox* m_model;
    ImageUploadArea* m_upload;
    QButtonGroup* m_ratios;
    DarkComboBox* m_count;
    U7TextEdit* m_prompt;
    ProcessButtonWidget* m_start;
    /// The prompt's translations, asked one after another off the GUI thread.
    CloudWaits m_translations{this};
};

/// The "商品图片" tab of the product-image agent: its settings and the list of what they made.
class ImageGeneratorWidget : public ImageAgentTab {
    Q_OBJECT

public:
    explicit ImageGeneratorWidget(QWidget* parent = nullptr);

    void generatePictureFromPrompt(const QString& prompt);
    void openPictureTemplate(const QString& templateDir);
    GenerateSettingWidget* settings() const { return m_settings; }
    ImageResultWidget* results() const { return m_results; }

private:
    GenerateSettingWidget* m_settings;
    ImageResultWidget* m_results;
};
