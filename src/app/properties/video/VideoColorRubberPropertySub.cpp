/*
 * Erases what the user has boxed in a video clip, by way of a cloud service. Each press of the
 * process button makes an entry in m_tasks that walks through upload, resource check, submission,
 * polling, download and the swap of the clip's file. These stages run asynchronously, so they pass
 * the task number along and look the entry and the clip up again, since both may have gone. Fail
 * ends a task up to the finished job, while the download reports its own errors; both end in
 * EndTask. The reset button puts the file from before the erasing back.
 */
#include "properties/video/VideoColorRubberPropertySub.h"

#include "api/CloudRecords.h"
#include "api/FileClient.h"
#include "api/MediaProcessClient.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7ImageInterface.h"
#include "clips/U7VideoClip.h"
#include "editing/U7Cutter.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "properties/PropertyBatchApply.h"
#include "properties/video/Placement.h"
#include "services/BackgroundUploadTask.h"
#include "services/U7FileDownloadWorker.h"
#include "shell/U7Controller.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/U7ProcessPushButton.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

/// Under the scene's lock, which keeps the play thread from drawing the clip while its media changes.
bool SetFile(U7VideoClip& clip, const QString& path, std::int64_t start, std::int64_t rawDuration)
{
    const std::lock_guard lock(U7Cutter::Instance().Mutex());
    // A positive duration puts back a file together with its range, as the reset does, for example
    // start 2000 and duration 5000. Zero means the file alone, as for a downloaded result.
    return rawDuration > 0 ? clip.ReplaceSource(path, start, rawDuration) : clip.setFilePath(path);
}

QPushButton* ToolButton(const char* name, const char* icon, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(20, 20);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(icon));
    return button;
}

} // namespace

VideoColorRubberPropertySub::VideoColorRubberPropertySub(QWidget* parent)
    : PropertyContentWidgetBase(PropertyPageId::Video_Base_ColorRubber, parent)
{
    setObjectName("VideoColorRubberPropertySub");
    SetupUI(SetupContentUI(), tr("应用效果"));
    ConnectProcessButton();
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::drawRectBboxChanged, this, &VideoColorRubberPropertySub::setBbox);
}

VideoColorRubberPropertySub::~VideoColorRubberPropertySub()
{
    // A download thread must not outlive the page whose results it reports.
    for (auto& [task, info] : m_tasks) {
        // Only tasks that have reached the download own a thread; the earlier stages have nothing
        // to stop here.
        if (!info.thread)
            continue;
        // The worker lives in its own thread, so the call is queued there and waited for. When it
        // returns the cancelling has run, and quit() cannot overtake it. The thread's event loop
        // must be running for this, or the wait would not end.
        QMetaObject::invokeMethod(info.worker, &U7FileDownloadWorker::cancelDownload, Qt::BlockingQueuedConnection);
        info.thread->quit();
        info.thread->wait();
        // A download cancelled on its way leaves nothing; one that had just come whole goes, as no clip got it.
        if (!info.outputPath.isEmpty())
            QFile::remove(info.outputPath);
    }
}

QWidget* VideoColorRubberPropertySub::SetupContentUI()
{
    auto* content = new QWidget;
    content->setObjectName("VideoColorRubberProperty");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* progress = new QWidget(content);
    progress->setObjectName("widget_progress");
    column->addWidget(progress);

    auto* modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(12, 0, 12, 0);
    m_customMode = new QCheckBox(tr("自定义抠像"), content);
    m_customMode->setObjectName("checkBox");
    m_customMode->setCursor(Qt::PointingHandCursor);
    modeRow->addWidget(m_customMode);
    modeRow->addStretch();
    m_reset = ToolButton("pushButton_reset", ":/icon/resources/icon/Reset.png", content);
    m_reset->setToolTip(tr("重置"));
    modeRow->addWidget(m_reset);
    column->addLayout(modeRow);

    auto* tools = new QWidget(content);
    tools->setObjectName("widget_4");
    tools->setMinimumHeight(100);
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(12, 0, 12, 0);
    toolRow->addWidget(MakeLabel(tr("智能橡皮"), tools));
    m_smartErase = ToolButton("pushButton_smarterase", ":/icon/resources/icon/AI_Rubber.png", tools);
    m_smartErase->setCheckable(true);
    // Matches the unchecked custom mode; onCheckBoxChanged enables the button with it.
    m_smartErase->setEnabled(false);
    toolRow->addWidget(m_smartErase);
    toolRow->addStretch();
    column->addWidget(tools);
    column->addStretch();

    connect(m_customMode, &QCheckBox::stateChanged, this, &VideoColorRubberPropertySub::onCheckBoxChanged);
    connect(m_smartErase, &QPushButton::clicked, this, &VideoColorRubberPropertySub::smartEraseBtnPressed);
    connect(m_reset, &QPushButton::pressed, this, &VideoColorRubberPropertySub::resetBtnClicked);
    return content;
}

