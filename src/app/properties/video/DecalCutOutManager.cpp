/*
 * Gets cut-outs for stickers in two halves: a manager that shares jobs and results between
 * stickers, and a task that carries one picture through the cloud. A request is answered from
 * m_results, joins the entry in m_running, or starts a task; both collections go by the source
 * path. The task uploads, submits, polls, downloads two pictures and makes the final mask, each
 * step started by the answer to the one before. Every ending goes through Finish, whose signal
 * returns queued to the manager, which stores the files and serves the waiting stickers.
 */
#include "properties/video/DecalCutOutManager.h"

#include "api/CallOutcome.h"
#include "api/CloudRecords.h"
#include "api/Downloads.h"
#include "api/doors/MediaJobDoor.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clips/U7DecalClip.h"
#include "editing/U7Cutter.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/DraftWorkHold.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7ImageUtility.h"
#include "foundation/U7TempFileManager.h"
#include "shell/U7VideoApp.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

// The mutex covers only the making and deleting of the instance. m_results and m_running have no
// lock of their own and rely on being used from one thread.
DecalCutOutManager* DecalCutOutManager::s_instance = nullptr;
std::mutex DecalCutOutManager::s_mutex;

namespace {

/// One cut-out at a time waits for its submit answer, which names no request.
CloudJobQueue& Submissions()
{
    // Shared by all tasks and made at first use, which may happen on any task's thread; the
    // language guarantees that a local static is initialised once.
    static CloudJobQueue queue;
    return queue;
}

/// A continuation that runs `then` queued onto the context's thread, whichever thread answers, and never inside the
/// client's dispatch of the answer: a turn that the answer ends may start the next request of the job.
template <class Record, class Then>
cloud::AnswerTo<Record> Queued(QObject* context, Then then)
{
    return [context, then = std::move(then)](const cloud::AsyncAnswer<Record>& answer) {
        // The answer is copied into the queued call, so it outlives the client's dispatch. Qt
        // discards the call if the context is destroyed before it is delivered.
        QMetaObject::invokeMethod(
            context, [then, answer] { then(answer); }, Qt::QueuedConnection);
    };
}

bool AllExist(std::initializer_list<QString> files)
{
    return std::ranges::all_of(files, [](const QString& file) { return QFileInfo(file).isFile(); });
}

/// The name of the result's file, which must stay a name inside the job's folder whatever the address says.
QString LocalNameOf(const QString& url)
{
    // The second fileName() strips any folder part that is left: "x/a.png" becomes "a.png", while
    // "x/" leaves an empty name and falls back to "cutout.png".
    const QString name = QFileInfo(U7FileUtility::GetFileNameFromUrl(url)).fileName();
    return name.isEmpty() || name == "." || name == ".." ? QStringLiteral("cutout.png") : name;
}

} // namespace

DecalCutOutManager* DecalCutOutManager::GetInstance()
{
    const std::scoped_lock lock(s_mutex);
    if (!s_instance)
        s_instance = new DecalCutOutManager;
    return s_instance;
}

void DecalCutOutManager::ReleaseInstance()
{
    const std::scoped_lock lock(s_mutex);
    delete std::exchange(s_instance, nullptr);
}

