/*
 * Carries each fission job from the click to a playable cover. A job begins under a local task id
 * in `m_pendingSubmit`; when the submit task reports success, it gets a record in `m_generations`
 * under the code the service gave, and that code is handed to the base class for polling. Poll
 * answers drive the row's text until the job ends, and a finished job shows its cover from the
 * cloud media cache or after a download. The registry is told of the same steps. Both maps are
 * touched on the GUI thread only.
 */
#include "ai/fission/VideoResultWidget.h"

#include "ai/fission/BackgroundFissionGenerateTask.h"
#include "ai/fission/VideoResultItem.h"
#include "ai/image/PictureTaskList.h"
#include "api/CloudRecords.h"
#include "api/GenerationClient.h"
#include "clipmodel/CloudMediaManager.h"
#include "foundation/BackgroundTaskManager.h"
#include "kit/GenerationTaskManager.h"
#include "kit/Theme.h"
#include "services/BackgroundDownloadTask.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7ScrollArea.h"

#include <QDateTime>
#include <QDebug>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace {

using Jobs = GenerationTaskManager;

/// The registry knows a fission job as an image-to-video generation, first by its own id, then also by the code.
void SetStatus(const QString& code, Jobs::TaskStatus status, const QString& generationId = {})
{
    // The queued call passes both the registry's id and the service's code; the later calls, from
    // `CheckProcessData`, have the code alone.
    Jobs::GetInstance()->SetTaskStatus(Jobs::ImageToVideo, code, status, generationId);
}

} // namespace

// Counts up for the whole process, so that two lists never share a local id: the first job is
// "VideoFission_0", the next "VideoFission_1", whichever list starts it.
int VideoResultWidget::mGenId = 0;

