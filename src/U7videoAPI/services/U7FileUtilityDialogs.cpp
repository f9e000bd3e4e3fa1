#include "services/U7FileUtilityDialogs.h"

#include "AtomicFile.h"
#include "PartialFile.h"
#include "api/Downloads.h"
#include "api/TransferQueue.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/U7FileUtility.h"
#include "foundation/UserPrompts.h"
#include "services/BackgroundDownloadTask.h"

#include <QFileInfo>
#include <QPointer>

#include <memory>
#include <optional>

namespace U7FileUtility {
namespace {

/// One save of a remote video that the shared download queue runs behind the user's progress display, on the GUI
/// thread. It tells the user how it ended and then deletes itself; the queue takes it along when it goes first.
class VideoSave : public QObject {
public:
    VideoSave(QWidget* parent, const QString& target, std::function<void()> ended)
        : QObject(DownloadTaskManager::getInstance()),
          m_parent(parent),
          m_parentWatch(parent && UserPrompts::Current().watch ? UserPrompts::Current().watch(parent) : nullptr),
          m_target(target),
          m_file(target),
          m_ended(std::move(ended))
    {
    }

    ~VideoSave() override
    {
        if (PromptGone())
            (void)m_prompt.release();
    }

    void Start(const QString& url)
    {
        DownloadTaskManager* queue = DownloadTaskManager::getInstance();
        if (const auto& show = UserPrompts::Current().showDownload) {
            m_prompt = show(m_parent, [this, queue] {
                m_cancelled = true;
                queue->cancelTask(m_ownId);
            });
            // The display may be a window of the parent's, which takes it along if it goes first.
            m_promptWindow = dynamic_cast<QObject*>(m_prompt.get());
            m_promptIsWindow = m_promptWindow != nullptr;
        }
        // The queue's reports come from its workers and serve every download of the process.
        const auto listen = [&](auto signal, auto slot) { connect(queue, signal, this, slot, Qt::QueuedConnection); };
        listen(&DownloadTaskManager::taskProgress,
               [this](const QString& taskId, qint64 received, qint64 total, int percent) {
                   if (taskId == m_ownId && !m_cancelled && Prompt())
                       Prompt()->ShowProgress(received, total, percent);
               });
        listen(&DownloadTaskManager::taskFinished, [this](const QString& taskId) {
            if (taskId == m_ownId)
                End(TransferResult::Completed);
        });
        listen(&DownloadTaskManager::taskCancelled, [this](const QString& taskId) {
            if (taskId == m_ownId)
                End(TransferResult::Cancelled);
        });
        listen(&DownloadTaskManager::taskFailed, [this](const QString& taskId, const QString& error) {
            if (taskId == m_ownId)
                End(TransferResult::Failed, error);
        });
        m_ownId = queue->addTask(url, m_file.Path());
        if (m_ownId.isEmpty())
            End(std::nullopt);
    }

private:
    bool PromptGone() const { return m_promptIsWindow && m_promptWindow.isNull(); }
    DownloadPrompt* Prompt() const { return PromptGone() ? nullptr : m_prompt.get(); }

    /// Nothing when the queue refused the download.
    void End(std::optional<TransferResult::Kind> kind, const QString& error = {})
    {
        disconnect(DownloadTaskManager::getInstance(), nullptr, this, nullptr);
        // A display that is a window of the parent's and is gone went with the parent; the parent may also go alone.
        QWidget* const parent = PromptGone() || !m_parentWatch ? nullptr : m_parent;
        if (PromptGone())
            (void)m_prompt.release();
        m_prompt.reset();
        const UserPrompts& prompts = UserPrompts::Current();
        if (!kind)
            prompts.warn(parent, QObject::tr("下载"), QObject::tr("无法开始下载任务。"));
        else if (*kind == TransferResult::Failed)
            prompts.warn(parent, QObject::tr("下载失败"), error);
        else if (*kind == TransferResult::Completed && !m_file.Commit())
            prompts.warn(parent, QObject::tr("下载失败"), QObject::tr("无法创建文件: %1").arg(m_target));
        if (m_ended)
            m_ended();
        deleteLater();
    }

    QWidget* const m_parent; ///< Valid while its watch is not null.
    const QPointer<QObject> m_parentWatch;
    const QString m_target;
    PartialFile m_file;
    const std::function<void()> m_ended;
    QString m_ownId;
    bool m_cancelled = false;
    std::unique_ptr<DownloadPrompt> m_prompt;
    QPointer<QObject> m_promptWindow;
    bool m_promptIsWindow = false;
};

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

void DownloadVideoFile(QWidget* parent, const QString& url, std::function<void()> ended)
{
    const QString target =
        UserPrompts::Current().askSavePath(parent, QObject::tr("保存视频"), GetFileNameFromUrl(url),
                                           QObject::tr("视频 (*.%1)").arg(GetFileSuffixFromUrl(url)));
    if (target.isEmpty()) {
        if (ended)
            ended();
        return;
    }
    (new VideoSave(parent, target, std::move(ended)))->Start(url);
}

} // namespace U7FileUtility
