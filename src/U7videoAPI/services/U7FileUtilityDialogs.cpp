#include "services/U7FileUtilityDialogs.h"

#include "api/Downloads.h"
#include "foundation/AtomicFile.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/PartialFile.h"
#include "foundation/U7FileUtility.h"
#include "foundation/UserPrompts.h"
#include "services/BackgroundDownloadTask.h"
#include "transport/TransferQueue.h"

#include <QEventLoop>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace U7FileUtility {
namespace {

/// Runs one download of the shared queue behind the user's progress display. Nothing when the queue refuses it.
std::optional<TransferResult> DownloadWithProgress(QWidget* parent, const QString& url, const QString& path)
{
    DownloadTaskManager* queue = DownloadTaskManager::getInstance();
    QEventLoop loop;
    QString ownId;
    bool cancelled = false;
    const auto& show = UserPrompts::Current().showDownload;
    const std::unique_ptr<DownloadPrompt> prompt = show ? show(parent,
                                                               [&] {
                                                                   cancelled = true;
                                                                   queue->cancelTask(ownId);
                                                               })
                                                        : nullptr;

    TransferResult result;
    result.kind = TransferResult::Cancelled;
    const auto end = [&](const QString& taskId, TransferResult::Kind kind, const QString& error = {}) {
        if (taskId != ownId)
            return;
        result.kind = kind;
        result.errorString = error;
        loop.quit();
    };
    const auto listen = [&](auto signal, auto slot) {
        QObject::connect(queue, signal, &loop, slot, Qt::QueuedConnection);
    };
    listen(&DownloadTaskManager::taskProgress, [&](const QString& taskId, qint64 received, qint64 total, int percent) {
        if (taskId == ownId && !cancelled && prompt)
            prompt->ShowProgress(received, total, percent);
    });
    listen(&DownloadTaskManager::taskFinished, [&](const QString& taskId) { end(taskId, TransferResult::Completed); });
    listen(&DownloadTaskManager::taskCancelled, [&](const QString& taskId) { end(taskId, TransferResult::Cancelled); });
    listen(&DownloadTaskManager::taskFailed,
           [&](const QString& taskId, const QString& error) { end(taskId, TransferResult::Failed, error); });

    ownId = queue->addTask(url, path);
    if (ownId.isEmpty())
        return {};
    loop.exec();
    return result;
}

} // namespace

void DownloadFile(QWidget* parent, const QString& localPath, const QString& url)
{
    const QFileInfo local(localPath);
    const bool isLocal = local.isFile();
    const QString target = UserPrompts::Current().askSavePath(
        parent, QObject::tr("保存图片"), isLocal ? local.fileName() : GetFileNameFromUrl(url),
        QObject::tr("图片 (*.%1)").arg(isLocal ? local.completeSuffix() : GetFileSuffixFromUrl(url)));
    if (target.isEmpty())
        return;
    if (isLocal) {
        if (local != QFileInfo(target) && !AtomicFile::Copy(localPath, target))
            UserPrompts::Current().warn(parent, QObject::tr("下载失败"), QObject::tr("无法创建文件: %1").arg(target));
        return;
    }
    auto* task = new BackgroundDownloadTask;
    // The chosen file is replaced only by a whole download.
    const auto file = std::make_shared<PartialFile>(target);
    task->setDownloadFile(url, file->Path());
    QObject::connect(task, &BackgroundTask::taskFinished, task, [file, target](int code) {
        if (code != 0 || !file->Commit())
            qWarning() << "DownloadFile: cannot save" << target;
    });
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void DownloadVideoFile(QWidget* parent, const QString& url)
{
    const UserPrompts& prompts = UserPrompts::Current();
    const QString target = prompts.askSavePath(parent, QObject::tr("保存视频"), GetFileNameFromUrl(url),
                                               QObject::tr("视频 (*.%1)").arg(GetFileSuffixFromUrl(url)));
    if (target.isEmpty())
        return;
    PartialFile file(target);
    const std::optional<TransferResult> result = DownloadWithProgress(parent, url, file.Path());
    if (!result)
        prompts.warn(parent, QObject::tr("下载"), QObject::tr("无法开始下载任务。"));
    else if (result->kind == TransferResult::Failed)
        prompts.warn(parent, QObject::tr("下载失败"), result->errorString);
    else if (result->kind == TransferResult::Completed && !file.Commit())
        prompts.warn(parent, QObject::tr("下载失败"), QObject::tr("无法创建文件: %1").arg(target));
}

} // namespace U7FileUtility