void VideoColorRubberPropertySub::ConnectProcessButton()
{
    // The base class may have no process button, hence the test.
    if (U7ProcessPushButton* button = ProcessButton())
        connect(button, &QPushButton::pressed, this, &VideoColorRubberPropertySub::applyBtnClicked);
}

// A clip of another type leaves m_clip null, and the button handlers then return early. Running
// tasks are untouched by binding, because they find their clip by id and not through m_clip.
void VideoColorRubberPropertySub::BindTrackClip(U7TrackClip* clip)
{
    m_clip = dynamic_cast<U7VideoClip*>(clip);
    UncheckSmartEraser();
}

void VideoColorRubberPropertySub::UnbindTrackClip()
{
    m_clip = nullptr;
    UncheckSmartEraser();
}

void VideoColorRubberPropertySub::UpdateClipProperty(U7TrackClip* /*clip*/)
{
    UncheckSmartEraser();
}

// Run at each binding, unbinding and property update, so drawing does not carry over. Since
// m_drawing is cleared on the first call, drawRectModeEnd goes out once per drawing and not on
// every update.
void VideoColorRubberPropertySub::UncheckSmartEraser()
{
    const QSignalBlocker quiet(m_smartErase);
    // The monitor stops drawing boxes with it, or a drag on it would draw one for nobody instead of moving a clip.
    if (std::exchange(m_drawing, false))
        Q_EMIT U7VideoApp::GetU7VideoApp()->drawRectModeEnd();
    m_smartErase->setChecked(false);
}

// Keeps the latest box for the next submission. A frame of 1920 by 1080 is stored as the list
// {1920, 1080}; applyBtnClicked requires four numbers in the box and two here.
void VideoColorRubberPropertySub::setBbox(QList<int> box, const QSize& frameSize)
{
    m_box = std::move(box);
    m_frameSize = {frameSize.width(), frameSize.height()};
}

void VideoColorRubberPropertySub::onCheckBoxChanged(int state)
{
    const bool on = state == Qt::Checked;
    m_smartErase->setEnabled(on);
    SetProcessButtonWidget(on ? tr("开始擦除") : tr("应用效果"));
    // Without the custom mode the button does nothing.
    if (on)
        ConnectProcessButton();
    update();
}

// Puts the clip into its default placement and previews its start before the monitor enters
// drawing mode, so the box is drawn over the picture it is meant for. Both steps run for either
// state of the button; only the signal at the end differs.
void VideoColorRubberPropertySub::smartEraseBtnPressed(bool checked)
{
    if (!m_clip)
        return;
    U7Cutter& cutter = U7Cutter::Instance();
    const QList<U7Time> placed = m_clip->GetClipGlobalStartEnd();
    qDebug() << "startTime:" << placed.value(0).toNormalTime() << "endTime:" << placed.value(1).toNormalTime();
    // The box is drawn over the clip's first frame in its default placement, as the service sees the video.
    const U7PreviewSetting canvas = cutter.GetPreviewSettings();
    PropertyBatchApply::ApplyReset(
        {m_clip}, {U7TrackClip::kPositionId, U7TrackClip::kRotationId, U7TrackClip::kScaleXId, U7TrackClip::kScaleYId},
        [&](U7TrackClip& clip) {
            // The cast to a reference throws std::bad_cast for a clip that is not an image, so it
            // needs a clip with U7ImageInterface.
            return Placement::DefaultTexts(dynamic_cast<U7ImageInterface&>(clip), canvas.width, canvas.height);
        });
    // A clip placed at 4000 is previewed at 4001, one past its starting edge.
    U7Controller::GetU7Controller()->PreviewCutter(U7Time(placed.value(0).toNormalTime() + 1));
    m_drawing = checked;
    if (checked)
        Q_EMIT U7VideoApp::GetU7VideoApp()->drawRectModeStart();
    else
        Q_EMIT U7VideoApp::GetU7VideoApp()->drawRectModeEnd();
}

