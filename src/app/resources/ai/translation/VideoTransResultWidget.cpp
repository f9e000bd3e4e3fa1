#include "resources/ai/translation/VideoTransResultWidget.h"

#include "api/CallOutcome.h"
#include "api/JobStatus.h"
#include "api/MediaProcessClient.h"
#include "api/doors/VideoTranslationDoor.h"
#include "clipmodel/U7Material.h"
#include "foundation/BackgroundTaskManager.h"
#include "home/EditorWindow.h"
#include "kit/CloudJob.h"
#include "kit/GenerationTaskManager.h"
#include "kit/Prompts.h"
#include "kit/U7UIUtility.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/GenSubtitleTask.h"
#include "resources/ai/NewDraftFromVideoTransTask.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ItemButton.h"
#include "shell/controls/ProgressDialog.h"

#include <QDebug>

namespace {

constexpr auto kType = GenerationTaskManager::VideoTranslation;
/// The bar's last value before the report: the wait reads the task no longer.
constexpr int kReported = 99;

/// Ids for jobs that the cloud has not named yet, shared by every list of this kind in the process.
int mTmpTaskId = -10000;

U7Material ResultVideo(const QString& url = {})
{
    return {ResourceType::Video, url, {}, ResourceSubType::AiVideo, U7Material::kNoResourceId};
}

ManagerAiItem* NewItem(const QString& url = {})
{
    const U7Material video = ResultVideo(url);
    auto* item = new ManagerAiItem(&video, QImage(), {}, url, true);
    item->setNeedSelected(false);
    item->setSelected(false);
    item->setEnabled(false);
    return item;
}

void SetStatus(const QString& id, GenerationTaskManager::TaskStatus status, const QString& generationId = {})
{
    GenerationTaskManager::GetInstance()->SetTaskStatus(kType, id, status, generationId);
}

} // namespace

VideoTransResultWidget::VideoTransResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    SetResultKind({.subType = ResourceSubType::AiVideo}, [](const QString& token, const QString& code) {
        return U7VideoApp::GetU7VideoApp()->MediaProcessing().Delete(token, code.toInt());
    });
    // The tasks' reports come through the one object that outlives them.
    connect(&GenSubtitleReports::Instance(), &GenSubtitleReports::finished, this,
            &VideoTransResultWidget::onGenSubtitleTaskFinished, Qt::QueuedConnection);
}

void VideoTransResultWidget::onTransferTask(GenSubtitleTask* task)
{
    if (!task)
        return;
    ManagerAiItem* item = NewItem();
    item->setState(ItemState::Queued);
    const int jobId = task->MediaProcessId();
    const QString id = QString::number(jobId >= 0 ? jobId : mTmpTaskId--);
    item->generateCode = id;
    m_submitting.insert(id);
    AddNewItemWithUIItem(id, item);
    const QString generationId = GenerationTaskManager::GetInstance()->StartTask(kType, QString());
    task->SetItemIds(id, generationId);
}

void VideoTransResultWidget::onGenSubtitleTaskFinished(int code, const QString& message, const QVariant& result)
{
    const QStringList data = result.toStringList();
    const QString itemId = data.value(1);
    m_submitting.remove(itemId);
    auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(itemId));
    if (!item)
        return;
    // A job that the cloud never took keeps its temporary id.
    QString id = itemId;
    if (const QString jobId = data.value(0); jobId.toInt() > 0 && jobId != itemId) {
        // The history may have listed the job meanwhile, under its real id: one tile is enough.
        RemoveUIItem(jobId);
        DropPlace(jobId);
        UpdateItemId(itemId, jobId);
        id = jobId;
    }
    item->generateCode = id;
    if (code != 0) {
        item->setState(ItemState::Failed);
        item->editText(message);
        SetStatus(id, GenerationTaskManager::SubmitFailed, data.value(2));
        return;
    }
    AddNewItems({id}, false, false);
    SetStatus(id, GenerationTaskManager::Queued, data.value(2));
}

