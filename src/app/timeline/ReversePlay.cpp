#include "timeline/ReversePlay.h"

#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clips/U7VideoClip.h"
#include "convert/U7ReverseMediaGenerator.h"
#include "editing/commands/U7ReversePlayCommand.h"
#include "foundation/DraftWorkHold.h"
#include "foundation/UserInputHold.h"
#include "kit/Prompts.h"
#include "kit/Translations.h"
#include "kit/U7UIUtility.h"
#include "session/U7ProjectManager.h"
#include "shell/controls/ProgressDialog.h"
#include "timeline/TimelineCalls.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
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

/// The clips whose reversal waits for their cloud media, each with one wait at most, and the object those waits answer
/// on. While a clip waits, the user's input is held, as for any edit that waits for what it needs, so that no other
/// edit starts before the reversal; each wait's hold ends with it, or when the draft closes. The object goes when the
/// draft closes, so a wait that ends later reverses nothing in the draft open then, even one that holds a clip of that
/// id. Lives with the drafts' manager; GUI thread.
class MediaWaits : public QObject {
public:
    static MediaWaits& Instance()
    {
        static QPointer<MediaWaits> waits;
        if (!waits)
            waits = new MediaWaits(U7ProjectManager::Instance());
        return *waits;
    }

    bool Waits(const QString& clip) const { return m_clips.contains(clip); }
    /// What the clip's wait is to answer on.
    QObject* Begin(const QString& clip)
    {
        m_clips.try_emplace(clip, std::make_unique<UserInputHold>());
        if (!m_draft)
            m_draft = new QObject(this);
        return m_draft;
    }
    /// True when the clip was still waiting, which it no longer is.
    bool End(const QString& clip) { return m_clips.erase(clip) > 0; }

private:
    explicit MediaWaits(U7ProjectManager& drafts) : QObject(&drafts)
    {
        connect(&drafts, &U7ProjectManager::projectAboutToClose, this, [this] {
            delete m_draft;
            m_clips.clear();
        });
    }

    QPointer<QObject> m_draft;
    std::map<QString, std::unique_ptr<UserInputHold>> m_clips;
};

} // namespace

void RequestToggleVideoClipReverse(U7VideoClip* clip)
{
    if (!clip)
        return;
    MediaWaits& waits = MediaWaits::Instance();
    const QString id = clip->GetIDString();
    // A press while the clip's cloud media are on their way changes nothing: its reversal is on its way too.
    if (waits.Waits(id))
        return;
    if (const QString draft = Cutter().GetProjectPath(); !draft.isEmpty())
        U7DraftResourceMgr::GetInstance().SetProjectPath(draft);
    Cutter().StopIfPlaying();
    if (clip->IsReversePlay()) {
        Switch(clip, false, clip->GetReverseMediaPath());
        return;
    }
    // Cloud media may still be on their way; the window goes on meanwhile, but the user's input waits. What does not
    // come from the user may still change the draft (a script, the draft's close), so the clip is found again. Media
    // that come while the draft is being exported wait for its end.
    QObject* const draft = waits.Begin(id);
    CloudMediaManager::GetInstance().FetchLocalFile(&clip->GetMaterial(), draft, [id, draft](const QString& source) {
        DraftWorkHold::WhenFree(draft, [id, source] {
            if (!MediaWaits::Instance().End(id))
                return;
            auto* found = dynamic_cast<U7VideoClip*>(Cutter().FindClipInTree(id));
            if (found && !found->IsReversePlay())
                Reverse(found, source);
        });
    });
}
