#include "timeline/ReversePlay.h"

#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clips/U7VideoClip.h"
#include "convert/U7ReverseMediaGenerator.h"
#include "editing/commands/U7ReversePlayCommand.h"
#include "kit/Prompts.h"
#include "kit/Translations.h"
#include "kit/U7UIUtility.h"
#include "shell/controls/ProgressDialog.h"
#include "timeline/TimelineCalls.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>

#include <thread>

using namespace timeline;

namespace {

using Generator = U7ReverseMediaGenerator;

ReversePlayUiResult Fail(const QString& reason)
{
    Prompts::Warning(U7UIUtility::GetMainWindow(), Tr("倒放"), reason);
    return ReversePlayUiResult::Failed;
}

ReversePlayUiResult Switch(U7VideoClip* clip, bool reverse, const QString& copy)
{
    if (!clip || !Run(new U7ReversePlayCommand(&Cutter(), clip, reverse, copy)))
        return ReversePlayUiResult::Failed;
    Prompt(reverse ? Tr("倒放已完成") : Tr("倒放已取消"));
    return reverse ? ReversePlayUiResult::ReverseApplied : ReversePlayUiResult::ReverseRemoved;
}

Generator::Result MakeReversedCopy(const U7VideoClip& clip, const QString& source)
{
    const std::int64_t start = clip.GetMaterialStartPos();
    const std::int64_t duration = clip.GetRawDuration();
    const bool withAudio = clip.HasAudio() && !clip.AudioSplitted();
    const QString output = Generator::DefaultOutputPath(source, start, duration, withAudio);
    if (Generator::IsValidOutput(output))
        return {true, false, output, {}};

    ProgressDialog dialog(Tr("正在生成倒放视频..."), U7UIUtility::GetMainWindow());
    dialog.setWindowModality(Qt::WindowModal);
    std::atomic<bool> cancel = false;
    Generator::Result result;
    std::thread worker([&] {
        result = Generator::Generate(source, start, duration, withAudio, output, &cancel, [&dialog](int percent) {
            QMetaObject::invokeMethod(&dialog, [&dialog, percent] { dialog.SetProgress(percent); });
        });
        QMetaObject::invokeMethod(&dialog, &QDialog::accept);
    });
    cancel = dialog.exec() != QDialog::Accepted || dialog.IsCancelled();
    worker.join();
    result.cancelled |= cancel;
    return result;
}

/// Makes the reversed copy from the clip's local media, and switches the clip to it.
ReversePlayUiResult Reverse(U7VideoClip* clip, const QString& source)
{
    if (!QFileInfo::exists(source))
        return Fail(Tr("无法获取本地视频文件，倒放失败。"));
    const QString id = clip->GetIDString();
    const Generator::Result copy = MakeReversedCopy(*clip, source);
    if (copy.cancelled)
        return ReversePlayUiResult::Cancelled;
    if (!copy.success)
        return Fail(copy.error.isEmpty() ? Tr("生成倒放视频失败") : copy.error);
    return Switch(dynamic_cast<U7VideoClip*>(Cutter().FindClipInTree(id)), true, copy.outputPath);
}

} // namespace

void RequestToggleVideoClipReverse(U7VideoClip* clip)
{
    if (!clip)
        return;
    if (const QString draft = Cutter().GetProjectPath(); !draft.isEmpty())
        U7DraftResourceMgr::GetInstance().SetProjectPath(draft);
    Cutter().StopIfPlaying();
    if (clip->IsReversePlay()) {
        Switch(clip, false, clip->GetReverseMediaPath());
        return;
    }
    // Cloud media may still be on its way; the window goes on meanwhile, and the clip may go.
    CloudMediaManager::GetInstance().FetchLocalFile(
        &clip->GetMaterial(), qApp, [id = clip->GetIDString()](const QString& source) {
            if (auto* found = dynamic_cast<U7VideoClip*>(Cutter().FindClipInTree(id)))
                Reverse(found, source);
        });
}
