#include "ai/image/firstagent/PictureResultWidget.h"

#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/widgets/ThumbnailLoader.h"
#include "api/CloudRecords.h"
#include "api/U7VideoHttpCallAsync.h"
#include "clipmodel/CloudMediaManager.h"
#include "foundation/BackgroundDownloadTask.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/BackgroundUploadTask.h"
#include "foundation/GenerationTaskManager.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7ScrollArea.h"
#include "transport/ReplyEnvelope.h"

#include <QDateTime>
#include <QDebug>
#include <QScrollBar>
#include <QTime>

namespace {

using Jobs = GenerationTaskManager;
constexpr char kCoverFolder[] = "picturegencover";

QString Today(const QTime& time, const char* format)
{
    return QObject::tr("今天 %1").arg(time.toString(format));
}

QString Token(QWidget* parent)
{
    return U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(parent);
}

void SetStatus(const QString& cloudId, Jobs::TaskStatus status, const QString& generationId = {})
{
    Jobs::GetInstance()->SetTaskStatus(Jobs::ProductImages, cloudId, status, generationId);
}

} // namespace

PictureResultWidget::PictureResultWidget(QWidget* parent)
    : GenerationResultInterface(parent), m_scroll(new U7ScrollArea(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll->setObjectName("scrollArea");
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    connect(client, &U7VideoHttpCallAsync::submitImageAgentTaskFinished, this,
            &PictureResultWidget::onSubmitImageAgentTaskFinished);
    connect(client, &U7VideoHttpCallAsync::getImageAgentTaskInfoFinished, this,
            &PictureResultWidget::onGetImageAgentTaskInfoFinished);
    // An expired login is answered through this alone, so a submit that is out would never hear back.
    connect(client, &U7VideoHttpCallAsync::httpError, this, [this](int code, const QString& /*message*/) {
        if (!cloud::IsLoginExpired(code))
            return;
        for (auto& [id, record] : m_records) {
            if (record.submitting)
                FailSubmission(record, tr("请先登录"));
        }
    });
}

QList<ImageResultItem*> PictureResultWidget::items() const
{
    QList<ImageResultItem*> rows;
    for (int index = 0; index < m_column->count(); ++index) {
        if (auto* item = qobject_cast<ImageResultItem*>(m_column->itemAt(index)->widget()))
            rows.append(item);
    }
    return rows;
}

void PictureResultWidget::showEvent(QShowEvent* event)
{
    GenerationResultInterface::showEvent(event);
    if (m_separator) {
        m_column->removeWidget(m_separator);
        m_separator->deleteLater();
    }
    m_separator = MakeHistorySeparator(m_scroll->widget());
    m_column->insertWidget(0, m_separator);
}

ImageResultItem* PictureResultWidget::NewItem(const QString& prompt, int generateNum)
{
    auto* item = new ImageResultItem(m_scroll->widget());
    item->setPrompt(prompt);
    item->setGenerateNum(generateNum);
    m_column->insertWidget(0, item);
    m_scroll->verticalScrollBar()->setValue(0);
    return item;
}

PictureResultWidget::PictureAgentData& PictureResultWidget::NewRecord(const QString& prompt, int width, int height,
                                                                      int count, ImageResultItem* item)
{
    const QString id = Jobs::GetInstance()->StartTask(Jobs::ProductImages, prompt);
    PictureAgentData& record = m_records[id];
    record = {.id = id, .prompt = prompt, .width = width, .height = height, .count = count, .item = item};
    return record;
}

void PictureResultWidget::FailSubmission(PictureAgentData& record, const QString& text)
{
    record.submitting = false;
    record.item->setFailed(true, text);
    // By the generation id alone: a refused submit names no task, and every refusal would share the task id 0.
    SetStatus({}, Jobs::SubmitFailed, record.id);
}

void PictureResultWidget::startGenerateTask(const QList<QString>& images, const QString& prompt, int resultImageWidth,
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
    connect(task, &BackgroundTask::taskFinished, this, &PictureResultWidget::onUploadFinished, Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void PictureResultWidget::startGenerateTask2(const std::vector<int>& images, const QString& prompt,
                                             int resultImageWidth, int resultImageHeight, int generateNum,
                                             const QString& coverUrl)
{
    ImageResultItem* item = NewItem(prompt, generateNum);
    item->setTimeText({});
    connect(item, &ImageResultItem::reGenerate, this, [=, this] {
        startGenerateTask2(images, prompt, resultImageWidth, resultImageHeight, generateNum, coverUrl);
    });
    if (Token(this).isEmpty()) {
        qDebug() << "No access token for a generation from cloud pictures";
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
    connect(task, &BackgroundTask::taskFinished, this, &PictureResultWidget::onDownloadCoverFinished,
            Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void PictureResultWidget::Submit(PictureAgentData& record, const std::vector<int>& imageIds)
{
    const QString token = Token(this);
    if (token.isEmpty()) {
        // Nothing would ever answer: the row says why it stopped.
        qDebug() << "No access token for" << record.id;
        FailSubmission(record, tr("请先登录"));
        return;
    }
    record.submitting = U7VideoHttpCallAsync::getInstance()->submitImageAgentTask(
        record.prompt, record.width, record.height, record.count, imageIds, token, record.id);
    if (!record.submitting)
        FailSubmission(record, tr("提交任务失败"));
}

void PictureResultWidget::onUploadFinished(int code, const QString& message, const QVariant& result)
{
    if (code != 0) {
        if (auto found = m_records.find(result.toString()); found != m_records.end())
            FailSubmission(found->second, message.isEmpty() ? tr("文件上传失败") : message);
        return;
    }
    const auto found = m_records.find(message);
    if (found == m_records.end())
        return;
    std::vector<int> imageIds;
    for (const QVariant& id : result.toList())
        imageIds.push_back(id.toInt());
    Submit(found->second, imageIds);
    found->second.item->setTimeText(Today(QTime::currentTime(), "hh:mm"));
}

void PictureResultWidget::onSubmitImageAgentTaskFinished(int code, const QString& message, int taskId,
                                                         const QString& customId)
{
    const auto found = m_records.find(customId);
    if (found == m_records.end())
        return;
    PictureAgentData& record = found->second;
    if (!record.submitting)
        return;
    if (code != 0 || taskId == 0) {
        qDebug() << "Submitting" << customId << "failed:" << code << message;
        FailSubmission(record, tr("提交任务失败"));
        return;
    }
    record.submitting = false;
    record.taskId = taskId;
    const QString cloudId = QString::number(taskId);
    SetStatus(cloudId, Jobs::Queued, customId);
    record.item->setFailed(false, tr("排队中"));
    AddNewItems({cloudId}, false, true);
}

void PictureResultWidget::onUpdate(const QList<QString>& ids)
{
    const QString token = Token(nullptr);
    if (token.isEmpty())
        return;
    for (const QString& id : ids)
        U7VideoHttpCallAsync::getInstance()->getImageAgentTaskInfo(id.toInt(), token);
}

PictureResultWidget::PictureAgentData* PictureResultWidget::RecordOfTask(int taskId)
{
    for (auto& [id, record] : m_records) {
        if (record.taskId == taskId && taskId != 0)
            return &record;
    }
    return nullptr;
}

void PictureResultWidget::onGetImageAgentTaskInfoFinished(int code, const QString& /*message*/,
                                                          const PictureAgentTaskInfo& info)
{
    if (code != 0)
        return;
    PictureAgentData* record = RecordOfTask(info.id);
    if (!record || record->ended)
        return;
    const QString cloudId = QString::number(info.id);
    ImageResultItem* item = record->item;
    if (info.taskStatus == "Error") {
        record->ended = true;
        ItemFinished(cloudId);
        SetStatus(cloudId, Jobs::Failed);
        item->setFailed(true, info.taskStatusText.isEmpty() ? tr("生成错误") : info.taskStatusText);
    } else if (info.taskStatus == "InProgress") {
        item->setFailed(false, tr("生成中 %1%").arg(info.taskProgress));
        item->setTimeText(Today(QDateTime::fromMSecsSinceEpoch(info.createAtStamp).time(), "HH:mm"));
        SetStatus(cloudId, Jobs::Generating);
    } else if (info.taskStatus == "Complete") {
        record->ended = true;
        ItemFinished(cloudId);
        for (const QString& address : info.outputImageUrls) {
            QString path;
            const bool cached = CloudMediaManager::GetInstance().GetSavePath(
                address, CloudMediaManager::SavePathType::PictureAgent, path);
            record->resultUrls.append(address);
            record->localPaths.append(path);
            if (cached) {
                item->addResultImage(path, address);
                continue;
            }
            auto* task = new BackgroundDownloadTask(cloudId);
            task->setDownloadFile(address, path);
            connect(task, &BackgroundTask::taskFinished, this, &PictureResultWidget::onDownloadFinished,
                    Qt::QueuedConnection);
            BackgroundTaskManager::GetInstance()->RegisterTask(task);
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
    const int taskId = result.toString().toInt();
    for (auto& [id, record] : m_records) {
        if (record.taskId != taskId || taskId == 0)
            continue;
        if (code != 0) {
            // That picture will not come: the last tile still waiting for one says so, the others go on.
            const QList<ImageResultImage*>& tiles = record.item->area()->tiles();
            for (auto tile = tiles.rbegin(); tile != tiles.rend(); ++tile) {
                if ((*tile)->localPath().isEmpty() && !(*tile)->isFailed()) {
                    (*tile)->setFailed(true, message.isEmpty() ? tr("结果图片下载失败") : message);
                    break;
                }
            }
            continue;
        }
        const qsizetype index = record.localPaths.indexOf(message);
        if (index < 0)
            continue;
        record.item->addResultImage(message, record.resultUrls[index]);
        ThumbnailLoader::Instance().Record(record.resultUrls[index], message);
    }
}

void PictureResultWidget::onDownloadCoverFinished(int code, const QString& message, const QVariant& result)
{
    if (code != 0)
        return;
    if (auto found = m_records.find(result.toString()); found != m_records.end())
        found->second.item->setInputImages({message});
}
