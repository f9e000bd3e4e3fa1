#pragma once

#include "resources/ai/translation/TranslationWizard.h"

#include <QWidget>

#include <atomic>

class GenSubtitleTask;
class QCheckBox;
class QLabel;
class QThread;
class VoiceListWidget;

/// The second step of the video translation wizard: while the cloud recognises and translates the speech of the video,
/// it shows the progress on the thumbnail; then the texts can be proofread. The user picks a voice and lip sync, and
/// submits, which hands the task to the results page. GUI thread; the task runs on a thread of its own.
class VideoTransSubGenSubtitlePage : public QWidget {
    Q_OBJECT

public:
    explicit VideoTransSubGenSubtitlePage(QWidget* parent = nullptr);
    ~VideoTransSubGenSubtitlePage() override;

    void SetVideoFile(const QString& path);
    void SetTranslateLang(const QString& source, const QString& target);
    /// Ends a task that was not submitted, and starts recognising anew.
    void StartGenSubtitle(const QString& video, const QString& sourceCode, const QString& targetCode);
    /// Ends the task that was not submitted, if there is one.
    void StopTask();
    /// Hands the task over and asks it to submit; false, with the wizard staying where it is, when that cannot be.
    bool SubmitTask();
    void retranslateUi();

Q_SIGNALS:
    /// The results page follows the task from here on.
    void transferTask(GenSubtitleTask* task);

private Q_SLOTS:
    void onCalibrateSubtitle();
    void onSubtitleGeneration(bool ok, int progress, const QString& message);

private:
    enum State { Failed = -1, Pending = 0, Recognised = 1 };

    void ShowPrompt(const QString& text, bool failure);
    /// What the page says of a failed recognition with that reason.
    QString FailureText(const QString& reason) const;
    void SetCalibrateEnabled(bool enabled);

    TranslationVideoHead m_head;
    VoiceListWidget* m_voices;
    QCheckBox* m_lipSync;
    QLabel* m_lipSyncLabel;
    GenSubtitleTask* m_task = nullptr;
    QThread* m_thread = nullptr;
    std::atomic<int> m_state = Pending;
    QString m_failure;
};
