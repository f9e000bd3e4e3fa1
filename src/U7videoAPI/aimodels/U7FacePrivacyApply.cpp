/*
 * Turns a clip's face analysis into boxes for one media time and covers those boxes in a frame.
 * The overload taking a clip id fetches the analysis and hands it to the other, which works out
 * the boxes before it loads the module or copies any pixels. When a step has nothing to work with,
 * the incoming frame goes back unchanged.
 */
#include "aimodels/U7FacePrivacyApply.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7LocalAi.h"
#include "foundation/SceneLock.h"

#include <algorithm>
#include <utility>

namespace {

/// How far beyond a key its box still counts.
constexpr std::int64_t kHoldMs = 40;
constexpr std::int64_t kMinMaxGapMs = 2000;
constexpr std::int64_t kDefaultIntervalMs = 160;

U7FaceBox Between(const U7FaceBox& a, const U7FaceBox& b, float f)
{
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.width + f * (b.width - a.width),
            a.height + f * (b.height - a.height)};
}

} // namespace

std::vector<U7FaceBox> U7FacePrivacyAnalyzer::BoxesAtTime(const U7FacePrivacyAnalysis& analysis, std::int64_t t,
                                                          const U7FacePrivacyParams& settings, bool staticImage)
{
    const std::int64_t interval = analysis.sampleInterval > 0 ? analysis.sampleInterval : kDefaultIntervalMs;
    // Sparse sampling widens the gap that is still bridged: an interval of 500 ms allows 4000 ms,
    // while 160 ms gives only 1280, so that the floor of 2000 holds.
    const std::int64_t maxGap = std::max(kMinMaxGapMs, 8 * interval);
    std::vector<U7FaceBox> boxes;
    for (const U7FacePrivacyTrack& track : analysis.tracks) {
        if (!settings.IsFaceSelected(track.id) || track.keys.empty())
            continue;
        const auto& keys = track.keys;
        const U7FacePrivacyTrackKey& first = keys.front();
        const U7FacePrivacyTrackKey& last = keys.back();
        // Without a time axis the first key stands for the whole clip.
        if (staticImage || analysis.sampleInterval <= 0) {
            boxes.push_back(first.box);
        } else if (keys.size() == 1) {
            if (std::abs(t - first.time) <= kHoldMs)
                boxes.push_back(first.box);
        } else if (t < first.time) {
            if (first.time - t <= kHoldMs)
                boxes.push_back(first.box);
        } else if (t > last.time) {
            if (t - last.time <= kHoldMs)
                boxes.push_back(last.box);
        } else {
            // Here t lies between the first and last key, so with keys in time order the search
            // from the second one finds a key. Keys at 1000 and 1400 with t = 1100 give f = 0.25,
            // which takes x from 10 and 50 to 20.
            const auto next =
                std::find_if(keys.begin() + 1, keys.end(), [t](const auto& key) { return key.time >= t; });
            const auto& previous = *(next - 1);
            const std::int64_t gap = next->time - previous.time;
            if (gap <= maxGap) {
                // Two keys of the same time have a gap of 0; the divisor of at least 1 avoids 0 /
                // 0.
                const float f = std::clamp(static_cast<float>(t - previous.time) /
                                               static_cast<float>(std::max<std::int64_t>(gap, 1)),
                                           0.0f, 1.0f);
                boxes.push_back(Between(previous.box, next->box, f));
            } else if (t - previous.time <= kHoldMs) {
                // Across a longer gap nothing is interpolated. Keys at 1000 and 4000 with a limit
                // of 2000 give the first box up to 1040, the second from 3960 and none between.
                boxes.push_back(previous.box);
            } else if (next->time - t <= kHoldMs) {
                boxes.push_back(next->box);
            }
        }
    }
    return boxes;
}

U7Image U7FacePrivacyApply::ApplyIfNeeded(U7Image frame, std::int64_t time, const U7FacePrivacyParams& settings,
                                          const QString& clipId, bool staticImage)
{
    if (!settings.enabled)
        return frame;
    // The temporary shared pointer lives until the call returns, which keeps the analysis alive
    // even if the analyzer drops it meanwhile.
    return ApplyIfNeeded(std::move(frame), time, settings, U7FacePrivacyAnalyzer::Instance()->GetResult(clipId).get(),
                         staticImage);
}

U7Image U7FacePrivacyApply::ApplyIfNeeded(U7Image frame, std::int64_t time, const U7FacePrivacyParams& settings,
                                          const U7FacePrivacyAnalysis* analysis, bool staticImage)
{
    if (!settings.enabled || frame.IsEmpty() || frame.Width() <= 0 || frame.Height() <= 0)
        return frame;
    scene_waits::MayWorkSlowly("Hiding faces");
    if (!analysis || !analysis->ok)
        return frame;
    const std::vector<U7FaceBox> boxes = U7FacePrivacyAnalyzer::BoxesAtTime(*analysis, time, settings, staticImage);
    // Also with invert on: a frame without a chosen face at that time stays as it is.
    if (boxes.empty())
        return frame;
    // Without the module the faces cannot be covered; the loader has said why in the log.
    IU7LocalAi* features = U7LocalAi::Load();
    if (!features)
        return frame;
    U7Image covered;
    covered.Initialize(frame.Width(), frame.Height(), frame.Data());
    if (covered.IsEmpty())
        return frame;
    features->CoverFaces(covered.Data(), covered.Width(), covered.Height(), boxes, settings);
    return covered;
}
