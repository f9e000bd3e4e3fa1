// The commands that set and remove marks and beat markers.

#include "Audio/U7MarkableClip.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7AutoBeatMarkCommand.h"
#include "editing/commands/U7ManualMarkCommand.h"
#include "editing/commands/U7MarkClipCommand.h"

#include <algorithm>

namespace {

constexpr int kShortTagLength = 8;
constexpr int kBeatNumberDigits = 3;

ClipRef RefTo(U7Cutter& cutter, const U7MarkableClip* clip)
{
    return {cutter, dynamic_cast<const U7TrackClip*>(clip)};
}

std::vector<ClipRef> RefsTo(U7Cutter& cutter, const std::vector<U7MarkableClip*>& clips)
{
    std::vector<ClipRef> refs;
    for (const U7MarkableClip* clip : clips)
        refs.push_back(RefTo(cutter, clip));
    return refs;
}

/// The clip's marks, which an undo will put back as they are now. Null for a clip that has none.
U7MarkableClip* OpenMarks(U7Cutter& cutter, U7TrackClip* clip)
{
    auto* markable = dynamic_cast<U7MarkableClip*>(clip);
    if (!markable)
        return nullptr;
    cutter.Editor().OnRewind(clip, [&cutter, state = markable->CaptureMarkState()](U7TrackClip& current) {
        if (auto* same = dynamic_cast<U7MarkableClip*>(&current))
            same->RestoreMarkState(state);
        cutter.RefreshScene();
    });
    cutter.RefreshScene();
    return markable;
}

/// Such as "R2-5f2a9c01-001".
std::string BeatId(int kind, const std::string& tag, int number)
{
    QString shortTag;
    for (const char each : tag) {
        if (const QChar letter = QLatin1Char(each); letter.unicode() < 0x80 && letter.isLetterOrNumber())
            shortTag += letter.toLower();
    }
    return QString("R%1-%2-%3")
        .arg(kind)
        .arg(shortTag.isEmpty() ? "source" : shortTag.left(kShortTagLength))
        .arg(number, kBeatNumberDigits, 10, QChar('0'))
        .toStdString();
}

} // namespace

U7MarkClipCommand::U7MarkClipCommand(U7Cutter* cutter, const U7Time& time, const std::vector<U7MarkableClip*>& clips)
    : TimelineCommand(cutter), m_clips(RefsTo(*cutter, clips)), m_time(time)
{
}

bool U7MarkClipCommand::Apply(TimelineEditor&)
{
    const std::vector<U7TrackClip*> clips = TopLevelClips(m_clips);
    return !clips.empty() && std::all_of(clips.begin(), clips.end(), [this](U7TrackClip* clip) {
        U7MarkableClip* marks = OpenMarks(m_cutter, clip);
        std::int64_t position = 0;
        return marks && marks->AddMark(m_time, position);
    });
}

U7ManualMarkCommand::U7ManualMarkCommand(U7Cutter* cutter, U7MarkableClip* clip, bool alsoBeatMarkers)
    : TimelineCommand(cutter),
      m_clip(RefTo(*cutter, clip)),
      m_remove([alsoBeatMarkers](U7MarkableClip::MarkState& state) {
          state.marks.clear();
          if (alsoBeatMarkers)
              state.beatMarkers.clear();
      })
{
}

U7ManualMarkCommand::U7ManualMarkCommand(U7Cutter* cutter, U7MarkableClip* clip, std::int64_t time)
    : TimelineCommand(cutter),
      m_clip(RefTo(*cutter, clip)),
      m_remove([time](U7MarkableClip::MarkState& state) { state.marks.erase(time); })
{
}

U7ManualMarkCommand::U7ManualMarkCommand(U7Cutter* cutter, U7MarkableClip* clip, std::string id, std::int64_t time)
    : TimelineCommand(cutter),
      m_clip(RefTo(*cutter, clip)),
      m_remove([id = std::move(id), time](U7MarkableClip::MarkState& state) {
          const auto found = std::find_if(state.beatMarkers.begin(), state.beatMarkers.end(),
                                          [&](const auto& marker) { return marker.id == id && marker.time == time; });
          if (found != state.beatMarkers.end())
              state.beatMarkers.erase(found);
      })
{
}

bool U7ManualMarkCommand::Apply(TimelineEditor&)
{
    U7MarkableClip* marks = OpenMarks(m_cutter, m_clip.Get());
    if (!marks)
        return false;
    U7MarkableClip::MarkState state = marks->CaptureMarkState();
    m_remove(state);
    if (state == marks->CaptureMarkState())
        return false;
    marks->RestoreMarkState(std::move(state));
    return true;
}

U7AutoBeatMarkCommand::U7AutoBeatMarkCommand(U7Cutter* cutter, std::string source,
                                             const std::vector<U7MarkableClip*>& clips, std::vector<U7Time> beatTimes,
                                             int kind)
    : TimelineCommand(cutter),
      m_clips(RefsTo(*cutter, clips)),
      m_source(source.empty() ? "clear" : std::move(source)),
      m_beatTimes(std::move(beatTimes)),
      m_kind(kind)
{
}

bool U7AutoBeatMarkCommand::Apply(TimelineEditor&)
{
    std::vector<std::pair<const U7TrackClip*, U7MarkableClip*>> targets;
    for (U7TrackClip* clip : TopLevelClips(m_clips)) {
        if (U7MarkableClip* marks = OpenMarks(m_cutter, clip)) {
            marks->ClearBeatMarkers({});
            targets.emplace_back(clip, marks);
        }
    }
    int number = 0;
    for (const U7Time& beat : m_beatTimes) {
        // One beat has one id, however many clips it falls into; a beat in none takes no number.
        std::string id;
        for (const auto& [clip, marks] : targets) {
            if (beat < clip->GetTrackPos() || beat > clip->GetEndPos())
                continue;
            if (id.empty())
                id = BeatId(m_kind, m_source, ++number);
            std::int64_t position = 0;
            marks->AddBeatMarker(beat, id, m_source, m_kind, position);
        }
    }
    return !targets.empty();
}
