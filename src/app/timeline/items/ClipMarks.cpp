/*
 * Lists a clip's beats and hand-set marks as pins on the timeline, and fills menus with entries
 * that delete, clear or detect them. Edits are made by commands, with a prompt once they have run.
 * Detection takes two phases: startAutoBeatDetection sets off the scan of the sound and a timer,
 * and finishAutoBeatDetection returns on each tick until the levels are ready, then looks for
 * beats. m_beatMode carries the chosen mode from one to the other.
 */
#include "timeline/items/ClipMarks.h"

#include "Audio/U7BeatDetector.h"
#include "clips/U7VideoClip.h"
#include "editing/commands/U7AutoBeatMarkCommand.h"
#include "editing/commands/U7ManualMarkCommand.h"
#include "foundation/TimeAlgor.h"
#include "kit/RoundMenu.h"
#include "kit/Translations.h"
#include "timeline/TimelineCalls.h"

using namespace timeline;

namespace {

struct BeatMode {
    const char* name;
    U7AudioFrequencyBand band;
    float sensitivity;
};

/// Drafts number the modes from 1.
constexpr BeatMode kBeatModes[] = {
    {QT_TR_NOOP("节奏一"), U7AudioFrequencyBand::Full, 0.85f},
    {QT_TR_NOOP("节奏二"), U7AudioFrequencyBand::Full, 1.55f},
    {QT_TR_NOOP("重低音节奏"), U7AudioFrequencyBand::Low, 0.9f},
    {QT_TR_NOOP("高音节奏"), U7AudioFrequencyBand::High, 1.1f},
};
// One level covers this many milliseconds, so level 250 begins at 2500 ms. The scan and
// DetectBeats must agree on it.
constexpr int kHopMs = 10;
constexpr int kPollMs = 80;

void RunAndSay(U7CommandBase* command, const QString& text)
{
    if (Run(command))
        Prompt(text);
}

/// Starts the scan if need be.
std::vector<float> Envelope(U7TrackClip& clip, U7AudioFrequencyBand band)
{
    if (auto* video = dynamic_cast<U7VideoClip*>(&clip); video && video->AudioSplitted())
        return video->GetAudioDataForBeatDetection(kHopMs, band);
    // A cast to a reference throws std::bad_cast if the clip has no audio interface. Both callers
    // are reached only after a check for it.
    auto& audio = dynamic_cast<U7AudioInterface&>(clip);
    return band == U7AudioFrequencyBand::Full ? audio.GetAudioData(kHopMs) : audio.GetAudioAnalysisData(kHopMs, band);
}

} // namespace

QString ClipMarks::Pin::ToolTip() const
{
    const QString text =
        isBeat ? tr("类型：自动踩点\n标记ID：%1\n时间点：%2") : tr("类型：手动标记\n标记ID：%1\n时间点：%2");
    return text.arg(label, TimeAlgor::toHMSM(static_cast<int>(time.toNormalTime())));
}

ClipMarks::ClipMarks(U7TrackClip& clip, U7MarkableClip& marks) : m_clip(clip), m_marks(marks)
{
    connect(&m_pollTimer, &QTimer::timeout, this, &ClipMarks::finishAutoBeatDetection);
}

std::vector<ClipMarks::Pin> ClipMarks::Pins() const
{
    std::vector<Pin> pins;
    const U7MarkableClip::MarkState& state = m_marks.CaptureMarkState();
    for (const U7MarkableClip::BeatMarker& beat : state.beatMarkers) {
        const U7Time time = m_marks.LocalMarkToTimelineTime(beat.time);
        // Beats on the very edges of the clip are kept, while the loop below drops marks there.
        // For a clip from 1000 to 5000, a beat at 5000 gets a pin and a hand-set mark at 5000 does
        // not.
        if (m_clip.GetTrackPos() <= time && time <= m_clip.GetEndPos())
            pins.push_back({true, time, beat.time, QString::fromStdString(beat.id)});
    }
    for (const std::int64_t position : state.marks) {
        const U7Time time = m_marks.LocalMarkToTimelineTime(position);
        // A hand-set mark is a bare position, so its label is made up from the clip's id and that
        // position. A beat brings its own id, which is needed to delete it.
        if (m_clip.GetTrackPos() < time && time < m_clip.GetEndPos())
            pins.push_back({false, time, position, QString("%1-%2").arg(m_clip.GetIDString()).arg(position)});
    }
    return pins;
}

void ClipMarks::AddPinActions(RoundMenu* menu, const Pin& pin)
{
    // The pin is captured by value, since the entry is triggered later, when the list it came from
    // may be gone.
    AddEntry(menu, tr("删除标记"), this, [this, pin] {
        if (pin.isBeat)
            RunAndSay(new U7ManualMarkCommand(&Cutter(), &m_marks, pin.label.toStdString(), pin.position),
                      tr("已删除自动踩点"));
        else
            RunAndSay(new U7ManualMarkCommand(&Cutter(), &m_marks, pin.position), tr("已删除标记"));
    });
    AddEntry(menu, tr("清空该片段所有标记"), this, [this, pin] {
        RunAndSay(new U7ManualMarkCommand(&Cutter(), &m_marks, pin.isBeat), tr("已清空该片段所有标记"));
    });
    if (pin.isBeat)
        AddBeatMarkerActions(menu);
}

