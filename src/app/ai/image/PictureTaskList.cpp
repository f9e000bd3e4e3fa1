/*
 * Runs product-image requests from row to finished pictures. A request gets a row and a record in
 * `m_records`, its local pictures are uploaded if there are any, and `Submit` sends it through the
 * subclass. The answer brings the task ids, which polling then follows; one record may have
 * several tasks, each ending by itself. Background work and answers carry an id, not a pointer,
 * and look the record up again when they arrive. The free functions at the top build the column,
 * poll and fetch pictures for other lists as well.
 */
#include "ai/image/PictureTaskList.h"

#include "ai/image/agent/ImageResultItem.h"
#include "api/CallOutcome.h"
#include "api/CloudRecords.h"
#include "clipmodel/CloudMediaManager.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "kit/Theme.h"
#include "services/BackgroundDownloadTask.h"
#include "services/BackgroundUploadTask.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7ScrollArea.h"

#include <QDateTime>
#include <QDebug>
#include <QScrollArea>
#include <QScrollBar>
#include <QTime>

namespace {

// Input covers go to this temporary folder, apart from the result pictures, which go to the cloud
// media cache.
constexpr char kCoverFolder[] = "picturegencover";

// Empty when there is no login; each caller checks for that and sends nothing.
QString Token(QWidget* parent)
{
    return U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(parent);
}

} // namespace

QVBoxLayout* MakeResultColumn(QScrollArea* scroll)
{
    scroll->setObjectName("scrollArea");
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(20);
    column->setContentsMargins(20, 20, 20, 20);
    // Stays the last item as long as rows are inserted at index 0. It takes the spare height, so
    // that a few rows sit at the top instead of spreading out.
    column->addStretch();
    scroll->setWidget(content);
    return column;
}

void PollPictureTasks(const QList<QString>& taskIds, QObject* context,
                      const cloud::AnswerTo<PictureAgentTaskInfo>& then)
{
    const QString token = Token(nullptr);
    if (token.isEmpty())
        return;
    const cloud::ImageAgentDoor agent = U7VideoApp::GetU7VideoApp()->ImageAgent();
    // One request per task, so `then` is called separately for each answer. The ids are decimal
    // text: "57" asks for task 57.
    for (const QString& id : taskIds)
        agent.TaskInfo(id.toInt(), token, context, then);
}

FetchedPicture FetchPicture(const QString& url, const QString& taskId, QObject* receiver,
                            const std::function<void(int, const QString&, const QVariant&)>& onFinished)
{
    FetchedPicture picture;
    // `path` is filled in on a miss too and is then the download's target, so a caller must look
    // at `cached` before it opens the file.
    picture.cached =
        CloudMediaManager::GetInstance().GetSavePath(url, CloudMediaManager::SavePathType::PictureAgent, picture.path);
    if (picture.cached)
        return picture;
    auto* task = new BackgroundDownloadTask(taskId);
    task->setDownloadFile(url, picture.path, DownloadKind::Picture);
    // Connected before the task is registered, so that its end cannot be missed; queued, so that
    // `onFinished` runs on the receiver's thread.
    QObject::connect(task, &BackgroundTask::taskFinished, receiver, onFinished, Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
    return picture;
}

// The initializers build on each other: the column needs the scroll area and the separator needs
// the column. Members are initialized in the order the class declares them, so that order must be
// kept.
PictureTaskList::PictureTaskList(QWidget* parent)
    : GenerationResultInterface(parent),
      m_scroll(new U7ScrollArea(this)),
      m_column(MakeResultColumn(m_scroll)),
      m_history(m_column)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Theme::SetStyle(m_scroll, "background: transparent; border: none;");
    layout->addWidget(m_scroll, 1);
}

QList<ImageResultItem*> PictureTaskList::items() const
{
    return RowsOf<ImageResultItem>(m_column);
}

void PictureTaskList::showEvent(QShowEvent* event)
{
    GenerationResultInterface::showEvent(event);
    m_history.Shown();
}

void PictureTaskList::hideEvent(QHideEvent* event)
{
    GenerationResultInterface::hideEvent(event);
    m_history.Hidden();
}

ImageResultItem* PictureTaskList::NewItem(const QString& prompt, int generateNum)
{
    auto* item = new ImageResultItem(m_scroll->widget());
    item->setPrompt(prompt);
    item->setGenerateNum(generateNum);
    m_column->insertWidget(0, item);
    m_scroll->verticalScrollBar()->setValue(0);
    return item;
}

