#pragma once

#include "api/AsyncAnswer.h"
#include "api/doors/MediaJobDoor.h"
#include "foundation/BackgroundTask.h"
#include "foundation/SrtSubtitle.h"
#include "kit/CloudJob.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <vector>

class U7DownloadThread;
class UploadTaskManager;

/// Tells of the end of every task once more, from an object of the GUI thread that outlives them all: the task registry
/// disconnects a task as soon as it has reported, which may come before a queued report reaches a listener of the task
/// itself. The results page listens here and knows its jobs by the item id of the task data.
class GenSubtitleReports : public QObject {
    Q_OBJECT

public:
    static GenSubtitleReports& Instance();

Q_SIGNALS:
    void finished(int code, const QString& message, const QVariant& data);

private:
    GenSubtitleReports();
};

/// The work behind a video translation, in two stages on a thread of its own.
///
/// Recognition starts when the task runs: the sound of the video is extracted and uploaded, a translation job is
/// submitted (the service first transcribes the sound), the job is polled until its source subtitles are ready, they
/// are downloaded and their texts translated. `subtitleGeneration` reports its progress and, once, its failure.
///
/// Submission is asked for with `doSubmitTask`, at any time: a request made before recognition is complete waits for
/// it. The source and translated subtitles are written as SRT files, a cover is taken from the video, the video, the
/// cover and both files are uploaded, and the job is completed with them, the lip-sync choice and the voice. Once
/// submission has been asked for, the task ends with exactly one `taskFinished`, also when recognition failed, which
/// `GenSubtitleReports` repeats.
///
/// The wizard makes and registers it; the results page takes it over at submission. Every connection, the poll timer
/// and the work folder end with the task, and each task hears only the answers to its own calls.
class GenSubtitleTask : public BackgroundTask {
    Q_OBJECT

public:
    explicit GenSubtitleTask(const QString& videoFile);
    ~GenSubtitleTask() override;

    /// What `subtitleGeneration` says of a recognition that failed with no reason of its own.
    static QString RecognitionFailedText();

    /// Before the task is registered.
    void SetLanguage(const QString& sourceLang, const QString& targetLang);
    /// Before submission is asked for.
    void SetParams(bool lipSync, int voiceTemplateId);
    /// Proofread texts: the first source subtitles take `sourceTexts`, and the translations are replaced whole.
    void UpdateSubtitle(const QList<QString>& sourceTexts, const QList<QString>& translatedTexts);

    /// Read by the wizard once recognition is complete; any thread.
    std::vector<Subtitle> SourceSubtitles() const;
    QList<QString> TranslatedTexts() const;
    /// -1 until the service has taken the job.
    int MediaProcessId() const { return m_mediaProcessId; }

    /// Written by the results page, and only handed back in the task data.
    void SetItemIds(const QString& itemId, const QString& generationTaskId);
    /// The media process id in decimal, the item id and the generation task id: the result of every report.
    QVariant GetTaskData() const;

public Q_SLOTS:
    /// Invoked by name, queued onto the task's thread.
    void doSubmitTask();

Q_SIGNALS:
    void subtitleGeneration(bool ok, int progress, const QString& message);

protected:
    void runTask() override;

private Q_SLOTS:
    void audioUploadFinished(const QString& taskId, int resourceId);
    void audioUploadFailed(const QString& taskId, const QString& errorText);
    void videoUploadFinished(const QString& taskId, int resourceId);
    void videoUploadFailed(const QString& taskId, const QString& errorText);
    void getVideoTranslateProgress(int mediaProcessId);
    void subtitleDownloadFinished(bool ok, const QString& path, const QString& message);

private:
    bool StartGenSubtitle();
    void SubmitTask();
    void disconnectUploadCB();
    void onSubmitted(const cloud::AsyncAnswer<cloud::SubmittedMediaJob>& answer);
    void onProgress(const cloud::AsyncAnswer<VideoTranslateProgressRes>& answer);
    void onUpdated(const cloud::AsyncAnswer<cloud::NoRecord>& answer);
    /// The login expired while recognition waited for the service.
    void FailForLogin(const QString& message);
    void Progress(int value);
    /// Ends recognition; `finishMessage` is what the task reports once submission is asked for.
    void FailRecognition(const QString& message, const QString& finishMessage);
    void Finish(int code, const QString& message);
    void StopPolling();
    /// The purpose folder's own subfolder of this task.
    QString WorkFile(const QString& purpose, const QString& name) const;

    const QString m_videoFile;
    std::int64_t m_audioDurationMs = 0;
    QString m_sourceLang;
    QString m_targetLang;
    QString m_audioUploadId;
    QPointer<UploadTaskManager> m_queue;
    std::atomic<int> m_mediaProcessId = -1;
    CloudJob<> m_poll{this};
    int m_progress = 0;
    mutable QMutex m_mutex; ///< Over the subtitles, the translations and the item ids.
    std::vector<Subtitle> m_subtitles;
    QList<QString> m_translatedTexts;
    std::array<QString, 4> m_materialUploadIds;
    std::array<int, 4> m_materialResourceIds = {-1, -1, -1, -1};
    std::atomic<int> m_uploadsDone = 0;
    QString m_subtitleDownloadPath;
    U7DownloadThread* m_download = nullptr;
    bool m_lipSync = false;
    int m_voiceTemplateId = -1;
    std::atomic<bool> m_subtitlesReady = false;
    std::atomic<bool> m_submitRequested = false;
    QString m_itemId;
    QString m_generationTaskId;

    /// Names this task's work folders.
    const QString m_requestId;
    /// What is awaited from the cloud client.
    enum class Awaiting { Nothing, Submission, Progress, Update };
    Awaiting m_awaiting = Awaiting::Nothing;
    bool m_recognitionFailed = false;
    QString m_failureReport;
    bool m_submitting = false;
    bool m_finished = false;
};