// Takes a snapshot of the clip and the box into a new task, checks login, file and length, and
// starts the upload. The task is counted and the button disabled before the checks, so every
// refusal after that point goes through Fail, which undoes both.
void VideoColorRubberPropertySub::applyBtnClicked()
{
    if (!m_clip)
        return;
    if (m_box.size() != 4 || m_frameSize.size() != 2) {
        Prompts::Warning(this, tr("提示"), tr("请先在预览界面中框选内容"));
        return;
    }
    ++m_runningTasks;
    Q_EMIT showProgressBar(QString("%1个任务处理...").arg(m_runningTasks), {});
    if (U7ProcessPushButton* button = ProcessButton())
        button->setEnabled(false);
    U7Controller::GetU7Controller()->SwitchToCutter();
    // click() and not setChecked(), because only a click emits clicked and so runs
    // smartEraseBtnPressed, which ends the drawing.
    if (m_smartErase->isChecked())
        m_smartErase->click();

    // Numbers go up and are not given out again by this counter, so a late reply for an ended task
    // finds no entry instead of hitting a newer one.
    const int task = m_nextTask++;
    ClipTaskInfo& info = m_tasks[task];
    // The range is copied now, so trimming the clip during the upload does not change what is
    // submitted.
    const QList<qint64> range = m_clip->GetClipStartEnd();
    info.clipId = m_clip->GetIDString();
    info.sourcePath = m_clip->GetFilepath();
    info.start = range.value(0);
    info.end = range.value(1);
    info.box = m_box;
    info.frameSize = m_frameSize;

    const QPointer<VideoColorRubberPropertySub> self(this);
    // Asking for a login runs a dialog, inside which anything may happen to the page or the clip.
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(this);
    // If the page was destroyed during the dialog, its members must not be touched any more, not
    // even to fail the task.
    if (!self)
        return;
    if (token.isEmpty()) {
        Fail(task, tr("请先登录"));
        return;
    }
    const QFileInfo file(info.sourcePath);
    if (!file.isFile()) {
        Fail(task, tr("上传素材源文件不存在"));
        return;
    }
    if (file.size() > kMaxFileBytes) {
        Fail(task, tr("该素材源文件超过250M，请重新选择"));
        return;
    }
    // Measured on the part the clip uses, not on the whole file; a range of exactly kMaxRangeMs
    // still passes.
    if (info.end - info.start > kMaxRangeMs) {
        Fail(task, tr("该素材时长超过1分钟，请在轨道窗裁剪后提交"));
        return;
    }

    // The upload is named after the task number. Its end is delivered queued, so OnUploaded runs
    // from the page's event loop and not inside the signal.
    auto* upload = new BackgroundUploadTask(QString::number(task));
    upload->setUploadFiles({info.sourcePath});
    connect(
        upload, &BackgroundTask::taskFinished, this,
        [this, task](int code, const QString&, const QVariant& data) { OnUploaded(task, code, data); },
        Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(upload);
}

void VideoColorRubberPropertySub::OnUploaded(int task, int code, const QVariant& data)
{
    if (!m_tasks.contains(task))
        return;
    // The id is the first element of the returned list: [4711] gives 4711. A failed upload, an
    // empty list or a text that is no number gives 0, which the next test turns into a failure.
    const int resourceId = code == 0 ? data.toList().value(0).toInt() : 0;
    if (resourceId <= 0) {
        Fail(task, tr("上传文件失败"));
        return;
    }
    // The first function captures just the id and not the page; its result goes to the second,
    // which checks that the task still exists.
    m_waits.Run([resourceId] { return U7VideoApp::GetU7VideoApp()->Files().CheckResource(resourceId); },
                [this, task, resourceId](const ResourceCheckInfo& check) {
                    if (!m_tasks.contains(task))
                        return;
                    if (!check.reply.Accepted()) {
                        Fail(task, tr("上传文件失败"));
                        return;
                    }
                    Submit(task, resourceId);
                });
}

// The task must be in m_tasks, since at() throws otherwise; the caller has just checked it.
void VideoColorRubberPropertySub::Submit(int task, int resourceId)
{
    const ClipTaskInfo& info = m_tasks.at(task);
    if (!ClipOf(info)) {
        // Removed while its file was on the way: there is nothing to erase for.
        --m_runningTasks;
        Q_EMIT hideProgressBar(1);
        EndTask(task);
        SubmissionEnded();
        return;
    }
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty()) {
        Fail(task, tr("请先登录"));
        return;
    }
    // The request gets copies of the task's values, because the entry may be erased before the
    // request is through.
    m_waits.Run(
        [token, input = QString::number(resourceId), start = info.start, end = info.end, box = info.box,
         frame = info.frameSize, mode = m_eraseMode] {
            return U7VideoApp::GetU7VideoApp()->MediaProcessing().SubmitErase(token, input, input, start, end, box,
                                                                              frame, mode);
        },
        [this, task](const MediaProcessJobInfo& reply) {
            if (m_tasks.contains(task))
                OnSubmitted(task, reply);
        });
}

