/*
 * Uploads one video, has the service check the uploaded resource and then submits the erase job
 * for it. Each step runs only if the one before succeeded, and the first failure ends the task
 * through Fail.
 */
#include "resources/ai/BackgroundVideoEraseTask.h"

#include "api/CloudRecords.h"
#include "api/FileClient.h"
#include "api/MediaProcessClient.h"
#include "shell/U7VideoApp.h"

BackgroundVideoEraseTask::BackgroundVideoEraseTask(const QString& key) : BackgroundUploadTask(key), m_key(key) {}

void BackgroundVideoEraseTask::runTask()
{
    setUploadFiles({videoPath});
    BackgroundUploadTask::runTask();
}

void BackgroundVideoEraseTask::OnUploadFailed(const QString& /*message*/)
{
    Fail(tr("上传文件失败"));
}

void BackgroundVideoEraseTask::OnUploaded(const QVariantList& resourceIds)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    // An empty list yields an invalid QVariant, hence id 0, which the test below rejects.
    const int resourceId = resourceIds.value(0).toInt();
    const ResourceCheckInfo check = app->Files().CheckResource(resourceId);
    if (resourceId <= 0 || !check.reply.Accepted()) {
        Fail(tr("上传文件失败"));
        return;
    }
    const QString token = app->GetUserToken();
    if (token.isEmpty()) {
        Fail(tr("请先登录"));
        return;
    }
    const QString input = QString::number(resourceId);
    const MediaProcessJobInfo submitted =
        app->MediaProcessing().SubmitErase(token, input, input, 0, durationMs, box, frameSize, isSubtitles);
    const int jobId = submitted.job.id;
    // An accepted reply without a positive job id counts as a failure too. The service's reason is
    // appended only if it gave one.
    if (!submitted.reply.Accepted() || jobId <= 0) {
        const QString& reason = submitted.reply.msg;
        Fail(reason.isEmpty() ? tr("任务提交失败") : tr("任务提交失败，原因：%1").arg(reason));
        return;
    }
    // Announced from the application's own thread, where its listeners live.
    if (isSubtitles == 1)
        QMetaObject::invokeMethod(
            app, [app, jobId] { Q_EMIT app->eraseWaterMarkerStart(jobId); }, Qt::QueuedConnection);
    // The queued call above captures app and jobId but not the task, so it does not depend on the
    // task outliving this report.
    Q_EMIT taskFinished(0, m_key, jobId);
}

// Has no guard against a second report, so callers must return right after it.
void BackgroundVideoEraseTask::Fail(const QString& reason)
{
    Q_EMIT taskFinished(-1, m_key, reason);
}
