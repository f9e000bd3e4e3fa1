#pragma once

#include "ai/image/agent/ImageAgentTab.h"

#include <utility>

class ImageResultWidget;
class ImageUploadArea;
class ProcessButtonWidget;
class QButtonGroup;
class QLabel;

/// The supported picture size nearest in aspect ratio to the picture's; 1080 x 1080 when it cannot be read.
std::pair<int, int> GetNearestResolution(const QString& imagePath);

/// The left column of the picture translation tab: one picture and the language its text is to be put into.
class TranslationSettingWidget : public QWidget {
    Q_OBJECT

public:
    explicit TranslationSettingWidget(QWidget* parent = nullptr);

Q_SIGNALS:
    /// The first text is always empty: this tab names no model.
    void generateRequested(const QString& model, const QList<QString>& images, int width, int height, int count,
                           const QString& prompt);

public Q_SLOTS:
    void onGenerateClicked();
    void onImagesChanged(int count);

private:
    QLabel* m_count;
    ImageUploadArea* m_upload;
    QButtonGroup* m_languages;
    ProcessButtonWidget* m_start;
};

/// The "图片翻译" tab of the product-image agent: a translation is an ordinary generation of one picture under the
/// record type "ImageTranslate". GUI thread.
class ImageTranslateWidget : public ImageAgentTab {
    Q_OBJECT

public:
    explicit ImageTranslateWidget(QWidget* parent = nullptr);

    ImageResultWidget* results() const { return m_results; }

private:
    /// The model's name, the first text, is always empty here.
    void onGenerateRequest(const QString& model, const QList<QString>& images, int width, int height, int count,
                           const QString& prompt);

    TranslationSettingWidget* m_settings;
    ImageResultWidget* m_results;
};
