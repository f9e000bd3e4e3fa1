#pragma once

#include "resources/ResourcePageInterface.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/QuickStartPage.h"
#include "shell/controls/PropertyContentWidgetBase.h"

class BackgroundVideoEraseTask;
class ClickableWidget;
class ImagePreviewItem2;
class QComboBox;
class QLabel;
class VideoEraseResultWidget;

/// Makes the toolbox's erase page known to the panel and to the video clips' menu entry, unless another is registered.
void RegisterEraserPage();

/// The watermark erase's form: a local video of at most a minute, what to erase, and the box marked on its frame.
class PageRemoveWatermarkerSubWidget : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    static constexpr qint64 kMaxDurationMs = 60000;

    explicit PageRemoveWatermarkerSubWidget(QWidget* parent = nullptr);

    void retranslateUi() override;
    QWidget* SetupContentUI() override;
    void SetVideoFile(const QString& path);
    /// Asks for the video, as a press of its area does.
    void onUploadVideo();

Q_SIGNALS:
    void transferTask(BackgroundVideoEraseTask* task);
    void switchToResult();

private:
    void RetranslateForm();
    void onProcess();

    QWidget* m_top = nullptr;
    QLabel* m_videoTitle = nullptr;
    ClickableWidget* m_videoArea = nullptr;
    QLabel* m_videoText = nullptr;
    ImagePreviewItem2* m_videoPreview = nullptr;
    QLabel* m_modeTitle = nullptr;
    QComboBox* m_mode = nullptr;
    QString m_videoPath;
    int m_nextTask = -10000;
};

/// The toolbox's erase page: its form, and the list of the user's erases.
class PageRemoveWatermarkerWidget : public PageAIWidgetBase, public ResourcePageInterface, public QuickStartPage {
    Q_OBJECT

public:
    explicit PageRemoveWatermarkerWidget(QWidget* parent = nullptr);
    ~PageRemoveWatermarkerWidget() override;

    /// Shows the form and asks for the video.
    void AddVideo();
    void QuickStart(const QString& videoFile) override;
    void retranslateUi() override { PageAIWidgetBase::retranslateUi(); }

protected:
    void retranslateSubPageTitles() override;

private:
    PageRemoveWatermarkerSubWidget* m_form;
    VideoEraseResultWidget* m_results;
};