// Takes over the job id and begins polling. From here jobId is not 0, which tells Fail that the
// submission is over and the process button already released.
void VideoColorRubberPropertySub::OnSubmitted(int task, const MediaProcessJobInfo& reply)
{
    ClipTaskInfo& info = m_tasks.at(task);
    const int jobId = reply.job.id;
    if (!reply.reply.Accepted() || jobId <= 0) {
        const QString& reason = reply.reply.msg;
        Fail(task, reason.isEmpty() ? tr("提交擦除任务失败") : tr("提交擦除任务失败,原因: %1").arg(reason));
        return;
    }
    info.jobId = jobId;
    // Remembered for resetBtnClicked: a range from 2000 to 7000 is kept as start 2000 and duration
    // 5000.
    if (U7VideoClip* clip = ClipOf(info)) {
        clip->eraseSourcePath = info.sourcePath;
        clip->eraseSourceStart = info.start;
        clip->eraseSourceDuration = info.end - info.start;
    }
    info.poll = std::make_shared<CloudJob<QString>>(this);
    info.poll->Start(
        {.poll = CloudJob<QString>::Poll{.ask =
                                             [this, task](const QString&, const CloudJob<QString>::Turn& turn) {
                                                 onEraseTaskQuery(task, turn);
                                             },
                                         .period = CloudJobTimes::Get(CloudJobTimes::ErasePoll),
                                         .unreadLimit = kMaxUnreadPolls},
         .id = QString::number(jobId),
         .givenUp = tr("擦除任务失败"),
         .name = "video erase"},
        [this, task](const CloudJob<QString>::End& end) {
            // Done leads to the download, Failed to a message; an end of another kind is passed
            // over without either.
            if (end.IsDone())
                OnErased(task, end.result);
            else if (end.kind == CloudJob<QString>::End::Failed)
                Fail(task, end.words);
        });
    SubmissionEnded();
}

// Counterpart of the start in applyBtnClicked. It is reached when the job is accepted, when the
// clip has gone, and when a step before the job id fails, so the button is blocked during the
// submission but not during the polling.
void VideoColorRubberPropertySub::SubmissionEnded()
{
    if (U7ProcessPushButton* button = ProcessButton())
        button->setEnabled(true);
    Q_EMIT U7VideoApp::GetU7VideoApp()->drawRectModeEnd();
}

void VideoColorRubberPropertySub::onEraseTaskQuery(int task, const CloudJob<QString>::Turn& turn)
{
    const auto found = m_tasks.find(task);
    if (found == m_tasks.end())
        return;
    // Read anew for each query, as the user may log out while a job runs; that fails the job
    // instead of asking without a login.
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty())
        return turn.Fail(tr("请先登录"), "the login has ended");
    m_waits.Run([jobId = found->second.jobId,
                 token] { return U7VideoApp::GetU7VideoApp()->MediaProcessing().Info(jobId, token); },
                [this, task, turn](const MediaProcessJobInfo& reply) {
                    // A reply is dropped if its task has ended or its turn is no longer the
                    // current one.
                    if (m_tasks.contains(task) && turn.Current())
                        OnJobState(turn, reply);
                });
}