void ClipMarks::AddBeatMarkerActions(RoundMenu* menu)
{
    const bool hasBeats = !m_marks.CaptureMarkState().beatMarkers.empty();
    const auto* video = dynamic_cast<const U7VideoClip*>(&m_clip);
    // A clip that is not a video counts as having sound. So does a video whose sound was split
    // off, because Envelope can still get its levels.
    const bool hasSound = !video || video->HasAudio() || video->AudioSplitted();
    menu->addSeparator();
    RoundMenu* modes = menu->AddSubMenu(hasBeats ? tr("重新识别音乐节奏") : tr("自动识别音乐节奏"));
    for (int mode = 1; mode <= std::ssize(kBeatModes); ++mode)
        AddEntry(
            modes, Tr(kBeatModes[mode - 1].name), this, [this, mode] { startAutoBeatDetection(mode); }, hasSound);
    const auto clear = [this] {
        // Looks again when the entry is used, since hasBeats dates from the building of the menu.
        if (m_marks.CaptureMarkState().beatMarkers.empty())
            Prompt(tr("该片段没有音乐节奏标记"));
        else
            RunAndSay(new U7AutoBeatMarkCommand(&Cutter(), {}, {&m_marks}, {}, 0), tr("已清空音乐节奏标记"));
    };
    AddEntry(menu, tr("清空音乐节奏标记"), this, clear, hasBeats);
}

void ClipMarks::startAutoBeatDetection(int mode)
{
    const auto* video = dynamic_cast<const U7VideoClip*>(&m_clip);
    if (!dynamic_cast<const U7AudioInterface*>(&m_clip)) {
        Prompt(tr("该片段不包含可识别的音频"));
        return;
    }
    if (video && !video->HasAudio() && !video->AudioSplitted()) {
        Prompt(tr("该视频片段不包含音频"));
        return;
    }
    // A running timer means a detection is under way, and that one still needs the mode stored in
    // m_beatMode.
    if (m_pollTimer.isActive()) {
        Prompt(tr("正在识别音乐节拍，请稍候"));
        return;
    }
    m_beatMode = mode;
    // Called only to start the scan; the levels are fetched again in DetectBeats, in the band of
    // the mode.
    Envelope(m_clip, U7AudioFrequencyBand::Full);
    Prompt(tr("正在识别音乐节拍…"));
    m_pollTimer.start(kPollMs);
    // Levels that are already there are used at once. The timer has to be started before this
    // call, which stops it; in the other order it would be left running and the detection would
    // happen twice.
    finishAutoBeatDetection();
}

void ClipMarks::finishAutoBeatDetection()
{
    // Leaves the timer running, so the next tick tries again.
    if (auto* audio = dynamic_cast<U7AudioInterface*>(&m_clip); !audio || !audio->IsAudioDataReady())
        return;
    m_pollTimer.stop();
    const std::vector<U7Time> beats = DetectBeats();
    // Returning before any command is made leaves the existing beats as they were.
    if (beats.empty()) {
        Prompt(tr("未识别到明确节拍，已保留原有节奏标记"));
        return;
    }
    RunAndSay(new U7AutoBeatMarkCommand(&Cutter(), m_clip.GetIDString().toStdString(), {&m_marks}, beats, m_beatMode),
              tr("%1：已生成 %2 个独立标记").arg(Tr(kBeatModes[m_beatMode - 1].name)).arg(beats.size()));
}

std::vector<U7Time> ClipMarks::DetectBeats() const
{
    const BeatMode& mode = kBeatModes[m_beatMode - 1];
    const std::vector<float> levels = Envelope(m_clip, mode.band);
    const std::int64_t start = m_clip.GetMaterialStartPos();
    const std::int64_t end = start + m_clip.GetRawDuration();
    // Cuts out the levels of the part that the clip plays. A start of 2005 and a raw duration of
    // 3000 give first 200 and last 501, where last is exclusive. The clamps keep the range valid
    // when fewer levels exist than the clip needs; it may then be empty.
    const auto first = std::clamp<std::int64_t>(start / kHopMs, 0, std::ssize(levels));
    const auto last = std::clamp<std::int64_t>(end / kHopMs + 1, first, std::ssize(levels));
    const std::vector<float> played(levels.begin() + first, levels.begin() + last);

    std::vector<U7Time> beats;
    for (const std::int64_t offset :
         U7BeatDetector::Detect(played, {.stepMs = kHopMs, .sensitivity = mode.sensitivity})) {
        // Offsets count from the first level of the cut: with first at 200, an offset of 40 is
        // 2040 ms in the material.
        const std::int64_t position = first * kHopMs + offset;
        const U7Time time = m_marks.LocalMarkToTimelineTime(position);
        // The cut is rounded to whole levels and can reach slightly beyond the clip. In the
        // example above, a beat at 2000 lies before the start of 2005 and is dropped.
        if (start <= position && position <= end && m_clip.GetTrackPos() <= time && time <= m_clip.GetEndPos())
            beats.push_back(time);
    }
    return beats;
}