// Files the request under the id the subclass chooses in `StartRecord`. The returned reference
// stays valid while other records are added, since a `std::map` does not move its elements.
PictureTaskList::PictureAgentData& PictureTaskList::NewRecord(const QString& prompt, int width, int height, int count,
                                                              ImageResultItem* item)
{
    const QString id = StartRecord(prompt);
    PictureAgentData& record = m_records[id];
    record = {.id = id, .prompt = prompt, .width = width, .height = height, .count = count, .item = item};
    return record;
}

// Clearing `submitting` also shuts out a late answer, which `TakeSubmission` drops when the flag
// is off.
void PictureTaskList::FailSubmission(PictureAgentData& record, const QString& text)
{
    record.submitting = false;
    record.item->setFailed(true, text);
}

void PictureTaskList::startGenerateTask(const QList<QString>& images, const QString& prompt, int resultImageWidth,
                                        int resultImageHeight, int generateNum)
{
    ImageResultItem* item = NewItem(prompt, generateNum);
    item->setInputImages(images);
    // The lambda keeps copies of the whole request, so that a repeat starts a new row and record
    // and leaves this row alone.
    connect(item, &ImageResultItem::reGenerate, this,
            [=, this] { startGenerateTask(images, prompt, resultImageWidth, resultImageHeight, generateNum); });
    PictureAgentData& record = NewRecord(prompt, resultImageWidth, resultImageHeight, generateNum, item);
    // With nothing to upload the request goes out at once, with an empty list of image ids.
    if (images.isEmpty()) {
        Submit(record, {});
        return;
    }
    // Named by the record's id, by which `onUploadFinished` finds the record again.
    auto* task = new BackgroundUploadTask(record.id);
    task->setUploadFiles(images);
    connect(task, &BackgroundTask::taskFinished, this, &PictureTaskList::onUploadFinished, Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void PictureTaskList::startGenerateTask2(const std::vector<int>& images, const QString& prompt, int resultImageWidth,
                                         int resultImageHeight, int generateNum, const QString& coverUrl)
{
    ImageResultItem* item = NewItem(prompt, generateNum);
    connect(item, &ImageResultItem::reGenerate, this, [=, this] {
        startGenerateTask2(images, prompt, resultImageWidth, resultImageHeight, generateNum, coverUrl);
    });
    // Checked before a record is made, so without a login there is only the row with its reason,
    // and `StartRecord` is not called.
    if (Token(this).isEmpty()) {
        qDebug() << "No access token for a generation from cloud pictures";
        item->setFailed(true, tr("请先登录"));
        return;
    }
    PictureAgentData& record = NewRecord(prompt, resultImageWidth, resultImageHeight, generateNum, item);
    Submit(record, images);
    // The cover only illustrates the row: its download does not hold up the request and starts
    // whatever became of the submission.
    if (images.empty() || coverUrl.isEmpty())
        return;
    const QString folder = U7TempFileManager::GetInstance().GetTempDir(kCoverFolder);
    auto* task = new BackgroundDownloadTask(record.id);
    task->setDownloadFile(coverUrl, folder + "/" + U7FileUtility::GetFileNameFromUrl(coverUrl), DownloadKind::Picture);
    connect(task, &BackgroundTask::taskFinished, this, &PictureTaskList::onDownloadCoverFinished, Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

// The last step of both ways to start a request. The token is asked for here, not taken from the
// start, because an upload may have come in between.
void PictureTaskList::Submit(PictureAgentData& record, const std::vector<int>& imageIds)
{
    const QString token = Token(this);
    if (token.isEmpty()) {
        // Nothing would ever answer: the row says why it stopped.
        qDebug() << "No access token for" << record.id;
        FailSubmission(record, tr("请先登录"));
        return;
    }
    // The flag is set from the return value, so `SendSubmission` must not deliver its answer
    // before it returns: `TakeSubmission` would still see `submitting` as false and drop it.
    record.submitting = SendSubmission(record, imageIds, token);
    if (!record.submitting)
        FailSubmission(record, tr("提交任务失败"));
}

// The arguments change places with the outcome. On failure `data` is the record's id and `message`
// the reason; on success `message` is the record's id and `data` the list of uploaded image ids.
void PictureTaskList::onUploadFinished(int code, const QString& message, const QVariant& data)
{
    if (code != 0) {
        if (auto found = m_records.find(data.toString()); found != m_records.end())
            FailSubmission(found->second, message.isEmpty() ? tr("文件上传失败") : message);
        return;
    }
    const auto found = m_records.find(message);
    if (found == m_records.end())
        return;
    std::vector<int> imageIds;
    for (const QVariant& id : data.toList())
        imageIds.push_back(id.toInt());
    Submit(found->second, imageIds);
    // The row now shows when the upload ended, until progress news brings the service's own time.
    found->second.item->setTimeText(Today(QTime::currentTime()));
}

// Captures the id instead of a reference, so that the record is looked up afresh when the answer
// comes.
cloud::AnswerTo<cloud::ImageAgentSubmission> PictureTaskList::SubmissionAnswer(const QString& recordId)
{
    return [this, recordId](const cloud::AsyncAnswer<cloud::ImageAgentSubmission>& answer) {
        TakeSubmission(recordId, answer);
    };
}

void PictureTaskList::TakeSubmission(const QString& recordId,
                                     const cloud::AsyncAnswer<cloud::ImageAgentSubmission>& answer)
{
    const auto found = m_records.find(recordId);
    if (found == m_records.end())
        return;
    PictureAgentData& record = found->second;
    // Takes one answer per submission: a second one, or one after a failure, finds the flag
    // cleared.
    if (!record.submitting)
        return;
    // Tested ahead of the general failure, so that the user is told to log in and not merely that
    // the submission failed.
    if (answer.LoginExpired()) {
        FailSubmission(record, tr("请先登录"));
        return;
    }
    // Success without task ids counts as a failure too, since there would be nothing to poll.
    if (answer.code != 0 || answer.record.taskIds.empty()) {
        qDebug() << "Submitting" << recordId << "failed:" << answer.code << answer.message;
        FailSubmission(record, tr("提交任务失败"));
        return;
    }
    record.submitting = false;
    // Stored before `OnSubmitted`, which may rely on the ids, and needed by `RecordOfTask` to
    // match the poll answers.
    record.taskIds = answer.record.taskIds;
    record.item->setFailed(false, tr("排队中"));
    OnSubmitted(record);
}

void PictureTaskList::onUpdate(const QList<QString>& ids)
{
    PollPictureTasks(ids, this, [this](const cloud::AsyncAnswer<PictureAgentTaskInfo>& answer) {
        onGetImageAgentTaskInfoFinished(answer.code, answer.message, answer.record);
    });
}

// Searches the records one by one, because they are keyed by request and not by task. Null when no
// record holds the task.
PictureTaskList::PictureAgentData* PictureTaskList::RecordOfTask(int taskId)
{
    for (auto& [id, record] : m_records) {
        if (std::ranges::find(record.taskIds, taskId) != record.taskIds.end())
            return &record;
    }
    return nullptr;
}

// Sorts a poll answer into the subclass's hooks. A failed poll changes nothing, and neither does a
// status other than the three below.
void PictureTaskList::onGetImageAgentTaskInfoFinished(int code, const QString& /*message*/,
                                                      const PictureAgentTaskInfo& info)
{
    if (code != 0)
        return;
    PictureAgentData* record = RecordOfTask(info.id);
    if (!record || record->endedTasks.contains(info.id))
        return;
    if (info.taskStatus == "Error") {
        // Marked before the hook runs, so that a repeated report of this end is ignored. Other
        // tasks of the same record go on.
        record->endedTasks.insert(info.id);
        ItemFinished(QString::number(info.id));
        OnTaskFailed(*record, info.id, info.taskStatusText.isEmpty() ? tr("生成错误") : info.taskStatusText);
    } else if (info.taskStatus == "InProgress") {
        OnTaskProgress(*record, info.id, tr("生成中 %1%").arg(info.taskProgress));
        record->item->setTimeText(Today(QDateTime::fromMSecsSinceEpoch(info.createAtStamp).time()));
    } else if (info.taskStatus == "Complete") {
        record->endedTasks.insert(info.id);
        ItemFinished(QString::number(info.id));
        OnTaskDone(*record, info);
    }
}

// Adds to both lists at once, so that an index means the same picture in each: the third picture
// has its URL and its path at index 2. The path is recorded even when the file is still on its
// way.
bool PictureTaskList::FetchResult(PictureAgentData& record, int taskId, const QString& url, QString& path)
{
    // The download is named by the task id, so pictures of one task report to `onDownloadFinished`
    // under the same name.
    const FetchedPicture picture = FetchPicture(
        url, QString::number(taskId), this,
        [this](int code, const QString& message, const QVariant& data) { onDownloadFinished(code, message, data); });
    record.resultUrls.append(url);
    record.localPaths.append(picture.path);
    path = picture.path;
    return picture.cached;
}

QString PictureTaskList::Today(const QTime& time)
{
    // "hh" without an AM/PM mark counts to 23, so five past two in the afternoon gives "今天 14:05".
    return tr("今天 %1").arg(time.toString("hh:mm"));
}

// `data` is the record's id and `message` the path of the saved cover. After a failure the row
// simply stays without an input picture.
void PictureTaskList::onDownloadCoverFinished(int code, const QString& message, const QVariant& data)
{
    if (code != 0)
        return;
    if (auto found = m_records.find(data.toString()); found != m_records.end())
        found->second.item->setInputImages({message});
}