// Turns one reply into one outcome of the turn. The order matters: the status is read only once
// the service has answered and accepted the query.
void VideoColorRubberPropertySub::OnJobState(const CloudJob<QString>::Turn& turn, const MediaProcessJobInfo& reply)
{
    // Asked again at the next period, but not for ever.
    if (!reply.reply.answered)
        return turn.Unreadable();
    if (!reply.reply.Accepted())
        return turn.Fail(tr("擦除任务失败,原因: %1").arg(reply.reply.msg), "the service refused: " + reply.reply.msg);
    const QString& status = reply.job.processStatus;
    // The service spells its statuses in more than one way.
    if (status.compare(u"Error", Qt::CaseInsensitive) == 0)
        return turn.Fail(tr("擦除任务失败"), "the job failed");
    // "complete" and "COMPLETE" both count as finished. A status that is neither this nor "Error"
    // counts as still running, so an unfamiliar one keeps the polling going.
    if (status.compare(u"Complete", Qt::CaseInsensitive) != 0)
        return turn.StillRunning();
    turn.Done(reply.job.videoErase.outputUrl);
}

void VideoColorRubberPropertySub::OnErased(int task, const QString& url)
{
    if (!m_tasks.contains(task))
        return;
    // The task stops counting here, before its download. With two tasks running the first leaves 1
    // and the bar stays; the second leaves 0 and hides it.
    if (--m_runningTasks == 0)
        Q_EMIT hideProgressBar(0);
    qDebug() << "videoErase" << U7FileUtility::ShownFile(url);
    StartDownload(task, url);
}

void VideoColorRubberPropertySub::StartDownload(int task, const QString& url)
{
    // Storing outputPath at once also reserves the name, because FreeOutputPath checks the paths
    // of the other tasks before any file exists.
    ClipTaskInfo& info = m_tasks.at(task);
    // The film is written where it is to stay, under a name of its own until it is whole, as every download is.
    info.outputPath = FreeOutputPath(info.sourcePath);
    info.thread = new QThread(this);
    // Made without a parent, since Qt does not move an object that has one to another thread. Its
    // deletion hangs on the thread's finished signal instead.
    info.worker = new U7FileDownloadWorker;
    info.worker->moveToThread(info.thread);
    connect(info.thread, &QThread::finished, info.worker, &QObject::deleteLater);
    // The worker is the context object, so the download starts in its thread and not in the GUI's.
    connect(info.thread, &QThread::started, info.worker, [worker = info.worker, url, path = info.outputPath] {
        worker->startDownload(url, path, DownloadKind::ResultVideo);
    });
    // Only marks the task; OnDownloaded picks the message by this mark and ends the task.
    connect(info.worker, &U7FileDownloadWorker::downloadTimeout, this, [this, task] {
        if (const auto found = m_tasks.find(task); found != m_tasks.end())
            found->second.timedOut = true;
    });
    connect(info.worker, &U7FileDownloadWorker::downloadFinished, this,
            [this, task](bool ok, const QString&, const QString& message) { OnDownloaded(task, ok, message); });
    info.thread->start();
}

// Ends the task on every path: with a message, without one if the clip has gone, or with the
// result in the clip. Fail is not used here, because OnErased has already taken the task off
// m_runningTasks and the count would drop twice.
void VideoColorRubberPropertySub::OnDownloaded(int task, bool ok, const QString& message)
{
    const auto found = m_tasks.find(task);
    if (found == m_tasks.end())
        return;
    ClipTaskInfo& info = found->second;
    // A failed download has left nothing under its name.
    const QString output = std::exchange(info.outputPath, {});
    if (!ok) {
        // Any other failure says why in the download's own words: a film past its bound, a disk short of room.
        const QString text = info.timedOut               ? tr("下载文件超时，请检查网络")
                             : message.contains(u"取消") ? tr("文件下载被取消")
                             : message.isEmpty()         ? tr("下载失败")
                                                         : message;
        Prompts::Warning(this, tr("提示"), text);
        EndTask(task);
        return;
    }
    // Looked up again, since the clip may have been removed during the download; the file then
    // belongs to nobody and is deleted.
    U7VideoClip* clip = ClipOf(info);
    if (!clip) {
        qDebug() << "Clip for id" << info.jobId << "not found or is null.";
        QFile::remove(output);
        EndTask(task);
        return;
    }
    const QString previous = clip->GetFilepath();
    qDebug() << "Download finished" << info.jobId << "_clip ptr record" << previous;
    if (!SetFile(*clip, output, 0, 0)) {
        // The clip keeps the file it had; a result it cannot play stays out of the draft.
        QFile::remove(output);
        Prompts::Warning(this, tr("提示"), tr("无法打开擦除后的视频"));
        EndTask(task);
        return;
    }
    // Recorded only after the swap has succeeded, so it does not name a file that was just
    // removed.
    clip->eraseResultPath = output;
    U7Cutter& cutter = U7Cutter::Instance();
    cutter.onClipPropertyChanged(clip);
    cutter.RefreshScene();
    cutter.Preview(cutter.GetCurTime());
    EndTask(task);
}

