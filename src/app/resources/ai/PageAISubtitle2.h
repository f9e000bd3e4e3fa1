#pragma once

#include "resources/ai/SpeechRecognition.h"
#include "shell/QuickStartPage.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QList>
#include <QPointer>

#include <atomic>
#include <map>
#include <memory>
#include <utility>

class DarkComboBox;
class ProgressDialog;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

/// Makes the page known to the panels and the timeline's speech-to-text button, unless another is registered.
void RegisterSubtitlePage();

/// The AI subtitle page of the text category: the sound of every selected video or audio clip goes to the cloud's
/// speech recognition, and each transcription comes back as text clips on a new text track, all of one run being one
/// undo step. A modal progress box shows the run and lets the user cancel; failures are listed in one message at the
/// end. The timeline is changed only once every job of the run has ended. GUI thread.
class PageAISubtitle2 : public PropertyContentWidgetBase, public QuickStartPage {
    Q_OBJECT

public:
    /// One job: in the task list its id, in the failure lists the id or the service's answer and the error.
    struct TaskInfo {
        int trackIndex = 0;
        int clipIndex = 0;
        QString text;
        QString message;
    };
    /// A finished job's download address, or the SRT text that came from it.
    struct UrlInfo {
        int trackIndex = 0;
        int clipIndex = 0;
        QString text;
    };

    explicit PageAISubtitle2(QWidget* parent = nullptr);
    ~PageAISubtitle2() override;

    /// Transcribes the selected clips. Returns when the run has ended.
    void Process();
    /// A one-click entry has put the file on the timeline and selected it: transcribes it at once.
    void QuickStart(const QString& mediaFile) override;
    QWidget* SetupContentUI() override;
    void retranslateUi() override;

private Q_SLOTS:
    void onAudioToStrFinished(int code, const QString& taskId, int trackIndex, int clipIndex);
    void onUrlReplyFinished();

private:
    using Pair = std::pair<int, int>;

    QString GetSrcLang() const;
    QString GetDstLang() const;
    void refillLanguageCombos();
    /// Runs events for that long. False when the page was deleted meanwhile: nothing of it may be touched then.
    bool Wait(int ms);
    /// One blocking submission; a submission that the service leaves unanswered counts as refused. False when the
    /// page was deleted while it waited, as Poll and Download.
    bool Submit(const QString& file, int trackIndex, int clipIndex);
    void ShowProgress(int percent);
    bool Cancelled() const;
    bool Poll();
    bool Download();
    void MakeTextClips();
    void Finish();
    void ReportFailures();

    QWidget* m_content = nullptr;
    QLabel* m_srcLabel = nullptr;
    QLabel* m_transLabel = nullptr;
    DarkComboBox* m_srcLang = nullptr;
    DarkComboBox* m_transLang = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<ProgressDialog> m_progress;
    QString m_workFolder;
    bool m_running = false;
    /// Names the extracted sound files; never reset.
    int m_runningNumber = 0;
    /// Tells a reply of this run from a late one of an earlier run.
    int m_run = 0;
    std::shared_ptr<speechrecognition::Submission> m_submission = std::make_shared<speechrecognition::Submission>();
    std::map<Pair, QString> m_extractedAudio;
    QList<TaskInfo> m_tasks;
    QList<UrlInfo> m_finished;
    QList<UrlInfo> m_results;
    QList<QPointer<QNetworkReply>> m_replies;
    std::atomic<int> m_answers = 0;
    std::atomic<int> m_downloads = 0;
    QList<TaskInfo> m_failures;
    QList<TaskInfo> m_submitFailures;
};
