#include "ai/image/agent/ImageResultWidget.h"

#include "ai/image/agent/ImageResultItem.h"
#include "api/CloudRecords.h"
#include "api/U7VideoHttpCallAsync.h"
#include "clipmodel/CloudMediaManager.h"
#include "foundation/BackgroundDownloadTask.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/BackgroundUploadTask.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7ScrollArea.h"
#include "transport/ReplyEnvelope.h"

#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QScrollBar>
#include <QTime>

namespace {

constexpr char kGenIdPrefix[] = "ImageGen_";
constexpr char kCoverFolder[] = "picturegencover";

QString Today(const QTime& time)
{
    return QObject::tr("今天 %1").arg(time.toString("hh:mm"));
}

QString Token(QWidget* parent)
{
    return U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(parent);
}

} // namespace

ImageResultWidget::ImageResultWidget(const QString& groupType, QWidget* parent)
    : GenerationResultInterface(parent), m_groupType(groupType), m_scroll(new U7ScrollArea(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll->setObjectName("scrollArea");
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setFrameShape(QFrame::NoFrame);
    Theme::SetStyle(m_scroll, "background: transparent; border: none;");
    auto* content = new QWidget(m_scroll);
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(20);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->addStretch();
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);

    U7VideoHttpCallAsync* client = U7VideoHttpCallAsync::getInstance();
    connect(client, &U7VideoHttpCallAsync::submitImageAgentTask2Finished, this,
            &ImageResultWidget::onSubmitImageAgentTaskFinished);
    connect(client, &U7VideoHttpCallAsync::getImageAgentTaskInfoFinished, this,
            &ImageResultWidget::onGetImageAgentTaskInfoFinished);
    // An expired login is answered through this alone, so a submit that is out would never hear back.
    connect(client, &U7VideoHttpCallAsync::httpError, this, [this](int code, const QString& /*message*/) {
        if (!cloud::IsLoginExpired(code))
            return;
        for (auto& [id, record] : m_records) {
            if (!record.submitting)
                continue;
            record.submitting = false;
            record.item->setFailed(true, tr("请先登录"));
        }
    });
}

QList<ImageResultItem*> ImageResultWidget::items() const
{
    QList<ImageResultItem*> rows;
    for (int index = 0; index < m_column->count(); ++index) {
        if (auto* item = qobject_cast<ImageResultItem*>(m_column->itemAt(index)->widget()))
            rows.append(item);
    }
    return rows;
}

void ImageResultWidget::showEvent(QShowEvent* event)
{
    GenerationResultInterface::showEvent(event);
    if (m_separator) {
        m_column->removeWidget(m_separator);
        m_separator->deleteLater();
    }
    m_separator = MakeHistorySeparator(m_scroll->widget());
    m_column->insertWidget(0, m_separator);
}

ImageResultItem* ImageResultWidget::NewItem(const QString& prompt, int generateNum)
{
    auto* item = new ImageResultItem(m_scroll->widget());
    item->setPrompt(prompt);
    item->setGenerateNum(generateNum);
    m_column->insertWidget(0, item);
    m_scroll->verticalScrollBar()->setValue(0);
    return item;
}

ImageResultWidget::PictureAgentData& ImageResultWidget::NewRecord(const QString& prompt, int width, int height,
                                                                  int count, ImageResultItem* item)
{
    const QString id = kGenIdPrefix + QString::number(mGenId++);
    PictureAgentData& record = m_records[id];
    record = {.id = id, .prompt = prompt, .width = width, .height = height, .count = count, .item = item};
    return record;
}

