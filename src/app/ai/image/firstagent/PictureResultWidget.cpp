#include "ai/image/firstagent/PictureResultWidget.h"

#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/widgets/ThumbnailLoader.h"
#include "api/CloudRecords.h"
#include "api/U7VideoHttpCallAsync.h"
#include "foundation/GenerationTaskManager.h"

#include <QDateTime>

namespace {

using Jobs = GenerationTaskManager;

void SetStatus(const QString& cloudId, Jobs::TaskStatus status, const QString& generationId = {})
{
    Jobs::GetInstance()->SetTaskStatus(Jobs::ProductImages, cloudId, status, generationId);
}

} // namespace

PictureResultWidget::PictureResultWidget(QWidget* parent) : PictureTaskList(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    U7VideoHttpCallAsync* client = U7VideoHttpCallAsync::getInstance();
    connect(client, &U7VideoHttpCallAsync::submitImageAgentTaskFinished, this,
            [this](int code, const QString& message, int taskId, const QString& customId) {
                TakeSubmission(customId, code, message, taskId == 0 ? std::vector<int>{} : std::vector{taskId});
            });
    connect(client, &U7VideoHttpCallAsync::getImageAgentTaskInfoFinished, this,
            &PictureResultWidget::onGetImageAgentTaskInfoFinished);
}

QString PictureResultWidget::StartRecord(const QString& prompt)
{
    return Jobs::GetInstance()->StartTask(Jobs::ProductImages, prompt);
}

bool PictureResultWidget::SendSubmission(const PictureAgentData& record, const std::vector<int>& imageIds,
                                         const QString& token)
{
    return U7VideoHttpCallAsync::getInstance()->submitImageAgentTask(record.prompt, record.width, record.height,
                                                                     record.count, imageIds, token, record.id);
}

void PictureResultWidget::OnSubmitted(PictureAgentData& record)
{
    const QString cloudId = QString::number(record.taskIds.front());
    SetStatus(cloudId, Jobs::Queued, record.id);
    AddNewItems({cloudId}, false, true);
}

void PictureResultWidget::FailSubmission(PictureAgentData& record, const QString& text)
{
    PictureTaskList::FailSubmission(record, text);
    // By the generation id alone: a refused submit names no task, and every refusal would share the task id 0.
    SetStatus({}, Jobs::SubmitFailed, record.id);
}

void PictureResultWidget::onGetImageAgentTaskInfoFinished(int code, const QString& /*message*/,
                                                          const PictureAgentTaskInfo& info)
{
    if (code != 0)
        return;
    PictureAgentData* record = RecordOfTask(info.id);
    if (!record || record->endedTasks.contains(info.id))
        return;
    const QString cloudId = QString::number(info.id);
    ImageResultItem* item = record->item;
    if (info.taskStatus == "Error") {
        record->endedTasks.insert(info.id);
        ItemFinished(cloudId);
        SetStatus(cloudId, Jobs::Failed);
        item->setFailed(true, info.taskStatusText.isEmpty() ? tr("生成错误") : info.taskStatusText);
    } else if (info.taskStatus == "InProgress") {
        item->setFailed(false, tr("生成中 %1%").arg(info.taskProgress));
        item->setTimeText(Today(QDateTime::fromMSecsSinceEpoch(info.createAtStamp).time()));
        SetStatus(cloudId, Jobs::Generating);
    } else if (info.taskStatus == "Complete") {
        record->endedTasks.insert(info.id);
        ItemFinished(cloudId);
        for (const QString& address : info.outputImageUrls) {
            QString path;
            if (FetchResult(*record, info.id, address, path))
                item->addResultImage(path, address);
        }
        // Tiles for which the service made no picture would otherwise wait for ever.
        const auto made = static_cast<int>(info.outputImageUrls.size());
        for (int tile = made; tile < record->count; ++tile)
            item->setTileFailed(tile, true, tr("生成错误"));
        SetStatus(cloudId, Jobs::Succeeded);
    }
}

void PictureResultWidget::onDownloadFinished(int code, const QString& message, const QVariant& result)
{
    PictureAgentData* record = RecordOfTask(result.toString().toInt());
    if (!record)
        return;
    if (code != 0) {
        // That picture will not come: the last tile still waiting for one says so, the others go on.
        const QList<ImageResultImage*>& tiles = record->item->area()->tiles();
        for (auto tile = tiles.rbegin(); tile != tiles.rend(); ++tile) {
            if ((*tile)->localPath().isEmpty() && !(*tile)->isFailed()) {
                (*tile)->setFailed(true, message.isEmpty() ? tr("结果图片下载失败") : message);
                break;
            }
        }
        return;
    }
    const qsizetype index = record->localPaths.indexOf(message);
    if (index < 0)
        return;
    record->item->addResultImage(message, record->resultUrls[index]);
    ThumbnailLoader::Instance().Record(record->resultUrls[index], message);
}