// A cached result is applied at once and only the preview is redrawn: no CutoutTaskStatusUpdate is
// sent, so a caller must not wait for a 100 in that case. A clip without a file path is ignored.
void DecalCutOutManager::RequireCutout(U7DecalClip* clip)
{
    if (!clip)
        return;
    const QString source = clip->GetFilepath();
    if (source.isEmpty())
        return;
    U7Cutter& cutter = U7Cutter::Instance();
    if (ApplyCached(*clip)) {
        cutter.Preview(cutter.GetCurTime());
        return;
    }
    const QString clipId = clip->GetIDString();
    if (const auto running = m_running.find(source); running != m_running.end()) {
        // The job for that picture serves this sticker too.
        if (!running->clipIds.contains(clipId))
            running->clipIds << clipId;
        Q_EMIT CutoutTaskStatusUpdate(clipId, running->percent);
        return;
    }

    auto* task = new DecalCutOutTask(clipId);
    task->sourcePath = source;
    task->workFolder = U7TempFileManager::GetInstance().GetTempDir("cutout");
    // Entered before the task is registered, so that a further request for the same picture joins
    // this job. onCutoutFinished takes the entry out again.
    m_running.insert(source, {{clipId}, 0});
    // Connected before the task runs, so that a quick ending is not missed.
    // A cut-out that ends while an export reads the draft is put on its sticker after it.
    connect(
        task, &BackgroundTask::taskFinished, this,
        [this](int code, const QString& message, const QVariant& result) {
            DraftWorkHold::WhenFree(this, [this, code, message, result] { onCutoutFinished(code, message, result); });
        },
        Qt::QueuedConnection);
    // Progress is passed on by source path, not by the clip id the task reports, because other
    // stickers may have joined the job by then.
    connect(
        task, &DecalCutOutTask::taskProgressUpdate, this,
        [this, source](const QString&, int percent) { Report(source, percent); }, Qt::QueuedConnection);
    Q_EMIT CutoutTaskStatusUpdate(clipId, 0);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

// Serves both a new request and the end of a job. False means that the caller has nothing to show;
// RequireCutout then goes on to a running or new job.
bool DecalCutOutManager::ApplyCached(U7DecalClip& clip)
{
    const QString source = clip.GetFilepath();
    const auto found = std::ranges::find(m_results, source, &CutoutResult::sourcePath);
    if (found == m_results.end())
        return false;
    if (!AllExist({found->cutoutImage, found->mask, found->finalMask})) {
        // Removed behind the editor's back: a new job makes them again.
        m_results.erase(found);
        return false;
    }
    // The files go into the draft that is open now, which need not be the one of the job.
    const U7DraftResourceMgr& draft = U7DraftResourceMgr::GetInstance();
    // The draft's files are prepared before the mutex is taken, so the play thread is held up only
    // while the clip is changed.
    const QString image = draft.ToDraftResource(found->cutoutImage);
    const QString mask = draft.ToDraftResource(found->mask);
    const QString finalMask = draft.ToDraftResource(found->finalMask);
    {
        // The play thread must not draw the sticker while its picture is made anew.
        const std::lock_guard lock(U7Cutter::Instance().Mutex());
        clip.SetCutoutImage(image, mask, finalMask);
    }
    U7Cutter::Instance().onClipPropertyChanged(&clip);
    return true;
}

// The percent is kept for stickers that join later. Progress that arrives after the job's end
// finds no entry and is dropped.
void DecalCutOutManager::Report(const QString& sourcePath, int percent)
{
    const auto running = m_running.find(sourcePath);
    if (running == m_running.end())
        return;
    running->percent = percent;
    for (const QString& clipId : std::as_const(running->clipIds))
        Q_EMIT CutoutTaskStatusUpdate(clipId, percent);
}

// The result is the source path, the key into m_running. The message holds three paths joined by
// '|' when the code is 0, and otherwise the reason.
void DecalCutOutManager::onCutoutFinished(int code, const QString& message, const QVariant& result)
{
    const auto running = m_running.find(result.toString());
    if (running == m_running.end())
        return;
    const QString source = result.toString();
    // Copied because erasing the entry invalidates the iterator. The entry goes before any signal
    // is sent, so a slot that asks for the picture again starts afresh and does not join a job
    // that has ended.
    const QStringList clipIds = running->clipIds;
    m_running.erase(running);

    const QStringList files = message.split('|');
    const bool made = code == 0 && files.size() == 3 && AllExist({files[0], files[1], files[2]});
    if (made) {
        // Results are in order of arrival, so the first is the oldest: the 257th pushes out the
        // 1st and the count stays at 256. Only the entry goes; its files are not deleted here.
        if (m_results.size() >= kMaxResults)
            m_results.erase(m_results.begin());
        m_results.push_back({source, files[0], files[1], files[2]});
        U7Cutter& cutter = U7Cutter::Instance();
        bool applied = false;
        for (const QString& clipId : clipIds) {
            // A sticker deleted meanwhile, or pointed at another picture, gets nothing.
            auto* sticker = dynamic_cast<U7DecalClip*>(cutter.FindClipInTree(clipId));
            // ApplyCached stands before the ||, since the other way round the first success would
            // keep the remaining stickers from getting their picture.
            if (sticker && sticker->GetFilepath() == source)
                applied = ApplyCached(*sticker) || applied;
        }
        if (applied)
            cutter.Preview(cutter.GetCurTime());
    }
    for (const QString& clipId : clipIds) {
        // With code 0 the message holds paths, not a reason, so a job whose files are missing is
        // reported with the general text.
        if (!made)
            Q_EMIT CutoutFailed(clipId, code == 0 || message.isEmpty() ? tr("图像抠图任务失败") : message);
        Q_EMIT CutoutTaskStatusUpdate(clipId, 100);
    }
}

DecalCutOutTask::DecalCutOutTask(const QString& clipId) : BackgroundUploadTask(clipId), m_clipId(clipId) {}

// Disconnects first, so that cancelling its own downloads does not come back as a failure. Ids of
// finished downloads have been cleared, so only those still open are cancelled, such as the second
// one after the first has failed.
DecalCutOutTask::~DecalCutOutTask()
{
    disconnectCloud();
    if (DownloadTaskManager* downloads = DownloadTaskManager::getInstance()) {
        for (const QString& taskId : {m_cutoutDownload, m_maskDownload}) {
            if (!taskId.isEmpty())
                downloads->cancelTask(taskId);
        }
    }
}

void DecalCutOutTask::runTask()
{
    // A folder of its own: two jobs whose results have one file name must not write over each other.
    workFolder = QDir(workFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(workFolder);
    setUploadFiles({sourcePath});
    BackgroundUploadTask::runTask();
    // If the base call has already ended the job, no progress may follow the end.
    if (!m_finished)
        Q_EMIT taskProgressUpdate(m_clipId, 5);
}

void DecalCutOutTask::OnUploadFailed(const QString& /*message*/)
{
    Finish(-1, tr("图像抠图提交失败"));
}

void DecalCutOutTask::OnUploaded(const QVariantList& resourceIds)
{
    // One file was uploaded, so the first id is the picture's. An empty list or an id that is not
    // a number gives 0 and counts as a failure.
    m_resourceId = resourceIds.value(0).toInt();
    if (m_resourceId <= 0) {
        Finish(-1, tr("图像抠图提交失败"));
        return;
    }
    if (U7VideoApp::GetU7VideoApp()->GetUserToken().isEmpty()) {
        Finish(-1, tr("请先登录"));
        return;
    }
    Q_EMIT taskProgressUpdate(m_clipId, 10);
    m_job.Start({.queue = &Submissions(),
                 .submit = [this](const QStringList&, const CloudJob<>::Turn& turn) { Submit(turn); },
                 .poll = CloudJob<>::Poll{.ask = [this](const QString&, const CloudJob<>::Turn& turn) { Poll(turn); },
                                          .period = CloudJobTimes::Get(CloudJobTimes::DecalPoll),
                                          .limit = CloudJobTimes::Get(CloudJobTimes::LongPollLimit)},
                 .givenUp = tr("图像抠图任务失败,原因: %1").arg(tr("服务无响应，请稍后重试")),
                 .name = "sticker cut-out"},
                [this](const CloudJob<>::End& end) {
                    // After a success the downloads are still to come and they end the task
                    // themselves, so only a failure ends it here.
                    if (end.kind != CloudJob<>::End::Failed)
                        return;
                    // A submission that was never answered was not taken.
                    Finish(-1, end.givenUp && m_processId <= 0 ? tr("提交图像抠图任务失败") : end.words);
                });
}

void DecalCutOutTask::Submit(const CloudJob<>::Turn& turn)
{
    // Read again although OnUploaded has checked it: the submission may have waited in the shared
    // queue, and the login may have ended meanwhile.
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty())
        return turn.Fail(tr("请先登录"), "the login has ended");
    // Each answer comes to this task alone, queued onto its thread, and not at all once the task is gone.
    const bool sent = U7VideoApp::GetU7VideoApp()->MediaJobs().SubmitImageErase(
        m_resourceId, m_resourceId, token, this,
        Queued<cloud::SubmittedMediaJob>(this, [this](const auto& answer) { onSubmitImageEraseFinished(answer); }));
    if (!sent)
        return turn.Fail(tr("提交图像抠图任务失败"), "the submission did not go out");
    // Storing the turn after the request is early enough, because the answer is queued and cannot
    // be handled before this method returns.
    m_submitted = turn;
}

void DecalCutOutTask::onSubmitImageEraseFinished(const cloud::AsyncAnswer<cloud::SubmittedMediaJob>& answer)
{
    if (!m_submitted || !m_submitted->Current())
        return;
    // Taking the turn out means that a second answer to the same submission finds none and is
    // ignored.
    const CloudJob<>::Turn turn = *std::exchange(m_submitted, std::nullopt);
    if (answer.LoginExpired())
        return Finish(-1, tr("请先登录"));
    const int processId = answer.record.id;
    if (answer.code != 0 || processId <= 0)
        return turn.Fail(tr("提交图像抠图任务失败"), "the service refused the submission");
    // Set before turn.Next, because the polling that follows sends m_processId and ignores the id
    // text it is handed.
    m_processId = processId;
    m_pollProgress = 20;
    turn.Next(QString::number(processId));
    Q_EMIT taskProgressUpdate(m_clipId, 20);
}

void DecalCutOutTask::Poll(const CloudJob<>::Turn& turn)
{
    if (m_finished)
        return;
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty())
        return turn.Fail(tr("请先登录"), "the login has ended");
    // One poll at a time: a slow answer is waited for, not overtaken.
    const bool sent = U7VideoApp::GetU7VideoApp()->MediaJobs().ImageEraseInfo(
        m_processId, token, this,
        Queued<ImageEraseProcessInfo>(this, [this](const auto& answer) { onGetImageEraseInfoFinished(answer); }));
    if (!sent)
        return turn.Fail(tr("图像抠图任务失败"), "the state request did not go out");
    m_asked = turn;
}

