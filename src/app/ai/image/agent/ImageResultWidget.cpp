/*
 * Submits a picture request to the cloud as a group of tasks and shows what comes back on the tile
 * of the task it concerns. StartRecord makes the record's id, SendSubmission sends the prompts
 * under it, and OnSubmitted adds the tiles. From then on a task's position in record.taskIds is
 * its tile number, so failures, progress and pictures all go through TileOfTask. A picture that
 * cannot be shown when its task ends arrives later through onDownloadFinished.
 */
#include "ai/image/agent/ImageResultWidget.h"

#include "ai/image/agent/ImageResultItem.h"
#include "api/CloudRecords.h"
#include "clipmodel/CloudMediaManager.h"
#include "shell/U7VideoApp.h"

#include <QScrollArea>

namespace {

constexpr char kGenIdPrefix[] = "ImageGen_";

} // namespace

ImageResultWidget::ImageResultWidget(const QString& groupType, QWidget* parent)
    : PictureTaskList(parent), m_groupType(groupType)
{
    scrollArea()->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
}

QString ImageResultWidget::StartRecord(const QString& /*prompt*/)
{
    // The counter is static, so two tabs of this class in one run do not both make "ImageGen_0".
    return kGenIdPrefix + QString::number(mGenId++);
}

bool ImageResultWidget::SendSubmission(const PictureAgentData& record, const std::vector<int>& imageIds,
                                       const QString& token)
{
    QStringList prompts;
    // The group takes one prompt per picture, so a count of 3 sends the same text three times.
    for (int copy = 0; copy < record.count; ++copy)
        prompts.append(record.prompt);
    return U7VideoApp::GetU7VideoApp()->ImageAgent().SubmitGroup(m_groupType, prompts, record.width, record.height,
                                                                 imageIds, token, record.id, this,
                                                                 SubmissionAnswer(record.id));
}

void ImageResultWidget::OnSubmitted(PictureAgentData& record)
{
    QList<QString> pending;
    for (int id : record.taskIds)
        pending.append(QString::number(id));
    AddNewItems(pending, false, false);
}

int ImageResultWidget::TileOfTask(const PictureAgentData& record, int taskId) const
{
    // An id that is not in the list gives the list's size, one past the last tile, so callers pass
    // ids of this record.
    return static_cast<int>(std::ranges::find(record.taskIds, taskId) - record.taskIds.begin());
}

// Each task has its own tile, so one task's news never reaches its siblings.
void ImageResultWidget::OnTaskFailed(PictureAgentData& record, int taskId, const QString& text)
{
    record.item->setTileFailed(TileOfTask(record, taskId), true, text);
}

void ImageResultWidget::OnTaskProgress(PictureAgentData& record, int taskId, const QString& text)
{
    record.item->setTileFailed(TileOfTask(record, taskId), false, text);
}

void ImageResultWidget::OnTaskDone(PictureAgentData& record, const PictureAgentTaskInfo& info)
{
    const int tile = TileOfTask(record, info.id);
    for (const QString& address : info.outputImageUrls) {
        QString path;
        if (FetchResult(record, info.id, address, path))
            record.item->area()->addResultImageAt(tile, path, address);
        else
            record.item->setTileFailed(tile, false, tr("生成成功，等待预览"));
    }
}

void ImageResultWidget::onDownloadFinished(int code, const QString& message, const QVariant& data)
{
    const int taskId = data.toString().toInt();
    PictureAgentData* record = RecordOfTask(taskId);
    if (!record)
        return;
    const int tile = TileOfTask(*record, taskId);
    if (code != 0) {
        record->item->setTileFailed(tile, false, message.isEmpty() ? tr("结果图片下载失败") : message);
        return;
    }
    // On success the message is the local path. localPaths and resultUrls run in parallel, so the
    // index found in one picks the address in the other.
    const qsizetype index = record->localPaths.indexOf(message);
    if (index < 0)
        return;
    record->item->area()->addResultImageAt(tile, message, record->resultUrls[index]);
    CloudMediaManager::GetInstance().AddMediaFile(record->resultUrls[index], message);
}
