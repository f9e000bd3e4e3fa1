#pragma once

#include "api/CloudRecords.h"
#include "api/PictureDownloads.h"
#include "kit/CloudJob.h"
#include "kit/CloudWaits.h"
#include "resources/ai/SpeechRecognition.h"
#include "shell/QuickStartPage.h"
#include "shell/controls/PropertyContentWidgetBase.h"

#include <QList>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <utility>

class DarkComboBox;
class ProgressDialog;
class QLabel;

/// Makes the page known to the panels and the timeline's speech-to-text button, unless another is registered.
void RegisterSubtitlePage();

/// The AI subtitle page of the text category: the sound of every selected video or audio clip goes to the cloud's
/// speech recognition, and each transcription comes back as text clips on a new text track, all of one run being one
/// undo step. A window-modal progress box, run by its own exec, shows the run and lets the user cancel, while the run
/// goes on in the steps of its cloud jobs; failures are listed in one message at the end. The timeline is changed only
/// once every job of the run has ended. GUI thread.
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

private:
    using Pair = std::pair<int, int>;
    /// What a run needs of one selected clip, read when it starts.
    struct Source {
        QString path;
        int trackIndex = 0;
        int clipIndex = 0;
        std::int64_t materialStartMs = 0;
        std::int64_t durationMs = 0;
        bool hasAudio = false;
    };
    using Answer = speechrecognition::Answer;

    QString GetSrcLang() const;
    QString GetDstLang() const;
    void refillLanguageCombos();
    /// The steps of a run, each a continuation of the one before. The copies of clips of the cloud and the extractions
    /// of a video's sound are made on the page's worker, behind the box.
    void Submit(const Source& audio, int position, const CloudJob<>::Turn& turn);
    void Extract(const Source& video, int position, const CloudJob<>::Turn& turn);
    void Extracted(const Source& video, int position, const CloudJob<>::Turn& turn, const QString& audioFile,
                   bool extracted);
    /// `then` gets the clip's file on this computer: the file itself, or a copy downloaded into the run's folder.
    void MakeLocal(const QString& path, std::function<void(const QString& local)> then);
    /// One submission, waited for on the page's worker; `sent` goes on with the run once it has been answered (none
    /// counts as refused).
    void Send(const QString& file, int trackIndex, int clipIndex, std::function<void()> sent);
    void Sent(const std::optional<Answer>& answer, int trackIndex, int clipIndex);
    void StartPolling();
    /// Asks for the state of each unfinished job from `from` on, one after another.
    void Poll(qsizetype from, const CloudJob<>::Turn& turn);
    void Polled(qsizetype index, const SrtResultInfo& answer);
    void StartDownloads();
    void RequestDownload(int index);
    void ShowDownloads();
    void onUrlReplyFinished(const speechrecognition::Tag& tag, const std::optional<QString>& text);
    void ShowProgress(int percent);
    void Cancel();
    void MakeTextClips();
    /// Ends the run: the box closes and the run's state is reset.
    void Finish();
    void ReportFailures();

    QWidget* m_content = nullptr;
    QLabel* m_srcLabel = nullptr;
    QLabel* m_transLabel = nullptr;
    DarkComboBox* m_srcLang = nullptr;
    DarkComboBox* m_transLang = nullptr;
    /// The downloads of the finished transcriptions.
    PictureDownloads m_files;
    QPointer<ProgressDialog> m_progress;
    QString m_workFolder;
    QString m_source;
    QString m_target;
    bool m_running = false;
    /// Names the extracted sound files; never reset.
    int m_runningNumber = 0;
    /// Tells a reply of this run from a late one of an earlier run.
    int m_run = 0;
    /// The box's value, and the counts by which the submissions move it.
    int m_value = 0;
    int m_audioCount = 0;
    int m_videoCount = 0;
    /// The submissions one after another, then the poll of the jobs that were accepted.
    CloudJob<> m_submissions{this};
    CloudJob<> m_poll{this};
    /// The submission whose answer is awaited.
    std::optional<CloudJob<Answer>::Turn> m_submitted;
    CloudJob<Answer> m_submission{this};
    std::map<Pair, QString> m_extractedAudio;
    QList<TaskInfo> m_tasks;
    QList<bool> m_done;
    QList<UrlInfo> m_finished;
    QList<UrlInfo> m_results;
    /// Where the box stood when every download had been asked for; -1 before.
    int m_downloadBase = -1;
    std::atomic<int> m_answers = 0;
    std::atomic<int> m_downloads = 0;
    QList<TaskInfo> m_failures;
    QList<TaskInfo> m_submitFailures;
    /// Asked for when a run ends or the page goes: the extraction of a clip's sound under way ends at once.
    std::stop_source m_stop;
    /// The blocking calls of the runs, one at a time; last, so that its calls end before anything they answer to.
    CloudWaits m_waits{this};
};
