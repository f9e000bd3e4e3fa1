#pragma once

#include "api/AsyncAnswer.h"
#include "api/doors/MediaJobDoor.h"
#include "kit/CloudJob.h"
#include "services/BackgroundUploadTask.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <mutex>
#include <optional>
#include <vector>

class U7DecalClip;

/// Cuts the background out of stickers with the cloud's image-erase job, and hands each sticker its cut-out, its mask
/// and the mask cut from its own picture. One job serves every sticker of one source picture that asks while it runs;
/// its results are kept for the rest of the run and copied into whichever draft is open when a later sticker asks.
/// A job refers to its stickers by id only: one deleted meanwhile gets nothing. Process-wide, on the GUI thread.
class DecalCutOutManager : public QObject {
    Q_OBJECT

public:
    /// The three files of one source picture, as the job left them.
    struct CutoutResult {
        QString sourcePath;
        QString cutoutImage;
        QString mask;
        QString finalMask;
    };

    static DecalCutOutManager* GetInstance();
    static void ReleaseInstance();

    /// Gives the sticker its cut-out: at once from an earlier job, else when the job for its picture ends.
    void RequireCutout(U7DecalClip* clip);

Q_SIGNALS:
    /// 0 when a sticker's job starts, 100 when it has ended, whether it succeeded or not.
    void CutoutTaskStatusUpdate(const QString& clipId, int percent);
    /// The job ended without a cut-out: once for each sticker that waited for it, before its 100.
    void CutoutFailed(const QString& clipId, const QString& reason);

private:
    /// The stickers that wait for the job of one source picture, and what they were last told.
    struct Waiting {
        QStringList clipIds;
        int percent = 0;
    };

    DecalCutOutManager() = default;

    /// True when the cached files of that picture could be given to the clip.
    bool ApplyCached(U7DecalClip& clip);
    void onCutoutFinished(int code, const QString& message, const QVariant& result);
    void Report(const QString& sourcePath, int percent);

    static constexpr std::size_t kMaxResults = 256;
    std::vector<CutoutResult> m_results;
    QMap<QString, Waiting> m_running;

    static DecalCutOutManager* s_instance;
    static std::mutex s_mutex;
};

/// One cut-out job on a thread of its own: uploads the picture, submits the job, polls it every 2000 ms
/// (`CloudJobTimes::DecalPoll`) for as long as `CloudJobTimes::LongPollLimit` allows, downloads the
/// cut-out and the mask and makes the final mask. Reports (0, "cut-out|mask|final mask", source path) or (-1, the
/// reason, source path). Only one cut-out waits for the service's submit answer at a time (the jobs share one
/// `CloudJobQueue`). Each answer of the cloud client comes to its own task, queued.
class DecalCutOutTask : public BackgroundUploadTask {
    Q_OBJECT

public:
    explicit DecalCutOutTask(const QString& clipId);
    ~DecalCutOutTask() override;

    /// The picture to cut out, and the folder below which the job keeps its files.
    QString sourcePath;
    QString workFolder;

Q_SIGNALS:
    void taskProgressUpdate(const QString& clipId, int percent);

protected:
    void runTask() override;
    void OnUploaded(const QVariantList& resourceIds) override;
    void OnUploadFailed(const QString& message) override;

private:
    void Submit(const CloudJob<>::Turn& turn);
    void onSubmitImageEraseFinished(const cloud::AsyncAnswer<cloud::SubmittedMediaJob>& answer);
    void Poll(const CloudJob<>::Turn& turn);
    void onGetImageEraseInfoFinished(const cloud::AsyncAnswer<ImageEraseProcessInfo>& answer);
    void StartDownloads(const QString& cutoutUrl, const QString& maskUrl);
    void handleDownloadFinished(const QString& taskId);
    void handleDownloadFailed(const QString& taskId, const QString& error);
    void Finish(int code, const QString& message);
    void disconnectCloud();

    QString m_clipId;
    int m_resourceId = 0;
    int m_processId = 0;
    int m_pollProgress = 20;
    /// The submission, then the poll of the job's state.
    CloudJob<> m_job{this};
    /// The submission whose answer is awaited.
    std::optional<CloudJob<>::Turn> m_submitted;
    /// The poll whose answer is awaited.
    std::optional<CloudJob<>::Turn> m_asked;
    QString m_cutoutDownload;
    QString m_maskDownload;
    QString m_cutoutPath;
    QString m_maskPath;
    QString m_finalMaskPath;
    int m_downloadsFinished = 0;
    bool m_finished = false;
    QList<QMetaObject::Connection> m_cloud;
};