void DecalCutOutTask::onGetImageEraseInfoFinished(const cloud::AsyncAnswer<ImageEraseProcessInfo>& answer)
{
    const ImageEraseProcessInfo& info = answer.record;
    // An expired login names no job; an answer that names another job is not about this one.
    if (!m_asked || !m_asked->Current() || (!answer.LoginExpired() && info.id != m_processId))
        return;
    const CloudJob<>::Turn turn = *std::exchange(m_asked, std::nullopt);
    if (answer.LoginExpired())
        return Finish(-1, tr("请先登录"));
    // Counts answers, not real progress: the first gives 25, the second 30, the tenth 70, and from
    // there it stays at 70, where the downloads take over.
    m_pollProgress += 5;
    Q_EMIT taskProgressUpdate(m_clipId, std::min(m_pollProgress, 70));
    const QString& message = answer.message;
    if (answer.code != 0)
        return turn.Fail(tr("图像抠图任务失败,原因: %1").arg(message), "the service refused: " + message);
    // The service spells its statuses in more than one way.
    if (info.processStatus.compare(u"Complete", Qt::CaseInsensitive) == 0) {
        turn.Done({});
        StartDownloads(info.outputUrl, info.outputInvertUrl);
    } else if (info.processStatus.compare(u"Error", Qt::CaseInsensitive) == 0) {
        turn.Fail(tr("图像抠图任务失败"), "the job failed");
    } else {
        // Any other status, even an unknown one, counts as still running, so only the poll limit
        // ends a job that never reports Complete or Error.
        turn.StillRunning();
    }
}