void VideoTransResultWidget::onUpdate(const QList<QString>& ids)
{
    // A poll offers no login: the list waits for the user to come back.
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty())
        return;
    std::vector<int> jobs;
    for (const QString& id : ids)
        jobs.push_back(id.toInt());
    U7VideoApp::GetU7VideoApp()->VideoTranslation().Progress(
        jobs, token, this, [this](const cloud::AsyncAnswer<std::vector<VideoTranslateProgressRes>>& answer) {
            onGetVideoTranslateProgress(answer.code, answer.message, answer.record);
        });
}

bool VideoTransResultWidget::LoadHistoryPage()
{
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    const auto answered = [this](const cloud::AsyncAnswer<QStringList>& answer) {
        HistoryPageAnswered(answer.code, answer.record);
    };
    if (token.isEmpty() ||
        !U7VideoApp::GetU7VideoApp()->VideoTranslation().JobIds(pageIndex(), kPageSize, token, this, answered)) {
        PageRead({});
        return false;
    }
    AwaitPage();
    return true;
}

void VideoTransResultWidget::onGetVideoTranslateProgress(int code, const QString& message,
                                                         const std::vector<VideoTranslateProgressRes>& records)
{
    for (const VideoTranslateProgressRes& record : records) {
        const QString id = QString::number(record.id);
        if (m_submitting.contains(id))
            continue;
        if (auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(id))) {
            // Polls overlap, so an older answer may come after the one that ended the job.
            if (const ItemState state = item->state();
                state == ItemState::Finished || state == ItemState::Ready || state == ItemState::Failed) {
                ItemFinished(id);
                continue;
            }
            if (code != 0) {
                item->editText(tr("失败: %1").arg(cloud::UserReason(code, message, tr("查询视频翻译任务失败"))));
                item->setState(ItemState::Failed);
                ItemFinished(id);
                SetStatus(id, GenerationTaskManager::Failed);
            } else if (cloud::IsJobFailed(record.processStatus)) {
                item->editText(tr("失败: %1").arg(record.processErrorMessage));
                item->setState(ItemState::Failed);
                ItemFinished(id);
                SetStatus(id, GenerationTaskManager::Failed);
            } else if (record.processStatus == u"InProgress") {
                item->setState(ItemState::Generating);
                item->setGenerateProgress(0);
                SetStatus(id, GenerationTaskManager::Generating);
            } else if (cloud::IsJobComplete(record.processStatus)) {
                item->updateMaterial(ResourceType::Video, record.resultVideoUrl, {}, ResourceSubType::AiVideo,
                                     U7Material::kNoResourceId);
                item->setEnabled(true);
                item->editText({});
                item->setState(ItemState::Finished);
                UpdateCompleteItem(id, QUrl(record.resultCoverUrl));
                SetStatus(id, GenerationTaskManager::Succeeded);
            }
            item->update();
            continue;
        }
        // A job of the history that has no tile yet.
        if (code != 0 || !HasPlace(id))
            continue;
        ManagerAiItem* item = NewItem(record.resultVideoUrl);
        connect(item, &ManagerAiItem::itemClicked, this, [this](ManagerAiItem* clicked) { SelectItem(clicked); });
        item->generateCode = id;
        AddUIItem(id, item);
        if (cloud::IsJobComplete(record.processStatus)) {
            item->setState(ItemState::Ready);
            item->setEnabled(true);
            UpdateCompleteItem(id, QUrl(record.resultCoverUrl));
            SetStatus(id, GenerationTaskManager::Succeeded);
        } else if (!cloud::IsJobFailed(record.processStatus)) {
            item->setState(ItemState::Queued);
            AddNewItems({id}, false, true);
        } else {
            ItemFinished(id);
        }
    }
}