void ImageResultWidget::startGenerateTask(const QList<QString>& images, const QString& prompt, int resultImageWidth,
                                          int resultImageHeight, int generateNum)
{
    ImageResultItem* item = NewItem(prompt, generateNum);
    item->setInputImages(images);
    connect(item, &ImageResultItem::reGenerate, this,
            [=, this] { startGenerateTask(images, prompt, resultImageWidth, resultImageHeight, generateNum); });
    PictureAgentData& record = NewRecord(prompt, resultImageWidth, resultImageHeight, generateNum, item);
    if (images.isEmpty()) {
        Submit(record, {});
        return;
    }
    auto* task = new BackgroundUploadTask(record.id);
    task->setUploadFiles(images);
    connect(task, &BackgroundTask::taskFinished, this, &ImageResultWidget::onUploadFinished, Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void ImageResultWidget::startGenerateTask2(const std::vector<int>& images, const QString& prompt, int resultImageWidth,
                                           int resultImageHeight, int generateNum, const QString& coverUrl)
{
    ImageResultItem* item = NewItem(prompt, generateNum);
    connect(item, &ImageResultItem::reGenerate, this, [=, this] {
        startGenerateTask2(images, prompt, resultImageWidth, resultImageHeight, generateNum, coverUrl);
    });
    if (Token(this).isEmpty()) {
        item->setFailed(true, tr("请先登录"));
        return;
    }
    PictureAgentData& record = NewRecord(prompt, resultImageWidth, resultImageHeight, generateNum, item);
    Submit(record, images);
    if (images.empty() || coverUrl.isEmpty())
        return;
    const QString folder = U7TempFileManager::GetInstance().GetTempDir(kCoverFolder);
    auto* task = new BackgroundDownloadTask(record.id);
    task->setDownloadFile(coverUrl, folder + "/" + U7FileUtility::GetFileNameFromUrl(coverUrl));
    connect(task, &BackgroundTask::taskFinished, this, &ImageResultWidget::onDownloadCoverFinished,
            Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void ImageResultWidget::Submit(PictureAgentData& record, const std::vector<int>& imageIds)
{
    const QString token = Token(this);
    if (token.isEmpty()) {
        // Nothing would ever answer: the row says why it stopped.
        qDebug() << "No access token for" << record.id;
        record.item->setFailed(true, tr("请先登录"));
        return;
    }
    QStringList prompts;
    for (int copy = 0; copy < record.count; ++copy)
        prompts.append(record.prompt);
    record.submitting = U7VideoHttpCallAsync::getInstance()->submitImageAgentTask2(
        m_groupType, prompts, record.width, record.height, imageIds, token, record.id);
    if (!record.submitting)
        record.item->setFailed(true, tr("提交任务失败"));
}

void ImageResultWidget::onUploadFinished(int code, const QString& message, const QVariant& data)
{
    if (code != 0) {
        if (auto found = m_records.find(data.toString()); found != m_records.end())
            found->second.item->setFailed(true, message);
        return;
    }
    const auto found = m_records.find(message);
    if (found == m_records.end())
        return;
    std::vector<int> imageIds;
    for (const QVariant& id : data.toList())
        imageIds.push_back(id.toInt());
    Submit(found->second, imageIds);
    found->second.item->setTimeText(Today(QTime::currentTime()));
}

void ImageResultWidget::onSubmitImageAgentTaskFinished(int code, const QString& message,
                                                       const std::vector<int>& taskIds, const QString& /*groupCode*/,
                                                       const QString& genId)
{
    const auto found = m_records.find(genId);
    if (found == m_records.end())
        return;
    PictureAgentData& record = found->second;
    record.submitting = false;
    if (code != 0 || taskIds.empty()) {
        qDebug() << "Submitting" << genId << "failed:" << code << message;
        record.item->setFailed(true, tr("提交任务失败"));
        return;
    }
    record.taskIds = taskIds;
    record.item->setFailed(false, tr("排队中"));
    QList<QString> pending;
    for (int id : taskIds)
        pending.append(QString::number(id));
    AddNewItems(pending, false, false);
}

void ImageResultWidget::onUpdate(const QList<QString>& ids)
{
    const QString token = Token(nullptr);
    if (token.isEmpty())
        return;
    for (const QString& id : ids)
        U7VideoHttpCallAsync::getInstance()->getImageAgentTaskInfo(id.toInt(), token);
}

ImageResultWidget::PictureAgentData* ImageResultWidget::RecordOfTask(int taskId)
{
    for (auto& [id, record] : m_records) {
        if (std::ranges::find(record.taskIds, taskId) != record.taskIds.end())
            return &record;
    }
    return nullptr;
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
            const bool cached = CloudMediaManager::GetInstance().GetSavePath(
                address, CloudMediaManager::SavePathType::PictureAgent, path);
            record->resultUrls.append(address);
            record->localPaths.append(path);
            record->resultTasks.append(info.id);
            if (cached) {
                item->area()->addResultImageAt(tile, path, address);
                continue;
            }
            item->setTileFailed(tile, false, tr("生成成功，等待预览"));
            auto* task = new BackgroundDownloadTask(taskId);
            task->setDownloadFile(address, path);
            connect(task, &BackgroundTask::taskFinished, this, &ImageResultWidget::onDownloadFinished,
                    Qt::QueuedConnection);
            BackgroundTaskManager::GetInstance()->RegisterTask(task);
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

void ImageResultWidget::onDownloadCoverFinished(int code, const QString& message, const QVariant& data)
{
    if (code != 0)
        return;
    if (auto found = m_records.find(data.toString()); found != m_records.end())
        found->second.item->setInputImages({message});
}