void DecalCutOutTask::StartDownloads(const QString& cutoutUrl, const QString& maskUrl)
{
    const QString name = LocalNameOf(cutoutUrl);
    const QDir folder(workFolder);
    // The prefixes keep the three files apart in one folder: a.png, maska.png and final_maska.png.
    m_cutoutPath = folder.filePath(name);
    m_maskPath = folder.filePath("mask" + name);
    m_finalMaskPath = folder.filePath("final_mask" + name);
    DownloadTaskManager* downloads = DownloadTaskManager::getInstance();
    // The download manager's signals tell of every download, so the handlers compare ids. Queued
    // delivery lets both ids be stored below before a handler looks at them, even if a download
    // ends at once.
    m_cloud << connect(
        downloads, &DownloadTaskManager::taskFinished, this,
        [this](const QString& taskId) { handleDownloadFinished(taskId); }, Qt::QueuedConnection);
    m_cloud << connect(
        downloads, &DownloadTaskManager::taskFailed, this,
        [this](const QString& taskId, const QString& error) { handleDownloadFailed(taskId, error); },
        Qt::QueuedConnection);
    m_cloud << connect(
        downloads, &DownloadTaskManager::taskCancelled, this,
        [this](const QString& taskId) { handleDownloadFailed(taskId, tr("图像抠图任务失败")); }, Qt::QueuedConnection);
    m_cutoutDownload = downloads->addTask(cutoutUrl, m_cutoutPath, DownloadKind::Picture);
    m_maskDownload = downloads->addTask(maskUrl, m_maskPath, DownloadKind::Picture);
    if (m_cutoutDownload.isEmpty() || m_maskDownload.isEmpty())
        Finish(-1, tr("图像抠图任务失败"));
}

