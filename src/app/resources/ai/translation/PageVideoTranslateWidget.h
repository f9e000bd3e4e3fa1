#pragma once

#include "resources/ai/PageAIWidgetBase.h"
#include "resources/ai/translation/TranslationWizard.h"

class GenSubtitleTask;
class VideoTransResultWidget;
class VideoTransSubGenSubtitlePage;

/// The video translation wizard: the video and the two languages, then recognition, proofreading, the voice and the
/// submission, after which the results page follows the job. GUI thread.
class PageVideoTransSubWidget : public TranslationWizardBase {
    Q_OBJECT

public:
    explicit PageVideoTransSubWidget(QWidget* parent = nullptr);

    QWidget* SetupContentUI() override;
    void retranslateUi() override;
    /// Warns and returns false for a file that is missing, of 500 MB or more, or without sound.
    bool checkVideoFile(const QString& path);

Q_SIGNALS:
    void switchToResult();
    void transferTask(GenSubtitleTask* task);

private Q_SLOTS:
    void onProcess();
    void onSecondProcess();

private:
    VideoTransSubGenSubtitlePage* m_generate = nullptr;
};

/// The video translation page of the AI category: the wizard and the results. GUI thread.
class PageVideoTranslateWidget : public PageAIWidgetBase {
    Q_OBJECT

public:
    explicit PageVideoTranslateWidget(QWidget* parent = nullptr);

protected:
    void retranslateSubPageTitles() override;

private Q_SLOTS:
    void onSwitchToResult();

private:
    PageVideoTransSubWidget* m_wizard;
    VideoTransResultWidget* m_results;
};
