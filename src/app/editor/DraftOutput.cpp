#include "editor/DraftOutput.h"

#include "editor/EditorServices.h"
#include "editor/dialogs/ExportPropertyDialog.h"
#include "editor/dialogs/ExportSuccessDialog.h"
#include "foundation/DraftWorkHold.h"
#include "foundation/U7FileUtility.h"
#include "foundation/WorkQueue.h"
#include "kit/Prompts.h"
#include "kit/Translations.h"
#include "playback/U7Muxer.h"
#include "playback/U7PlayThread.h"
#include "session/U7ProjectManager.h"
#include "session/U7TemplateScene.h"
#include "shell/controls/ProgressDialog.h"
#include "text/U7TextGroupManager.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>

using namespace editor;

namespace {

enum class Outcome { Completed, Cancelled, Failed };

/// Runs a job behind a progress box. `setUp`, when given, runs on the GUI thread once the box's loop has begun.
/// `step` then runs on a worker, one step after another: it is told whether to cancel, and answers the progress or a
/// negative number. The progress and the end come to the box queued, so that the window paints and the Cancel button
/// is read while a step runs. A cancel calls `interrupt`, when given, on the GUI thread, to hurry the step under way to
/// its end, and ends what the worker waits for (a download, a call to the service) at once; the box stays, its button
/// greyed, until the worker has taken the cancelling step. A step that fails once its waits were ended so counts as
/// cancelled. The worker is joined before this returns.
/// What the worker reads of the draft the GUI thread cannot change meanwhile: the box is application modal, so the
/// user makes no edit under it, and the edits that arrive by themselves in the box's loop (a download's end, a task's
/// queued call) wait for the worker's end; the export also takes preview, playback and the autosave off the draft.
Outcome RunSteps(QWidget* parent, const QString& text, const std::function<void()>& setUp,
                 const std::function<int(bool cancel)>& step, const std::function<void()>& interrupt = {})
{
    const DraftWorkHold held;
    ProgressDialog progress(text, parent);
    // A floating panel is a window of its own, and must not edit the draft meanwhile either.
    progress.setWindowModality(Qt::ApplicationModal);
    progress.SetStaysUntilEnded(true);
    progress.SetProgress(0);
    std::atomic<bool> stop = false;
    // Written by the worker only, and read once it is joined. A job that never began counts as cancelled.
    Outcome outcome = Outcome::Cancelled;
    const auto work = [&] {
        const auto end = qScopeGuard([&progress] {
            QMetaObject::invokeMethod(
                &progress, [&progress] { progress.done(QDialog::Accepted); }, Qt::QueuedConnection);
        });
        int percent = 0;
        while (!stop && percent >= 0 && percent < 100) {
            percent = step(false);
            QMetaObject::invokeMethod(
                &progress, [&progress, percent] { progress.SetProgress(std::clamp(percent, 0, 100)); },
                Qt::QueuedConnection);
        }
        // A job that ended before the cancel was seen stands as it ended, unless the cancel cut its waits short.
        if (percent >= 0 && percent < 100) {
            step(true);
            outcome = Outcome::Cancelled;
        } else if (percent < 0) {
            outcome = WorkQueue::RunningWaitsAborted() ? Outcome::Cancelled : Outcome::Failed;
        } else {
            outcome = Outcome::Completed;
        }
    };
    // Last, so that its end joins the worker before what the worker uses goes.
    WorkQueue worker(1);
    QObject::connect(&progress, &ProgressDialog::Canceled, &progress, [&stop, &interrupt, &worker] {
        stop = true;
        if (interrupt)
            interrupt();
        worker.AbortRunningWaits();
    });
    // The first event of the box's loop, by when the box shows.
    QTimer::singleShot(0, &progress, [&] {
        if (setUp)
            setUp();
        worker.Run(work);
    });
    progress.exec();
    // The box may have been closed under the worker, which then ends with the cancelling step, without waiting for
    // anything more.
    stop = true;
    worker.AbortRunningWaits();
    worker.WaitForIdle();
    return outcome;
}

/// Empty when the user cancels. The chosen settings become the draft's.
QString AskExportFile(QWidget* parent, U7Image& cover)
{
    ReportUse("ExportPropertyDialog@Show");
    ExportPropertyDialog dialog(parent);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.SetCoverImage(cover);
    dialog.SetExportSetting(Cutter().GetExportSetting());
    LogEvent("export_dialog_open");
    dialog.exec();
    cover = dialog.GetCoverImage();
    if (!dialog.GetExportFile().isEmpty())
        Cutter().SetExportSetting(dialog.GetExportSetting());
    return dialog.GetExportFile();
}

/// The canvas is not drawn while the export runs, so it would go on showing what the closed dialogs left on it. Called
/// once the box's loop has run, by when the closed dialogs are gone from the screen.
void RedrawCanvas()
{
    Controller().RePreview();
    if (U7PlayThread* thread = Cutter().GetPlayThread())
        thread->WaitForRequests();
}

/// `reason` says why a failed export failed where the muxer knows: a media file it could not read, or faces it could
/// not cover. `shortfalls` are what the film lacks of what its draft asks for, a line a clip.
Outcome WriteVideo(QWidget* parent, const QString& file, const U7Image& cover, QString& reason, QStringList& shortfalls)
{
    bool suspended = false;
    const auto resume = qScopeGuard([&suspended] {
        if (!suspended)
            return;
        Cutter().ResumeUserPreviewAndPlayback();
        Controller().RePreview();
    });
    std::optional<U7Muxer> muxer;
    // Taken under the box: makes the canvas whole and takes preview and playback off the draft (the muxer waits until
    // the play thread is off it). The steps that follow are the muxer's, on the worker.
    const auto setUp = [&] {
        RedrawCanvas();
        Cutter().SuspendUserPreviewAndPlayback();
        suspended = true;
        LogEvent("export_progress_start");
        muxer.emplace(Cutter(), file, Cutter().GetExportSetting(), cover);
    };
    const auto step = [&muxer](bool cancel) { return muxer->StepMux(cancel); };
    // A step of frames at a large size takes a while; a cancel ends it after the frame that it draws.
    const auto interrupt = [&muxer] {
        if (muxer)
            muxer->RequestStop();
    };
    const Outcome outcome = RunSteps(parent, Tr("导出中...请耐心等待"), setUp, step, interrupt);
    if (muxer)
        shortfalls = muxer->Shortfalls();
    if (muxer && !muxer->UncoveredFaces().isEmpty())
        reason = muxer->UncoveredFaces();
    else if (muxer && muxer->UnreadMediaOnItsWay())
        reason = Tr("“%1”仍在下载，请在下载完成后再导出").arg(U7FileUtility::ShownFile(muxer->UnreadMedia()));
    else if (muxer && !muxer->UnreadMedia().isEmpty())
        reason = Tr("无法读取“%1”，文件可能已损坏或不完整").arg(U7FileUtility::ShownFile(muxer->UnreadMedia()));
    return outcome;
}

/// Why the export into `file` failed: what the muxer said, the film's folder gone, or a film that could not be written.
QString ExportFailure(const QString& file, const QString& reason)
{
    if (!reason.isEmpty())
        return reason;
    // A folder renamed or moved away during the export has taken the film's place with it.
    if (!QFileInfo(file).absoluteDir().exists())
        return Tr("导出期间文件夹“%1”被移走或改名，影片未保存").arg(QFileInfo(file).absolutePath());
    return DraftOutput::WriteFailure(file);
}

/// Why the template save into `file` failed: a cloud medium that could not be fetched for it, or a file that could not
/// be written.
QString TemplateFailure(const U7TemplateScene& scene, const QString& file)
{
    const U7TemplateUtil::UnfetchedMedium& unfetched = scene.Unfetched();
    if (unfetched.address.isEmpty())
        return DraftOutput::WriteFailure(file);
    return Tr("无法取得“%1”，模板未保存\n%2").arg(U7FileUtility::ShownFile(unfetched.address), unfetched.reason);
}

} // namespace

