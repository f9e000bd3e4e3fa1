// U7TrackClip: the enter and exit animations.

#include "clipmodel/U7TrackClip.h"

#include "clipmodel/ClipAnimEase.h"
#include "clipmodel/Saturate.h"
#include "plugins/U7ClipAnimPluginManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Works out which frames of a clip its enter and exit animations cover, and the opacity they give
// at a frame. The duration setters fit both lengths into the clip in seconds, and
// ComputeEnterExitWindows() turns them into frames and fits them again, so the two windows do not
// overlap even if an id or the clip's length changed in between. EvalEnterExit() picks the window
// a frame lies in and hands its progress, from 0 to 1, to the plugin's opacity curve.
QString IdOrNone(const QString& id)
{
    return id.compare(u"none", Qt::CaseInsensitive) == 0 ? QString() : id;
}

QString NormalizeAnimId(const std::string& text, const char* direction)
{
    // The bare names get the direction, so "fade" becomes "fade_in" or "fade_out". Other ids,
    // suffixed ones included, pass unchanged, which makes a second pass harmless.
    if (text == "none")
        return {};
    return QString::fromStdString(text == "fade" || text == "zoom" ? text + direction : text);
}

int FramesOf(float seconds)
{
    return TruncateTo<int>(std::round(double{U7Time::kFrameRate} * seconds));
}

float ProgressIn(int frame, int windowFrames)
{
    // Dividing by one less than the length lets the last frame reach 1: five frames give 0, 0.25,
    // 0.5, 0.75 and 1. A single frame goes straight to 1, which also avoids dividing by zero.
    return windowFrames >= 2 ? static_cast<float>(frame) / static_cast<float>(windowFrames - 1) : 1.0f;
}

U7TrackClip::EnterExitEval ApplyClipAnimOpacity(const QString& id, float progress)
{
    const auto plugin = U7ClipAnimPluginManager::GetInstance()->GetPlugin(id);
    if (!plugin)
        return {};
    const float start = std::clamp(plugin->opacityStart, 0.0f, 1.0f);
    const float end = std::clamp(plugin->opacityEnd, 0.0f, 1.0f);
    // With a start of 0.2 and an end of 0.6, progress 0.4 gives 0.5. The ramp is not clamped here:
    // progress 0.8 gives 1.5. An empty or reversed range becomes a step at its start.
    const float ramp = start < end ? (progress - start) / (end - start) : (progress >= start ? 1.0f : 0.0f);
    const float eased = EvalClipAnimEase(plugin->opacityEase.isEmpty() ? plugin->ease : plugin->opacityEase, ramp);
    return {.value = plugin->opacityFrom + (plugin->opacityTo - plugin->opacityFrom) * eased,
            .progress = progress,
            .animId = id};
}

} // namespace

void U7TrackClip::SetEnterAnimId(const QString& id)
{
    m_enterAnimId = IdOrNone(id);
}

void U7TrackClip::SetExitAnimId(const QString& id)
{
    m_exitAnimId = IdOrNone(id);
}

QString U7TrackClip::NormalizeEnterAnimId(const std::string& text)
{
    return NormalizeAnimId(text, "_in");
}

QString U7TrackClip::NormalizeExitAnimId(const std::string& text)
{
    return NormalizeAnimId(text, "_out");
}

void U7TrackClip::SetEnterAnimDuration(float seconds)
{
    m_enterAnimDuration = seconds;
    ClampEnterExitDurations();
}

void U7TrackClip::SetExitAnimDuration(float seconds)
{
    m_exitAnimDuration = seconds;
    ClampEnterExitDurations();
}

float U7TrackClip::ClipDurationSec() const
{
    return std::max(static_cast<float>(m_duration.toNormalTime()) / 1000.0f, 0.0f);
}

float U7TrackClip::MaxEnterDurationSec() const
{
    return std::max(ClipDurationSec() - (HasExitAnim() ? m_exitAnimDuration : 0.0f), 0.0f);
}

