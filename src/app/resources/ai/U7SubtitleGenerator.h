#pragma once

#include "api/CloudRecords.h"
#include "api/PictureDownloads.h"
#include "kit/CloudJob.h"
#include "kit/CloudWaits.h"
#include "resources/ai/SpeechRecognition.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class ProgressDialogInterface;

/// Turns spoken sound files into SRT texts through the cloud's speech recognition, without a page: every file is
/// submitted, the jobs are polled until each has finished, failed or run out of time, and the finished transcriptions
/// are downloaded into a result list ordered by track index, highest first. Each file carries a (track, clip) pair of
/// the caller's choosing, by which answers, states and downloads are matched. A run goes on in the steps of its cloud
/// jobs, by timers and continuations, and tells its end through a callback. GUI thread.
class U7SubtitleGenerator : public QObject {
    Q_OBJECT

public:
    /// One file to transcribe, one accepted job (its id in `path`) or one result (its SRT text in `text`).
    struct SubtitleInfo {
        int trackIndex = 0;
        int clipIndex = 0;
        QString path;
        QString text;
    };

    U7SubtitleGenerator();
    ~U7SubtitleGenerator() override;

    /// The file must stay in place until the run has ended; it is neither copied nor deleted.
    void AddAudioFile(const QString& audioFile, int trackIndex, int clipIndex);
    /// Starts a run and returns; the submissions begin in the next pass of the event loop. `ended` gets false only
    /// when the jobs ran out of time, or none was accepted (with `progress`, that is also said in a box parented on
    /// it), and true otherwise: nothing added (at once), cancelled, or some jobs failed (their pairs are missing from
    /// the results). `progress`, which stays the caller's, shows the run; rejecting it, or its `IsCancelled`, cancels.
    /// A call while a run is under way ends at once with false.
    void Generate(ProgressDialogInterface* progress, std::function<void(bool generated)> ended);
    /// Ends the run as its box's cancel does: the submission under way is answered first, and nothing after it is
    /// asked for.
    void Cancel();
    bool Running() const { return static_cast<bool>(m_ended); }
    const std::vector<SubtitleInfo>& GetGenerateResults() const { return m_results; }

private Q_SLOTS:
    void onAudioToStrFinished(int code, const QString& taskId, int trackIndex, int clipIndex);

private:
    using Answer = speechrecognition::Answer;

    bool Cancelled() const;
    /// One submission, waited for on the generator's worker; the run goes on once it has been answered.
    void Submit(const SubtitleInfo& audio, const CloudJob<>::Turn& turn);
    void Submitted();
    void Poll(const CloudJob<>::Turn& turn);
    void Polled(const SrtResultBatch& reply, const CloudJob<>::Turn& turn);
    void StartDownloads();
    void RequestDownload(std::size_t index);
    void ShowDownloads();
    void onUrlReplyFinished(const speechrecognition::Tag& tag, const std::optional<QString>& text);
    /// Ends the run: nothing of it is left behind, and `ended` is told.
    void Conclude(bool timedOut);
    /// Ends the downloads still under way: after a run has ended, nothing more joins its results.
    void DropDownloads();

    /// The downloads of the finished transcriptions.
    PictureDownloads m_files;
    std::vector<SubtitleInfo> m_audios;
    std::vector<SubtitleInfo> m_tasks;
    std::vector<SubtitleInfo> m_pending;
    std::vector<SubtitleInfo> m_downloadList;
    std::vector<SubtitleInfo> m_results;
    std::atomic<int> m_answers = 0;
    std::atomic<int> m_downloads = 0;
    QPointer<ProgressDialogInterface> m_progress;
    QMetaObject::Connection m_rejected;
    std::function<void(bool)> m_ended;
    bool m_cancelled = false;
    int m_base = 0;
    /// Where the box stood when every download had been asked for; -1 before.
    int m_downloadBase = -1;
    /// The submissions one after another, then the poll of all the jobs that were accepted.
    CloudJob<> m_submissions{this};
    CloudJob<> m_poll{this};
    /// The submission whose answer is awaited.
    CloudJob<Answer> m_submission{this};
    std::optional<CloudJob<Answer>::Turn> m_submitted;
    /// Tells a download of this run from a late one of an earlier run.
    int m_run = 0;
    /// The blocking calls of the runs, one at a time; last, so that its calls end before anything they answer to.
    CloudWaits m_waits{this};
};