void DraftOutput::ExportVideo(QWidget* parent, U7Image& cover)
{
    LogEvent("export_btn_click");
    Controller().SwitchToCutter();
    if (Cutter().GetTimeLength() == U7Time()) {
        LogEvent("export_btn_click_empty");
        return Prompts::Information(parent, Tr("Empty draft"), Tr("No content to export, please add content at first"));
    }
    Cutter().StopIfPlaying();
    const QString file = AskExportFile(parent, cover);
    if (file.isEmpty())
        return;

    QString reason;
    QStringList shortfalls;
    switch (WriteVideo(parent, file, cover, reason, shortfalls)) {
    case Outcome::Cancelled: return LogEvent("export_progress_cancelled");
    case Outcome::Failed:
        LogEvent("export_progress_failed");
        return Prompts::Critical(parent, Tr("导出失败"), ExportFailure(file, reason));
    case Outcome::Completed:
        // The film is whole but for a look that could not be made, such as a retouch whose models are missing.
        if (!shortfalls.isEmpty())
            Prompts::Warning(parent, Tr("导出提示"), shortfalls.join(u'\n'));
        LogEvent("export_success_dialog_open");
        auto* notice = new ExportSuccessDialog(parent, file);
        notice->setWindowModality(Qt::WindowModal);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->show();
    }
}