// For tasks that m_runningTasks still counts, so not after OnErased. Unknown tasks are ignored,
// which keeps a second failure from lowering the count again.
void VideoColorRubberPropertySub::Fail(int task, const QString& message)
{
    const auto found = m_tasks.find(task);
    if (found == m_tasks.end())
        return;
    // Read before EndTask, which erases the entry that found points to.
    const bool submitting = found->second.jobId == 0;
    --m_runningTasks;
    Q_EMIT hideProgressBar(1);
    EndTask(task);
    if (submitting)
        SubmissionEnded();
    // Shown last, when the count, the entry and the button are already settled.
    Prompts::Warning(this, tr("提示"), message);
}

// Takes the entry out of the map first and then stops its thread, if it has one. An ended or
// unknown task is left alone.
void VideoColorRubberPropertySub::EndTask(int task)
{
    const auto found = m_tasks.find(task);
    if (found == m_tasks.end())
        return;
    ClipTaskInfo info = std::move(found->second);
    m_tasks.erase(found);
    if (info.thread) {
        // The worker has reported and is idle: its thread ends at once, and deletes it on the way.
        info.thread->quit();
        // A QThread must not be deleted while it runs, so the wait comes before the delete.
        info.thread->wait();
        delete info.thread;
    }
}

// Null if the clip has been removed or is not a video; callers ask each time instead of keeping
// the pointer across a wait.
U7VideoClip* VideoColorRubberPropertySub::ClipOf(const ClipTaskInfo& info)
{
    return dynamic_cast<U7VideoClip*>(U7Cutter::Instance().FindClipInTree(info.clipId));
}

// Uses the project's folder, or a temporary one if there is none. The base is cut at the first
// dot: "trip.v2.mov" gives "trip_erased.mp4", and if that is taken, "trip_erased_2.mp4", then 3
// and so on.
QString VideoColorRubberPropertySub::FreeOutputPath(const QString& sourcePath) const
{
    QString folder = U7DraftResourceMgr::GetInstance().GetProjectPath();
    if (folder.isEmpty())
        folder = U7TempFileManager::GetInstance().GetTempDir("erased");
    const QString base = QFileInfo(sourcePath).fileName().section('.', 0, 0);
    const QDir draft(folder);
    // Nor the name of a result still on its way, which its download would replace.
    const auto taken = [this](const QString& path) {
        return QFileInfo::exists(path) ||
               std::ranges::any_of(m_tasks, [&path](const auto& each) { return each.second.outputPath == path; });
    };
    QString path = draft.filePath(base + "_erased.mp4");
    for (int number = 2; taken(path); ++number)
        path = draft.filePath(QString("%1_erased_%2.mp4").arg(base).arg(number));
    return path;
}

void VideoColorRubberPropertySub::resetBtnClicked()
{
    // Nothing to do if no job was ever recorded for the clip or it already plays the source. The
    // latter also covers a job that was accepted but has not replaced the file, and a second press
    // of the button.
    if (!m_clip || m_clip->eraseSourcePath.isEmpty() || m_clip->eraseSourcePath == m_clip->GetFilepath())
        return;
    if (!SetFile(*m_clip, m_clip->eraseSourcePath, m_clip->eraseSourceStart, m_clip->eraseSourceDuration)) {
        Prompts::Warning(this, tr("提示"), tr("无法打开擦除前的视频"));
        return;
    }
    U7Cutter& cutter = U7Cutter::Instance();
    // The same three steps as after a download: report the change, refresh the scene, then draw
    // the current time again with the new file.
    cutter.onClipPropertyChanged(m_clip);
    cutter.RefreshScene();
    cutter.Preview(cutter.GetCurTime());
}