void DecalCutOutTask::handleDownloadFinished(const QString& taskId)
{
    if (m_finished || taskId.isEmpty())
        return;
    // Clearing the id keeps a repeated report from being counted twice and the destructor from
    // cancelling a finished download.
    if (taskId == m_cutoutDownload)
        m_cutoutDownload.clear();
    else if (taskId == m_maskDownload)
        m_maskDownload.clear();
    else
        return;
    // The first download reports 70 and the second 80; the final 100 comes from the manager.
    Q_EMIT taskProgressUpdate(m_clipId, 70 + 10 * m_downloadsFinished);
    if (++m_downloadsFinished < 2)
        return;
    // Needs the downloaded mask on disk, so it waits until both downloads are in, in whichever
    // order they end.
    const QImage finalMask = U7ImageUtility::MaskImage(sourcePath, m_maskPath);
    if (finalMask.isNull() || !finalMask.save(m_finalMaskPath)) {
        Finish(-1, tr("图像抠图任务失败"));
        return;
    }
    // onCutoutFinished splits this text and takes the parts by position, so the order of cut-out,
    // mask and final mask must stay the same in both places.
    Finish(0, m_cutoutPath + '|' + m_maskPath + '|' + m_finalMaskPath);
}

void DecalCutOutTask::handleDownloadFailed(const QString& taskId, const QString& error)
{
    if (!m_finished && !taskId.isEmpty() && (taskId == m_cutoutDownload || taskId == m_maskDownload))
        Finish(-1, error);
}

// The first ending wins and later calls do nothing. The flag is set before the job is cancelled,
// so an end reported during the cancelling cannot send a second result. The source path goes along
// because the manager finds the waiting stickers by it.
void DecalCutOutTask::Finish(int code, const QString& message)
{
    if (std::exchange(m_finished, true))
        return;
    m_job.Cancel();
    disconnectCloud();
    Q_EMIT taskFinished(code, message, sourcePath);
}

void DecalCutOutTask::disconnectCloud()
{
    // The list is emptied as it is read, so the destructor may call this again after Finish
    // without effect.
    for (const QMetaObject::Connection& connection : std::exchange(m_cloud, {}))
        disconnect(connection);
}
