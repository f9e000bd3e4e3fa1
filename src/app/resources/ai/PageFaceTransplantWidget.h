#pragma once

#include "resources/ResourcePageInterface.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/controls/PropertyContentWidgetBase.h"

class BackgroundFaceTransplantTask;
class ClickableWidget;
class FaceTransplantResultWidget;
class ImagePreviewItem2;
class QLabel;

/// The face swap's form: a video with a face, and the picture of the face to put in its place.
class PageFaceTransplantSubWidget : public PropertyContentWidgetBase {
    Q_OBJECT

public:
    explicit PageFaceTransplantSubWidget(QWidget* parent = nullptr);

    void retranslateUi() override;
    QWidget* SetupContentUI() override;

Q_SIGNALS:
    void transferTask(BackgroundFaceTransplantTask* task);
    void switchToResult();

private:
    struct Form {
        QWidget* top;
        QLabel* videoTitle;
        ClickableWidget* videoArea;
        QLabel* videoText;
        ImagePreviewItem2* videoPreview;
        QLabel* faceTitle;
        ClickableWidget* faceArea;
        QLabel* faceText;
        ImagePreviewItem2* facePreview;
    };
    static Form MakeForm();
    void RetranslateForm();
    void onUploadVideo();
    void onUploadImage();
    void onChangeVideo(const QString& path);
    void onChangeImage(const QString& path);
    void onProcess();

    Form m_form{};
    QString m_videoPath;
    QString m_facePath;
};

/// The face swap: its form, and the list of the user's face swaps.
class PageFaceTransplantWidget : public PageAIWidgetBase, public ResourcePageInterface {
    Q_OBJECT

public:
    explicit PageFaceTransplantWidget(QWidget* parent = nullptr);
    ~PageFaceTransplantWidget() override;

    void retranslateUi() override { PageAIWidgetBase::retranslateUi(); }

protected:
    void retranslateSubPageTitles() override;

private:
    PageFaceTransplantSubWidget* m_form;
    FaceTransplantResultWidget* m_results;
};