VideoResultWidget::VideoResultWidget(QWidget* parent)
    : GenerationResultInterface(parent), m_scroll(new U7ScrollArea(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The column has to exist before `m_history` is filled a few lines down, which is why that
    // member is an optional. The show and hide events dereference it unchecked and rely on this
    // constructor.
    m_column = MakeResultColumn(m_scroll);
    // Both rules select by object name, so that they stay off the rows inside; "scrollArea" is the
    // name `MakeResultColumn` gave the area.
    Theme::SetStyle(m_scroll, "#scrollArea { background: transparent; border: none; }");
    m_scroll->widget()->setObjectName("resultColumn");
    Theme::SetStyle(m_scroll->widget(), "#resultColumn { background: transparent; }");
    m_history.emplace(m_column);
    layout->addWidget(m_scroll, 1);
}

QList<VideoResultItem*> VideoResultWidget::items() const
{
    return RowsOf<VideoResultItem>(m_column);
}

void VideoResultWidget::showEvent(QShowEvent* event)
{
    GenerationResultInterface::showEvent(event);
    m_history->Shown();
}

void VideoResultWidget::hideEvent(QHideEvent* event)
{
    GenerationResultInterface::hideEvent(event);
    m_history->Hidden();
}

void VideoResultWidget::startGenerateTask(const VideoFissionGenerationData& data, VideoFissionGenerateModel model,
                                          const QString& quality, const QString& ratio)
{
    auto* item = new VideoResultItem(m_scroll->widget());
    item->setInputImages(data.goodsInfo.imagePaths);
    item->setPrompt(data.goodsInfo.goodsName);
    // Index 0 puts the row above the older ones and keeps the column's stretch last.
    m_column->insertWidget(0, item);
    m_scroll->verticalScrollBar()->setValue(0);

    const QString taskId = QStringLiteral("VideoFission_%1").arg(mGenId++);
    // Must be stored before the task is registered below: `onSubmitTaskFinished` drops a result
    // whose id is not in this map.
    m_pendingSubmit[taskId] = item;

    auto* task = new BackgroundFissionGenerateTask(taskId);
    task->setRatio(ratio);
    task->setModel(model);
    task->setQuality(quality);
    task->setData(data);
    // Connected before the task is registered, so no signal is missed. The id has to arrive ahead
    // of `taskFinished`, whose handler looks it up to tell the registry.
    connect(task, &BackgroundFissionGenerateTask::generationRegistered, this,
            [this](const QString& id, const QString& generationId) { m_registryIds[id] = generationId; });
    connect(task, &BackgroundTask::taskFinished, this, &VideoResultWidget::onSubmitTaskFinished);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

// `message` has two meanings: with code 0 it is the service's generate code, otherwise the reason
// of the failure. `result` carries the local task id in both cases.
void VideoResultWidget::onSubmitTaskFinished(int code, const QString& message, const QVariant& result)
{
    const QString taskId = result.toString();
    const auto pending = m_pendingSubmit.find(taskId);
    if (pending == m_pendingSubmit.end())
        return;
    VideoResultItem* item = pending->second;
    // Stays empty when the task ended before it announced a registry id; the registry is then told
    // nothing.
    const QString generationId = m_registryIds.contains(taskId) ? m_registryIds[taskId] : QString();
    if (code != 0) {
        qDebug() << "Fission generation" << taskId << "was not submitted:" << message;
        // The reason is told as well: a missing login or a refused upload each want something else of the user.
        item->setFailed(true, message.isEmpty() ? tr("提交任务失败") : tr("提交任务失败：%1").arg(message));
        // There is no service code for a refused job, so the registry can find it by its own id
        // only.
        if (!generationId.isEmpty())
            SetStatus({}, Jobs::SubmitFailed, generationId);
        return;
    }
    item->setFailed(false, tr("排队中"));
    // A code that is already known keeps its record, including its `ended` mark.
    if (!m_generations.contains(message))
        m_generations[message] = {.taskId = taskId, .generateCode = message, .item = item};
    if (!generationId.isEmpty())
        SetStatus(message, Jobs::Queued, generationId);
    // Comes after the record is stored, because `CheckProcessData` ignores an answer for a code it
    // does not find in `m_generations`.
    AddNewItems({message}, false, true);
}

void VideoResultWidget::onUpdate(const QList<QString>& codes)
{
    // No login dialog here: it would be offered again at every tick. A poll that is still out is not asked again.
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty() || m_waits.Busy())
        return;
    // The request runs off the GUI thread, so it holds its own copies of the client, the token and
    // the codes and does not touch the widget. The second function, which changes rows, handles
    // the answer.
    m_waits.Run([generations = U7VideoApp::GetU7VideoApp()->Generations(), token,
                 codes] { return generations.Progress(token, cloud::GenerationFamily::VideoFission, codes); },
                [this](const cloud::GenerationProgress& answer) {
                    onGetUserGenerateInfoFinished(answer.call.code, answer.call.msg, answer.generations);
                });
}

void VideoResultWidget::onGetUserGenerateInfoFinished(int code, const QString& /*msg*/,
                                                      const std::vector<AiGenerateInfo>& generations)
{
    // A failed poll keeps its codes pending for the next one.
    if (code != 0)
        return;
    for (const AiGenerateInfo& entry : generations)
        CheckProcessData(entry);
}

// Moves one job on by the status the service reports. "Error" and "Complete" end it, "InProgress"
// refreshes the row, and a status other than these leaves row and registry as they are.
void VideoResultWidget::CheckProcessData(const AiGenerateInfo& entry)
{
    const QString& code = entry.generateCode;
    const auto found = m_generations.find(code);
    if (code.isEmpty() || found == m_generations.end())
        return;
    VideoAgentData& generation = found->second;
    if (generation.ended)
        return;
    const QString& status = entry.generateStatus;
    if (status.compare(u"Error", Qt::CaseInsensitive) == 0) {
        // Set first, so that a repeated or late answer stops at the check above and the end is
        // counted once.
        generation.ended = true;
        ItemFinished(code);
        SetStatus(code, Jobs::Failed);
        generation.item->setFailed(true, tr("生成错误"));
    } else if (status == u"InProgress") {
        // `toInt` yields 0 for text that is not a number; "42" is shown as "生成中 42%".
        const int progress = entry.generateProgress.toInt();
        generation.item->setFailed(false, tr("生成中 %1%").arg(progress));
        // Milliseconds since the epoch, shown as local time. It replaces the time the row took
        // from the local clock when its pictures were set.
        const qint64 created = entry.createAt;
        generation.item->setTimeText(
            tr("今天 %1").arg(QDateTime::fromMSecsSinceEpoch(created).time().toString("HH:mm")));
        SetStatus(code, Jobs::Generating);
    } else if (status == u"Complete") {
        // The job counts as done as soon as the video exists, even though the cover may still have
        // to be fetched.
        generation.ended = true;
        ItemFinished(code);
        SetStatus(code, Jobs::Succeeded);
        generation.videoUrl = entry.outputFileUrl;
        generation.coverUrl = entry.outputCoverUrl;
        // `coverPath` is filled in by this call and serves both branches: the file to show when
        // cached, the download's target when not.
        const bool cached = CloudMediaManager::GetInstance().GetSavePath(
            generation.coverUrl, CloudMediaManager::SavePathType::VideoAgent, generation.coverPath);
        if (cached) {
            generation.item->setResultVideo(generation.coverPath, generation.videoUrl);
            return;
        }
        generation.item->setFailed(false, tr("生成成功，等待预览"));
        // Named by the generate code, which comes back as `key` in `onDownloadFinished` and leads
        // to the record again.
        auto* task = new BackgroundDownloadTask(code);
        task->setDownloadFile(generation.coverUrl, generation.coverPath, DownloadKind::Picture);
        connect(task, &BackgroundTask::taskFinished, this, &VideoResultWidget::onDownloadFinished,
                Qt::QueuedConnection);
        BackgroundTaskManager::GetInstance()->RegisterTask(task);
    }
}

// With code 0 `pathOrMessage` is the path of the saved cover, otherwise the reason of the failure.
// `key` is the generate code the download was named by.
void VideoResultWidget::onDownloadFinished(int code, const QString& pathOrMessage, const QVariant& key)
{
    if (!key.canConvert<QString>())
        return;
    const auto found = m_generations.find(key.toString());
    if (found == m_generations.end())
        return;
    VideoAgentData& generation = found->second;
    if (code != 0) {
        // Only the cover is missing, the video was made: the row gets a text but is not marked as
        // failed.
        generation.item->setFailed(false, pathOrMessage.isEmpty() ? tr("结果图片下载失败") : pathOrMessage);
        return;
    }
    // Accepts only the file this record asked for; another path leaves the row unchanged.
    if (pathOrMessage != generation.coverPath)
        return;
    generation.item->setResultVideo(pathOrMessage, generation.videoUrl);
    // Enters the file in the cache under its URL, the key by which `CheckProcessData` looks covers
    // up.
    CloudMediaManager::GetInstance().AddMediaFile(generation.coverUrl, pathOrMessage);
}