float U7TrackClip::MaxExitDurationSec() const
{
    return std::max(ClipDurationSec() - (HasEnterAnim() ? m_enterAnimDuration : 0.0f), 0.0f);
}

void U7TrackClip::ClampEnterExitDurations()
{
    const float total = ClipDurationSec();
    float& enter = m_enterAnimDuration;
    float& exit = m_exitAnimDuration;
    // In this order a NaN becomes the minimum.
    enter = std::min(std::max(kMinEnterExitAnimDuration, enter), total);
    // The clip's length is applied last, so in a clip shorter than the minimum both become that
    // length.
    exit = std::min(std::max(kMinEnterExitAnimDuration, exit), total);
    if (!HasEnterAnim() || !HasExitAnim() || enter + exit <= total)
        return;

    // Shrinks both in proportion: 3 s and 5 s in a clip of 4 s become 1.5 s and 2.5 s.
    enter = total / (enter + exit) * enter;
    exit = total - enter;
    // Too short to give both the minimum, so the proportional split stands.
    if (total < 2 * kMinEnterExitAnimDuration)
        return;
    const auto [shorter, longer] = enter < exit ? std::pair(&enter, &exit) : std::pair(&exit, &enter);
    // The longer one pays for raising the shorter, and still keeps at least the minimum because
    // the clip holds two of them.
    if (*shorter < kMinEnterExitAnimDuration) {
        *shorter = kMinEnterExitAnimDuration;
        *longer = total - kMinEnterExitAnimDuration;
    }
}

void U7TrackClip::ComputeEnterExitWindows(int& enterFrames, int& exitFrames, int& totalFrames) const
{
    totalFrames = m_duration.getFrameNo();
    const auto window = [&](bool present, float seconds) {
        return present && totalFrames >= 1 ? std::clamp(FramesOf(std::min(ClipDurationSec(), seconds)), 0, totalFrames)
                                           : 0;
    };
    enterFrames = window(HasEnterAnim(), m_enterAnimDuration);
    exitFrames = window(HasExitAnim(), m_exitAnimDuration);
    // Rounding to frames can make the two overlap again. Windows of 4 and 12 frames in a clip of
    // 12 become 3 and 9; the exit takes the remainder, so the sum is exact.
    if (const std::int64_t both = std::int64_t{enterFrames} + exitFrames; both > std::max(totalFrames, 0)) {
        enterFrames = TruncateTo<int>(static_cast<float>(totalFrames) / static_cast<float>(both) *
                                      static_cast<float>(enterFrames));
        exitFrames = totalFrames - enterFrames;
    }
}

U7Time U7TrackClip::GetExitAnimPreviewTime() const
{
    int enter = 0, exit = 0, total = 0;
    ComputeEnterExitWindows(enter, exit, total);
    // Without an exit window the preview still needs a place, so the stored duration gives one of
    // at least one frame.
    if (exit < 1)
        exit = std::clamp(FramesOf(std::min(ClipDurationSec(), m_exitAnimDuration)), 1, std::max(total, 1));
    return m_trackPos + U7Time::FromFrame(std::max(total, exit) - exit);
}

U7TrackClip::EnterExitEval U7TrackClip::EvalEnterExit(int frameOffset) const
{
    int enter = 0, exit = 0, total = 0;
    ComputeEnterExitWindows(enter, exit, total);
    const int frame = ClampKeyFrameOffset(frameOffset);
    if (frame < enter)
        return ApplyClipAnimOpacity(m_enterAnimId, ProgressIn(frame, enter));
    // The window ends with the clip's last frame: of 100 frames with an exit of 10, frame 90 has
    // progress 0 and frame 99 has 1.
    if (exit >= 1 && frame >= total - exit)
        return ApplyClipAnimOpacity(m_exitAnimId, ProgressIn(frame - (total - exit), exit));
    return {};
}
