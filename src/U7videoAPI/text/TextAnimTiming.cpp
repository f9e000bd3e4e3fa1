/*
 * Fits the enter, exit and loop animations of a text into its clip and tells which one plays at a
 * frame, and how far along. The setters and ClampToClip() work on the stored seconds, where enter
 * and exit compete for the clip and the loop gets what lies between. ComputeWindows() turns the
 * seconds into frames without changing them, and PhaseAt() and PreviewFrame() build on its
 * windows.
 */
#include "text/TextAnimTiming.h"

#include "text/anim/U7TextAnimPluginManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFramesPerSecond = 30;

int FramesOf(float seconds, int least, int most)
{
    // For example, 0.25 s is 7.5 frames and rounds to 8.
    return static_cast<int>(std::clamp<long>(std::lround(kFramesPerSecond * seconds), least, most));
}

float WindowProgress(int frame, int windowFrames)
{
    // The last frame of a window reaches exactly 1: in 15 frames, frame 14 gives 14/14. A window
    // of one frame shows the finished state and avoids dividing by zero.
    return windowFrames > 1 ? static_cast<float>(frame) / static_cast<float>(windowFrames - 1) : 1;
}

} // namespace

QString TextAnimTiming::IdFromName(const QString& name)
{
    return name.compare(u"none", Qt::CaseInsensitive) == 0 ? QString() : name;
}

QString TextAnimTiming::NameFromId(const QString& id)
{
    return IdFromName(id).isEmpty() ? QStringLiteral("none") : id;
}

float TextAnimTiming::MaxEnterSec(float clipSec) const
{
    return exitId.isEmpty() ? clipSec : std::max(0.f, clipSec - exitSec);
}

float TextAnimTiming::MaxExitSec(float clipSec) const
{
    return enterId.isEmpty() ? clipSec : std::max(0.f, clipSec - enterSec);
}

float TextAnimTiming::MaxLoopCycleSec(float clipSec) const
{
    if (clipSec <= 0)
        return kMinSec;
    const float between = clipSec - (enterId.isEmpty() ? 0 : enterSec) - (exitId.isEmpty() ? 0 : exitSec);
    return std::min(std::max(between, kMinSec), clipSec);
}

void TextAnimTiming::SetEnterSec(float seconds, float clipSec)
{
    SetEnd(seconds, clipSec, enterSec, exitSec, !exitId.isEmpty());
}

void TextAnimTiming::SetExitSec(float seconds, float clipSec)
{
    SetEnd(seconds, clipSec, exitSec, enterSec, !enterId.isEmpty());
}

// `own` and `opposite` refer to this object's members, so setting one end can shorten the other.
// In a 3 s clip with a 1 s exit, an enter of 2.5 s leaves the exit 0.5 s, if kMinSec allows that.
void TextAnimTiming::SetEnd(float seconds, float clipSec, float& own, float& opposite, bool hasOpposite) const
{
    if (clipSec <= 0) {
        own = std::max(kMinSec, seconds);
        return;
    }
    const float least = std::min(clipSec, kMinSec);
    const float most = hasOpposite ? std::max(clipSec - kMinSec, least) : clipSec;
    own = std::min(std::max(least, seconds), most);
    if (!HasBothEnds() || own + opposite <= clipSec)
        return;
    opposite = clipSec - own;
    // Rounding aside, this happens when the clip is shorter than two kMinSec. Both ends then get
    // `least` and may overlap; ComputeWindows() divides the frames between them.
    if (opposite < kMinSec) {
        opposite = least;
        own = std::max(clipSec - opposite, least);
    }
}

void TextAnimTiming::SetLoopCycleSec(float seconds, float clipSec)
{
    // The lower bound wins: in a clip shorter than kMinSec the cycle is still kMinSec.
    loopCycleSec = std::min(std::max(kMinSec, seconds), std::max(MaxLoopCycleSec(clipSec), kMinSec));
}

void TextAnimTiming::ClampToClip(float clipSec)
{
    if (clipSec <= 0)
        return;
    const float least = std::min(clipSec, kMinSec);
    if (!enterId.isEmpty())
        enterSec = std::clamp(enterSec, least, clipSec);
    if (!exitId.isEmpty())
        exitSec = std::clamp(exitSec, least, clipSec);
    if (HasBothEnds() && enterSec + exitSec > clipSec) {
        // Both ends shrink in proportion: 3 s and 1.5 s in a 3 s clip become 2 s and 1 s. The exit
        // is taken as the remainder so that the two fill the clip.
        enterSec = clipSec * enterSec / (enterSec + exitSec);
        exitSec = clipSec - enterSec;
        if (enterSec < kMinSec) {
            enterSec = kMinSec;
            exitSec = clipSec - kMinSec;
        } else if (exitSec < kMinSec) {
            exitSec = kMinSec;
            enterSec = clipSec - kMinSec;
        }
    }
    // Comes last, because the longest cycle depends on the final enter and exit times.
    if (!loopId.isEmpty())
        SetLoopCycleSec(loopCycleSec, clipSec);
}

TextAnimTiming::Windows TextAnimTiming::ComputeWindows(int clipFrames) const
{
    if (clipFrames < 1)
        return {};
    const int enter = enterId.isEmpty() ? 0 : FramesOf(enterSec, 0, clipFrames);
    const int exit = exitId.isEmpty() ? 0 : FramesOf(exitSec, 0, clipFrames);
    if (enter + exit <= clipFrames)
        return {enter, exit};
    // Two windows of 30 frames in a clip of 45 become 22 and 23, which leaves the loop no frame.
    const float share = static_cast<float>(clipFrames) / static_cast<float>(enter + exit);
    const int shortened = static_cast<int>(share * static_cast<float>(enter));
    return {shortened, clipFrames - shortened};
}

TextAnimTiming::Phase TextAnimTiming::PhaseAt(int frame, int clipFrames) const
{
    if (clipFrames < 1)
        return {};
    frame = std::clamp(frame, 0, clipFrames - 1);
    const auto [enterFrames, exitFrames] = ComputeWindows(clipFrames);
    if (frame < enterFrames)
        return {enterId, WindowProgress(frame, enterFrames)};
    // Without an exit this equals clipFrames, which the clamped frame never reaches.
    const int exitStart = clipFrames - exitFrames;
    if (frame >= exitStart)
        return {exitId, WindowProgress(frame - exitStart, exitFrames)};
    // The loop counts from the end of the enter window. After 15 enter frames, frame 45 is 1 s
    // into the loop, so a 2 s cycle stands at 0.5.
    const double cycle = std::max(loopCycleSec, kMinSec);
    return {loopId, static_cast<float>(std::fmod((frame - enterFrames) / kFramesPerSecond, cycle) / cycle)};
}

int TextAnimTiming::PreviewFrame(TextAnimSlot slot, int clipFrames) const
{
    const auto [enterFrames, exitFrames] = ComputeWindows(clipFrames);
    switch (slot) {
    case TextAnimSlot::Exit:
        // With no exit window, the stored exit time still gives the frame where one would start.
        return std::max(0, clipFrames - (exitFrames > 0 ? exitFrames : FramesOf(exitSec, 1, std::max(clipFrames, 1))));
    case TextAnimSlot::Loop: return std::min(enterFrames, std::max(clipFrames - 1, 0));
    default: return 0;
    }
}
