#pragma once

#include "foundation/BackgroundTask.h"

#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

struct VideoTranslateProgressRes;

/// Turns one finished video translation into the content of the draft that is open, which the caller has just made:
/// one audio clip per translated voice line at the start of its subtitle line (overlapping lines on further tracks),
/// the input video with its sound off on a track after them, and the translated subtitles as text clips of that video.
///
/// Made on the GUI thread once the new draft is open, then run by `BackgroundTaskManager`. It asks the service for the
/// job's record, downloads the voices, the subtitle file and the video into the draft's folder, and only when every
/// file has arrived edits the draft, on the GUI thread. It reports once: 0 when the draft holds the result, -1 with a
/// message otherwise; the result is the job id in every case. A task that is unregistered before its edit edits
/// nothing. A failure cancels no download: the files that arrive whole stay in the draft's folder, and a download that
/// fails leaves no part of its file there.
class NewDraftFromVideoTransTask : public BackgroundTask {
    Q_OBJECT

public:
    /// The job id as decimal text.
    explicit NewDraftFromVideoTransTask(const QString& id);
    ~NewDraftFromVideoTransTask() override;

    /// 0 to 100; read by the results page from the GUI thread.
    std::atomic<int> progress = 0;

protected:
    void runTask() override;

private Q_SLOTS:
    void onGetVideoTranslateInfo(int code, const QString& message,
                                 const std::vector<VideoTranslateProgressRes>& records);
    void handleDownloadFinished(const QString& taskId, const QString& url, const QString& savePath,
                                const QVariant& userData);
    void handleDownloadFailed(const QString& taskId, const QString& errorText, const QVariant& userData);

private:
    struct Mailbox;

    void QueueDownload(qsizetype slot, const QString& url, QStringList& names);
    void BuildDraft();
    void Report(int code, const QString& message);

    const int m_jobId;
    /// The folder of the draft that was open when the task was made.
    const QString m_folder;
    bool m_awaitingRecord = false;
    /// The voices by line, then the subtitle file, then the video.
    QStringList m_downloadIds;
    /// Each download's file once it has arrived.
    QStringList m_localPaths;
    qsizetype m_voices = 0;
    std::atomic<int> m_remaining = 0;
    bool m_reported = false;
    /// How the edit on the GUI thread finds the task again, if it is still there.
    std::shared_ptr<Mailbox> m_mailbox;
};
