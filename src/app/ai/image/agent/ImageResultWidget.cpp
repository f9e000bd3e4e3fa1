#include "ai/image/agent/ImageResultWidget.h"

#include "ai/image/agent/ImageResultItem.h"
#include "api/CloudRecords.h"
#include "api/U7VideoHttpCallAsync.h"
#include "clipmodel/CloudMediaManager.h"

#include <QDateTime>
#include <QScrollArea>

namespace {

constexpr char kGenIdPrefix[] = "ImageGen_";

} // namespace

ImageResultWidget::ImageResultWidget(const QString& groupType, QWidget* parent)
    : PictureTaskList(parent), m_groupType(groupType)
{
    scrollArea()->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    U7VideoHttpCallAsync* client = U7VideoHttpCallAsync::getInstance();
    connect(client, &U7VideoHttpCallAsync::submitImageAgentTask2Finished, this,
            [this](int code, const QString& message, const std::vector<int>& taskIds, const QString& /*groupCode*/,
                   const QString& genId) { TakeSubmission(genId, code, message, taskIds); });
    connect(client, &U7VideoHttpCallAsync::getImageAgentTaskInfoFinished, this,
            &ImageResultWidget::onGetImageAgentTaskInfoFinished);
}

QString ImageResultWidget::StartRecord(const QString& /*prompt*/)
{
    return kGenIdPrefix + QString::number(mGenId++);
}

bool ImageResultWidget::SendSubmission(const PictureAgentData& record, const std::vector<int>& imageIds,
                                       const QString& token)
{
    QStringList prompts;
    for (int copy = 0; copy < record.count; ++copy)
        prompts.append(record.prompt);
    return U7VideoHttpCallAsync::getInstance()->submitImageAgentTask2(m_groupType, prompts, record.width, record.height,
                                                                      imageIds, token, record.id);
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
    return static_cast<int>(std::ranges::find(record.taskIds, taskId) - record.taskIds.begin());
}

void ImageResultWidget::onGetImageAgentTaskInfoFinished(int code, const QString& /*message*/,
                                                        const PictureAgentTaskInfo& info)
{
    if (code != 0)
        return;
    PictureAgentData* record = RecordOfTask(info.id);
    if (!record || record->endedTasks.contains(info.id))
        return;
    const QString taskId = QString::number(info.id);
    // Each task has its own tile, so one task's news never reaches its siblings.
    const int tile = TileOfTask(*record, info.id);
    ImageResultItem* item = record->item;
    if (info.taskStatus == "Error") {
        record->endedTasks.insert(info.id);
        ItemFinished(taskId);
        item->setTileFailed(tile, true, info.taskStatusText.isEmpty() ? tr("生成错误") : info.taskStatusText);
    } else if (info.taskStatus == "InProgress") {
        item->setTileFailed(tile, false, tr("生成中 %1%").arg(info.taskProgress));
        item->setTimeText(Today(QDateTime::fromMSecsSinceEpoch(info.createAtStamp).time()));
    } else if (info.taskStatus == "Complete") {
        record->endedTasks.insert(info.id);
        ItemFinished(taskId);
        for (const QString& address : info.outputImageUrls) {
            QString path;
            if (FetchResult(*record, info.id, address, path))
                item->area()->addResultImageAt(tile, path, address);
            else
                item->setTileFailed(tile, false, tr("生成成功，等待预览"));
        }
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
    const qsizetype index = record->localPaths.indexOf(message);
    if (index < 0)
        return;
    record->item->area()->addResultImageAt(tile, message, record->resultUrls[index]);
    CloudMediaManager::GetInstance().AddMediaFile(record->resultUrls[index], message);
}
