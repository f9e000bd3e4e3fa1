/*
 * Carries a product-image request from submission to finished tiles through the steps that the
 * base task list calls. Most steps have two effects: a new status in the generation registry and a
 * change to the record's row. A record is first known by its generation id; once the cloud has
 * accepted it, the later steps name it by its cloud task id. Finished pictures reach the row from
 * `OnTaskDone` when a local path is there at once, otherwise from `onDownloadFinished`.
 */
#include "ai/image/firstagent/PictureResultWidget.h"

#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/widgets/ThumbnailLoader.h"
#include "api/CloudRecords.h"
#include "kit/GenerationTaskManager.h"
#include "shell/U7VideoApp.h"

namespace {

using Jobs = GenerationTaskManager;

// An accepted submit gives both ids, a refused one only the generation id, and the later steps
// only the cloud id.
void SetStatus(const QString& cloudId, Jobs::TaskStatus status, const QString& generationId = {})
{
    Jobs::GetInstance()->SetTaskStatus(Jobs::ProductImages, cloudId, status, generationId);
}

} // namespace

PictureResultWidget::PictureResultWidget(QWidget* parent) : PictureTaskList(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString PictureResultWidget::StartRecord(const QString& prompt)
{
    return Jobs::GetInstance()->StartTask(Jobs::ProductImages, prompt);
}

bool PictureResultWidget::SendSubmission(const PictureAgentData& record, const std::vector<int>& imageIds,
                                         const QString& token)
{
    // The answer handler is built from the record's id, not from the reference, so it does not
    // depend on this record staying where it is.
    return U7VideoApp::GetU7VideoApp()->ImageAgent().Submit(record.prompt, record.width, record.height, record.count,
                                                            imageIds, token, record.id, this,
                                                            SubmissionAnswer(record.id));
}

void PictureResultWidget::OnSubmitted(PictureAgentData& record)
{
    // Needs at least one task id. A request is one cloud task here, so the first id stands for the
    // whole record.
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

void PictureResultWidget::OnTaskFailed(PictureAgentData& record, int taskId, const QString& text)
{
    SetStatus(QString::number(taskId), Jobs::Failed);
    record.item->setFailed(true, text);
}

void PictureResultWidget::OnTaskProgress(PictureAgentData& record, int taskId, const QString& text)
{
    record.item->setFailed(false, text);
    SetStatus(QString::number(taskId), Jobs::Generating);
}

void PictureResultWidget::OnTaskDone(PictureAgentData& record, const PictureAgentTaskInfo& info)
{
    // An address for which `FetchResult` gives no path leaves its tile waiting;
    // `onDownloadFinished` fills it or marks it failed.
    for (const QString& address : info.outputImageUrls) {
        QString path;
        if (FetchResult(record, info.id, address, path))
            record.item->addResultImage(path, address);
    }
    // Tiles for which the service made no picture would otherwise wait for ever.
    const auto made = static_cast<int>(info.outputImageUrls.size());
    // With a count of 4 and 3 addresses, only tile 3 is marked; with 4 addresses the loop does not
    // run.
    for (int tile = made; tile < record.count; ++tile)
        record.item->setTileFailed(tile, true, tr("生成错误"));
    SetStatus(QString::number(info.id), Jobs::Succeeded);
}

void PictureResultWidget::onDownloadFinished(int code, const QString& message, const QVariant& result)
{
    // `result` carries the task id as text. An answer for a task without a record is dropped.
    PictureAgentData* record = RecordOfTask(result.toString().toInt());
    if (!record)
        return;
    // `message` has two meanings: the error text when the code is not 0, the local path of the
    // picture when it is 0.
    if (code != 0) {
        // That picture will not come: the last tile still waiting for one says so, the others go on.
        const QList<ImageResultImage*>& tiles = record->item->area()->tiles();
        // Filled and failed tiles are passed over, so a second failure marks another tile: with
        // tiles 0 and 1 of 4 filled, the first failure takes tile 3 and the next tile 2.
        for (auto tile = tiles.rbegin(); tile != tiles.rend(); ++tile) {
            if ((*tile)->localPath().isEmpty() && !(*tile)->isFailed()) {
                (*tile)->setFailed(true, message.isEmpty() ? tr("结果图片下载失败") : message);
                break;
            }
        }
        return;
    }
    // `localPaths` and `resultUrls` are read by the same index, so both must keep the same order.
    const qsizetype index = record->localPaths.indexOf(message);
    if (index < 0)
        return;
    record->item->addResultImage(message, record->resultUrls[index]);
    ThumbnailLoader::Instance().Record(record->resultUrls[index], message);
}