void DraftOutput::SaveTemplate(QWidget* parent)
{
    if (Cutter().GetTimeLength() == U7Time())
        return Prompts::Information(parent, Tr("Empty draft"), Tr("No content to save, please add content at first"));
    if (Cutter().HasChildContainer())
        return Prompts::Information(parent, Tr("Fail to save"), Tr("The draft can not contain template"));
    U7TextGroupManager* groups = U7TextGroupManager::GetInstance();
    if (groups->HasGroup() &&
        !Prompts::Question(parent, Tr("存在字幕文本组"), Tr("不能导出带有字幕文本组的模板，是否将文本组解散然后导出？"),
                           Tr("是"), Tr("否")))
        return;
    const QString file = Prompts::SaveFile(parent, Tr("Save as template file"), {}, Tr("Template File(*.tpl)"));
    if (file.isEmpty())
        return;
    // Only now, as there is no way back from it.
    groups->DisassembleGroups();

    // Not every desktop's file dialog adds the suffix. A name that the user was not asked about replaces nothing.
    const bool addSuffix = QFileInfo(file).suffix().isEmpty() && !QFileInfo::exists(file + ".tpl");
    const QString target = addSuffix ? file + ".tpl" : file;
    U7TemplateScene scene(target);
    // The autosave would read the draft and draw its thumbnail on the GUI thread beside the worker.
    U7ProjectManager::Instance().HoldAutoSave(true);
    const auto release = qScopeGuard([] { U7ProjectManager::Instance().HoldAutoSave(false); });
    const auto step = [&scene](bool cancel) { return scene.StepSaveTemplate(cancel); };
    if (RunSteps(parent, Tr("Saving... Please wait a moment"), {}, step) == Outcome::Failed)
        Prompts::Critical(parent, Tr("Fail to save"), TemplateFailure(scene, target));
}

QString DraftOutput::WriteFailure(const QString& path)
{
    return Tr("无法写入“%1”，请检查文件夹是否可写、磁盘空间是否充足").arg(path);
}

QString DraftOutput::SaveFailure(const QString& folder)
{
    return Cutter().FitsADraft() ? WriteFailure(folder)
                                 : Tr("草稿超出最长 %1 小时，无法保存，请缩短后再保存").arg(kLongestDraftHours);
}