void VideoTransResultWidget::UpdateCompleteItem(const QString& id, const QUrl& coverUrl)
{
    ItemFinished(id);
    // A finished job is offered for deletion and for a new draft once its cover has been fetched and read.
    FetchCover(id, coverUrl, [this](ManagerItem& item, const QImage& picture) {
        item.SetPicture(picture.scaled(item.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        item.update();
        OfferMenu(item);
    });
}

void VideoTransResultWidget::OfferMenu(ManagerItem& item)
{
    item.setMenu(ManagerItem::Delete | ManagerItem::NewDraft, true);
    disconnect(&item, &ManagerItem::actionTriggered, this, &VideoTransResultWidget::onItemMenu);
    connect(&item, &ManagerItem::actionTriggered, this, &VideoTransResultWidget::onItemMenu);
}

void VideoTransResultWidget::onItemMenu(ManagerItem::ActionType action, ManagerItem* item)
{
    if (action == ManagerItem::Delete)
        removeItem(item);
    else if (action == ManagerItem::NewDraft)
        createDraftFromItem(item);
}

void VideoTransResultWidget::removeItem(ManagerItem* item)
{
    DeleteResult(item);
}

void VideoTransResultWidget::createDraftFromItem(ManagerItem* item)
{
    const QPointer<ManagerItem> guard(item);
    // The question, the new draft and the login each wait in events, in which the list may be closed.
    const QPointer<VideoTransResultWidget> self(this);
    if (!Prompts::Question(this, tr("提示"), tr("将关闭当前草稿并新建草稿，是否继续？"), tr("是"), tr("否")) || !self)
        return;
    // The job's tracks go into a new draft only: a draft the user chose to keep is left as it is.
    if (auto* window = qobject_cast<EditorWindow*>(U7UIUtility::GetMainWindow()); window && !window->newProject())
        return;
    auto* aiItem = qobject_cast<ManagerAiItem*>(guard.data());
    if (!self || !aiItem)
        return;
    const QString jobId = aiItem->getGenerateCode();
    if (U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr).isEmpty() || !self)
        return;

    // Only the newest box is kept; an older one that is still up goes, and so does what its task would report.
    if (m_progress)
        m_progress->deleteLater();
    m_progress = new ProgressDialog(tr("创建中...请耐心等待"), this);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->SetNoCloseButton(true);
    m_progress->SetProgress(0);
    m_progress->show();

    auto* task = new NewDraftFromVideoTransTask(jobId);
    const int run = ++m_draftRun;
    connect(
        task, &BackgroundTask::taskFinished, this,
        [this, run](int code, const QString& message, const QVariant& result) {
            if (run == m_draftRun && !m_draftReported)
                onNewDraftFinished(code, message, result);
        },
        Qt::QueuedConnection);
    m_draftReported = false;
    BackgroundTaskManager::GetInstance()->RegisterTask(task);

    // The bar follows the task until its report. A task that stops moving is given up, and the box says so as it says
    // any other failure; any close of the box, Escape included, ends the wait.
    const QPointer<ProgressDialog> box = m_progress;
    connect(box.data(), &QDialog::finished, this, [this, box, run] {
        if (run == m_draftRun)
            m_draftPoll.Cancel();
        if (box) {
            box->SetProgress(100);
            box->deleteLater();
        }
    });
    m_draftPoll.Start(
        {.poll = CloudJob<>::Poll{.ask =
                                      [task, box](const QString&, const CloudJob<>::Turn& turn) {
                                          if (box && BackgroundTaskManager::GetInstance()->IsTaskRegistered(task)) {
                                              if (const int now = std::min(task->progress.load(), kReported);
                                                  now != box->GetValue()) {
                                                  box->SetProgress(now);
                                                  return turn.Progressed();
                                              }
                                          }
                                          turn.StillRunning();
                                      },
                                  .period = CloudJobTimes::Get(CloudJobTimes::DraftPoll),
                                  .limit = CloudJobTimes::Get(CloudJobTimes::PollLimit)},
         .givenUp = cloud::TimeoutText(),
         .name = "new draft"},
        [this, task](const CloudJob<>::End& end) {
            if (!end.givenUp)
                return;
            // What the task would still do is not wanted: it is stopped, and edits nothing.
            BackgroundTaskManager::GetInstance()->UnregisterTask(task);
            onNewDraftFinished(-1, end.words, {});
        });
}

void VideoTransResultWidget::onNewDraftFinished(int code, const QString& message, const QVariant& /*result*/)
{
    m_draftReported = true;
    m_draftPoll.Cancel();
    if (!m_progress)
        return;
    m_progress->SetText(code == 0 ? tr("草稿创建成功") : tr("草稿创建失败: %1").arg(message));
    m_progress->SetProgress(kReported);
    m_progress->SetBtnLabel(tr("确定"));
    m_progress->SetNoCloseButton(false);
}
