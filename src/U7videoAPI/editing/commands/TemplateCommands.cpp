// The commands for video templates and subtitles.

#include "clips/U7TemplateClip.h"
#include "editing/ClipSnapshot.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7ImportTemplateCommand.h"
#include "editing/commands/U7SubtitleToTextClipCommand.h"
#include "editing/commands/U7TemplateModifyMatStartPosCommand.h"
#include "editing/commands/U7TemplateReplaceResourceCommand.h"
#include "foundation/SrtSubtitle.h"
#include "foundation/U7FileUtility.h"

namespace {

// Meant for results other than kReplaced; a code without a text of its own gets the general
// message.
QString RefusalText(int result)
{
    switch (result) {
    case U7TemplateClip::kWrongMediaType: return QObject::tr("替换的媒体类型必须是视频或图片");
    case U7TemplateClip::kMediaTooShort: return QObject::tr("替换的媒体长度小于替换剪辑的长度");
    default: return QObject::tr("替换媒体失败");
    }
}

} // namespace

U7ImportTemplateCommand::U7ImportTemplateCommand(U7Cutter* cutter, const QString& path,
                                                 std::optional<U7NetWorkResourceUtil::LookupAnswers> cloudMedia)
    : TimelineCommand(cutter), m_path(path), m_cloudMedia(std::move(cloudMedia))
{
}

bool U7ImportTemplateCommand::Apply(TimelineEditor& editor)
{
    // Lives until the function returns, so the answers are at hand while DoAddClip builds the
    // template's clips. They stay stored in the command for a redo.
    std::optional<U7NetWorkResourceUtil::LookupBatch> askedAhead;
    if (m_cloudMedia)
        askedAhead.emplace(*m_cloudMedia);
    // Built anew at each run from the stored path, which also decides whether the material counts
    // as local or as a network resource.
    const U7Material material(ResourceType::Template, m_path, U7FileUtility::GetFileNameFromUrl(m_path),
                              U7FileUtility::IsLocalPath(m_path) ? ResourceSubType::Local : ResourceSubType::Network);
    // The template gets a new track, with -1 as its index, and starts at the default time.
    return editor.DoAddClip(material, -1, true, {});
}

U7TemplateModifyMatStartPosCommand::U7TemplateModifyMatStartPosCommand(U7Cutter* cutter, U7TrackClip* clip,
                                                                       const U7Time& newStart)
    : TimelineCommand(cutter), m_clip(*cutter, clip), m_newStart(newStart)
{
}

// Shifts which part of the material the clip plays and leaves its length alone. With a material of
// 10000 and a raw duration of 4000, a start of 6000 is accepted, as it ends exactly at 10000, and
// 6001 is refused. A maximum duration of 0 means that there is no upper limit to check.
bool U7TemplateModifyMatStartPosCommand::Apply(TimelineEditor& editor)
{
    U7TrackClip* clip = m_clip.Get();
    const std::int64_t newStart = m_newStart.toNormalTime();
    // What the clip plays must lie within its material: a range past the end would leave a later cut a piece of
    // negative length.
    if (!clip || newStart < 0 ||
        (clip->GetMaxDuration() > 0 && newStart + clip->GetRawDuration() > clip->GetMaxDuration()))
        return false;
    // Noted before the two setters below, because the captures must hold the old start and the old
    // reference pair.
    editor.OnRewind(clip, [start = clip->GetMaterialStartPos(), refStart = clip->GetRefStartPos(),
                           refMaterial = clip->GetRefMaterialPos()](U7TrackClip& current) {
        current.SetMaterialStartPos(start);
        current.SetTrackRefPos(refStart, refMaterial);
    });
    // A video maps its time from the reference pair, not from the material start.
    clip->SetMaterialStartPos(newStart);
    // Pairs reference position 0 with the new start. Both setters have to agree, or a video would
    // go on playing from its old place.
    clip->SetTrackRefPos(0, newStart);
    return true;
}

void U7TemplateModifyMatStartPosCommand::Announce()
{
    m_cutter.Repreview();
}

U7TemplateReplaceResourceCommand::U7TemplateReplaceResourceCommand(U7Cutter* cutter, U7TemplateClip* clip,
                                                                   int slotTrack, int slotClip, const QString& newPath)
    : TimelineCommand(cutter), m_clip(*cutter, clip), m_slotTrack(slotTrack), m_slotClip(slotClip), m_newPath(newPath)
{
}

bool U7TemplateReplaceResourceCommand::Apply(TimelineEditor& editor)
{
    auto* clip = m_clip.As<U7TemplateClip>();
    if (!clip)
        return false;
    // Taken before anything touches the clip, since undo returns to this state.
    const ClipSnapshot before(*clip);
    // Done ahead of the replacement, so that no sub-scene made from the old media is held on to.
    editor.ForgetSubScene(*clip);
    const int result = clip->Replace(m_slotTrack, m_slotClip, m_newPath, GetMediaType(m_newPath));
    // The user is told why, and the command fails before an undo step is noted.
    if (result != U7TemplateClip::kReplaced) {
        Q_EMIT m_cutter.timelinePrompt(RefusalText(result));
        return false;
    }
    // The snapshot is captured by value, because it has to last as long as the journal. The editor
    // is captured by reference and must outlive it.
    editor.OnRewind(clip, [&editor, before](U7TrackClip& current) { editor.RestoreState(current, before); });
    return true;
}

void U7TemplateReplaceResourceCommand::Announce()
{
    m_cutter.Repreview();
}

// The track and clip index are resolved once, here; afterwards the command follows the clip and
// not the place it had.
U7SubtitleToTextClipCommand::U7SubtitleToTextClipCommand(U7Cutter* cutter, const QString& srtText, int trackIndex,
                                                         int clipIndex)
    : TimelineCommand(cutter), m_clip(*cutter, cutter->GetClip(trackIndex, clipIndex)), m_srtText(srtText)
{
}

bool U7SubtitleToTextClipCommand::Apply(TimelineEditor& editor)
{
    const U7TrackClip* clip = m_clip.Get();
    if (!clip)
        return false;
    std::vector<Subtitle> subtitles;
    // Parsed afresh at each run, so the shift below always starts from the times in the text and
    // never adds up over several redos.
    SrtSubtitle::ParseSrt(m_srtText, subtitles);
    // The subtitles of a sound are timed along its whole file, of which the clip may play only a part.
    if (clip->GetType() == ResourceType::Audio) {
        // With a material start of 10 s, a subtitle at 12–14 s moves to 2–4 s, counted from the
        // start of the clip. One at 8 s becomes -2 s and is handed on as well, since this loop
        // drops nothing. Clips of other types keep the times of the text.
        const U7Time materialStart(clip->GetMaterialStartPos(), true);
        for (Subtitle& subtitle : subtitles) {
            subtitle.start -= materialStart;
            subtitle.end -= materialStart;
        }
    }
    return editor.DoAddSubtitles(*clip, subtitles, {});
}
