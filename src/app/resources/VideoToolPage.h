#pragma once

#include "resources/ResourcePageInterface.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/QuickStartPage.h"

class BackgroundTask;
class LocalResultWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UploadFileWidget;

/// A tool that makes one file of one video on this machine: a form with a single choice, and the list of results.
class VideoToolPage : public PageAIWidgetBase, public ResourcePageInterface, public QuickStartPage {
    Q_OBJECT
public:
    void SetVideoFile(const QString& path);
    void QuickStart(const QString& videoFile) override { SetVideoFile(videoFile); }
    void clearPage() override { SetVideoFile({}); }
    void retranslateUi() override { PageAIWidgetBase::retranslateUi(); }

protected:
    /// The texts are untranslated.
    struct Description {
        const char* title;
        const char* choiceLabel;
        QList<const char*> choices;
        int defaultChoice;
    };

    VideoToolPage(Description description, QWidget* parent);
    /// The job for that choice, not yet started.
    virtual BackgroundTask* MakeTask(const QString& video, const QString& folder, int choice) const = 0;

    void retranslateSubPageTitles() override;

private:
    QWidget* MakeForm();
    void ChooseFolder();
    void Start();

    Description m_description;
    UploadFileWidget* m_video;
    QLabel* m_choiceLabel;
    QComboBox* m_choice;
    QLabel* m_folderLabel;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QPushButton* m_start;
    QWidget* m_form;
    LocalResultWidget* m_results;
};
