/*
 * Links the faces of successive pictures into tracks and finally joins tracks that look like the
 * same person. AddPicture detects and describes the faces of one picture and hands them to
 * AddFaces, which pairs them with the tracks in m_tracks by place and appearance and opens tracks
 * for described faces left over. Finish reads those tracks without changing them, groups them,
 * drops finds seen too briefly and numbers the rest. Pictures should arrive in time order, because
 * gaps, speeds and the comparison of tracks all build on the order of the keys.
 */
#include "aimodels/FaceTracker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr std::size_t kGallerySize = 8;
/// Beyond this gap a face must look alike to be picked up again.
constexpr std::int64_t kShortGapMs = 400;
/// A face without an appearance is followed by position alone only over this gap.
constexpr std::int64_t kPositionOnlyGapMs = 180;
/// Keys of two tracks this close in time are seen at once.
constexpr std::int64_t kSameMomentMs = 80;
constexpr std::int64_t kLongJoinGapMs = 1500;
/// Keys this close count as one sample.
constexpr std::int64_t kSameSampleMs = 7;

using Embedding = FaceTracker::Embedding;

U7FaceBox BoxOf(const U7FaceDetection& detection)
{
    return {detection.x, detection.y, detection.w, detection.h};
}

float Area(const U7FaceBox& box)
{
    return box.width * box.height;
}

// Scales to length 1. A vector of almost no length is left alone, as dividing by it would blow up
// noise.
void Normalise(Embedding& e)
{
    double squared = 0;
    for (const float v : e)
        squared += double{v} * v;
    const double length = std::sqrt(squared);
    if (length < 1e-8)
        return;
    for (float& v : e)
        v = static_cast<float>(v / length);
}

// A possible pairing, as indices into m_tracks and into the faces of the current picture.
struct Candidate {
    std::size_t track;
    std::size_t detection;
    float score;
};

/// Whether two tracks show faces at the same moment in different places: then they are two people.
bool SeenApartAtOnce(const U7FacePrivacyTrack& a, const U7FacePrivacyTrack& b)
{
    constexpr float kSamePlace = 0.4f;
    // One pass over both lists is enough because their keys are in time order: whichever key is
    // earlier is moved on. Keys at 0 and 80 are compared as one moment, keys at 0 and 81 are not.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.keys.size() && j < b.keys.size()) {
        const std::int64_t ta = a.keys[i].time;
        const std::int64_t tb = b.keys[j].time;
        if (std::abs(ta - tb) <= kSameMomentMs) {
            if (FaceTracker::Overlap(a.keys[i].box, b.keys[j].box) < kSamePlace)
                return true;
            ++i;
            ++j;
        } else if (ta < tb) {
            ++i;
        } else {
            ++j;
        }
    }
    return false;
}

std::size_t Root(std::vector<std::size_t>& parent, std::size_t i)
{
    // A root is its own parent. Each entry passed is pointed at its grandparent, which shortens
    // later walks.
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

} // namespace

// Vectors of different or no length, or of almost no magnitude, give 0, which falls below the
// thresholds that decide a match.
float FaceTracker::Cosine(const Embedding& a, const Embedding& b)
{
    if (a.size() != b.size())
        return 0;
    double dot = 0;
    double la = 0;
    double lb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += double{a[i]} * b[i];
        la += double{a[i]} * a[i];
        lb += double{b[i]} * b[i];
    }
    if (la < 1e-12 || lb < 1e-12)
        return 0;
    return static_cast<float>(dot / (std::sqrt(la) * std::sqrt(lb)));
}

// Shared area over joint area: two 2 x 2 boxes shifted by 1 share 2 of 6, about 0.33. The cuts at
// zero matter for boxes apart in both directions, where two negative sides would multiply to a
// positive area.
float FaceTracker::Overlap(const U7FaceBox& a, const U7FaceBox& b)
{
    const float w = std::max(0.0f, std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x));
    const float h = std::max(0.0f, std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y));
    const float intersection = w * h;
    const float denominator = Area(a) + Area(b) - intersection;
    return denominator > 1e-6f ? intersection / denominator : 0;
}

float FaceTracker::WorkTrack::Similarity(const Embedding& e) const
{
    if (!hasAppearance)
        return 0;
    // The best of the mean and the stored views counts, so a turned head seen before is recognised
    // even if the mean looks different.
    float best = Cosine(mean, e);
    for (const Embedding& view : gallery)
        best = std::max(best, Cosine(view, e));
    return best;
}

void FaceTracker::WorkTrack::UpdateAppearance(const Embedding& e)
{
    // The first description starts the appearance; one of another length cannot be blended with
    // the old, so it replaces mean and views.
    if (!hasAppearance || e.size() != mean.size()) {
        mean = e;
        gallery = {e};
        hasAppearance = true;
        return;
    }
    // The old mean weighs three quarters, so one poor picture shifts it little. The blend is no
    // longer of length 1 and is normalised again.
    for (std::size_t i = 0; i < mean.size(); ++i)
        mean[i] = 0.75f * mean[i] + 0.25f * e[i];
    Normalise(mean);
    float best = -1;
    for (const Embedding& view : gallery)
        best = std::max(best, Cosine(view, e));
    constexpr float kNewView = 0.92f;
    constexpr float kReplacingView = 0.86f;
    // While there is room, a view is added if its best cosine is below 0.92. With eight views
    // stored it must be below 0.86 to push one out, so the gallery settles.
    if (gallery.size() < kGallerySize) {
        if (best < kNewView)
            gallery.push_back(e);
    } else if (best < kReplacingView) {
        // The view most like the mean says the least that the mean does not.
        std::size_t closest = 0;
        float closestCosine = Cosine(gallery[0], mean);
        for (std::size_t i = 1; i < gallery.size(); ++i) {
            const float c = Cosine(gallery[i], mean);
            if (c > closestCosine) {
                closest = i;
                closestCosine = c;
            }
        }
        gallery[closest] = e;
    }
}

void FaceTracker::AddPicture(IU7LocalAi& features, std::int64_t time, const std::uint8_t* rgba, int width, int height)
{
    const int stride = width * 4;
    std::vector<Face> faces;
    for (const auto& detection : features.DetectFaces(rgba, width, height, stride)) {
        Face& face = faces.emplace_back();
        face.detection = detection;
        // A face that could not be described stays in the list: it can still extend a track by
        // position, though it cannot open one.
        face.described = features.EmbedFace(rgba, width, height, stride, detection, face.embedding);
        if (face.described)
            Normalise(face.embedding);
    }
    // The callback keeps AddFaces free of pixels and cuts a thumbnail just for the faces that need
    // one. It refers to this call's picture, which is enough because AddFaces runs it before
    // returning.
    AddFaces(time, faces, [&](const Face& face, U7FacePrivacyTrack& track) {
        features.FaceThumbnail(rgba, width, height, stride, face.detection, track.thumbnail, track.thumbnailWidth,
                               track.thumbnailHeight);
    });
}

// Works in two stages: first pairs are scored and settled against the tracks as they stood before
// this picture, then the tracks are updated. Updating while scoring would let one face alter the
// chances of the next.
void FaceTracker::AddFaces(std::int64_t time, const std::vector<Face>& faces,
                           const std::function<void(const Face&, U7FacePrivacyTrack&)>& thumbnail)
{
    // Counts pictures without faces too; Finish needs the number to judge a face seen once.
    ++m_samples;
    std::vector<Candidate> candidates;
    for (std::size_t k = 0; k < m_tracks.size(); ++k) {
        const WorkTrack& track = m_tracks[k];
        const std::int64_t dt = std::max<std::int64_t>(time - track.lastTime, 0);
        const auto elapsed = static_cast<float>(dt);
        U7FaceBox predicted = track.box;
        // Moves the last box on at its last speed. From x 0.5 at 0.001 per ms, 300 ms give 0.8;
        // 1000 ms would give 1.5 and are held at 1.2, so a long gap does not carry the box far
        // off.
        predicted.x = std::clamp(track.box.x + elapsed * track.velocityX, -0.2f, 1.2f);
        predicted.y = std::clamp(track.box.y + elapsed * track.velocityY, -0.2f, 1.2f);
        for (std::size_t j = 0; j < faces.size(); ++j) {
            const U7FaceBox box = BoxOf(faces[j].detection);
            const float iou = Overlap(predicted, box);
            const float dist = std::hypot(predicted.x + predicted.width / 2 - (box.x + box.width / 2),
                                          predicted.y + predicted.height / 2 - (box.y + box.height / 2));
            // Distance is measured against the size of the faces, with a floor that avoids
            // dividing by almost nothing. Equal centres give a nearness of 0.9, centres one such
            // size apart give 0.45, so boxes that no longer overlap still get some credit.
            const float size = std::max((predicted.width + predicted.height + box.width + box.height) / 2, 0.02f);
            const float near = 0.9f / (dist / size + 1);
            const float geo = std::max(near, iou);
            if (track.hasAppearance && faces[j].described) {
                const float sim = track.Similarity(faces[j].embedding);
                // After a short gap the place can make up for a weak likeness; after a long one
                // the likeness has to carry more. With an overlap of 0.25 and a similarity of 0.45
                // a face matches after 120 ms but not after 500 ms.
                const bool match = dt > kShortGapMs ? (sim >= 0.55f && geo >= 0.1f) || (sim >= 0.48f && geo >= 0.28f)
                                                    : (iou >= 0.22f && sim >= 0.38f) || (iou >= 0.4f && sim >= 0.32f) ||
                                                          (geo >= 0.52f && sim >= 0.42f);
                if (match)
                    candidates.push_back({k, j, 0.3f * geo + 0.7f * sim});
            } else if (dt <= kPositionOnlyGapMs && iou >= 0.45f) {
                // Track or face has no appearance here, so the score is the position alone.
                candidates.push_back({k, j, geo});
            }
        }
    }
    // Best pairs come first, and the stable sort keeps ties in track order, so the same input
    // gives the same result.
    std::ranges::stable_sort(candidates, std::greater<>(), &Candidate::score);
    std::vector<std::ptrdiff_t> trackOf(faces.size(), -1);
    std::vector<bool> trackTaken(m_tracks.size(), false);
    for (const Candidate& c : candidates) {
        // A face goes to one track and a track takes one face per picture; weaker pairs of either
        // are passed over.
        if (trackOf[c.detection] >= 0 || trackTaken[c.track])
            continue;
        trackOf[c.detection] = static_cast<std::ptrdiff_t>(c.track);
        trackTaken[c.track] = true;
    }

    for (std::size_t j = 0; j < faces.size(); ++j) {
        const Face& face = faces[j];
        const U7FaceBox box = BoxOf(face.detection);
        const float area = Area(box);
        if (trackOf[j] >= 0) {
            // Looked up by index for each face, since the branch below appends to m_tracks in the
            // same loop. Appending leaves the stored indices right.
            WorkTrack& track = m_tracks[static_cast<std::size_t>(trackOf[j])];
            // The speed needs the old time and box, so it comes before both are overwritten. A
            // move of 0.1 in 100 ms from rest gives 0.4 * 0.001 = 0.0004 per ms. The floor of 1 ms
            // avoids dividing by zero.
            const float g = 1.0f / static_cast<float>(std::max<std::int64_t>(time - track.lastTime, 1));
            track.velocityX = 0.4f * (box.x - track.box.x) * g + 0.6f * track.velocityX;
            track.velocityY = 0.4f * (box.y - track.box.y) * g + 0.6f * track.velocityY;
            track.lastTime = time;
            track.box = box;
            track.track.keys.push_back({time, box});
            if (face.described)
                track.UpdateAppearance(face.embedding);
            // A new thumbnail is cut only when the face has grown by more than 15 percent, so
            // larger views win without a new cut for each picture.
            if (track.track.thumbnail.empty() || area > 1.15f * track.thumbnailArea) {
                thumbnail(face, track.track);
                track.thumbnailArea = area;
            }
        } else if (face.described) {
            // Only a described face opens a track; one that is neither matched nor described is
            // dropped.
            WorkTrack& track = m_tracks.emplace_back();
            track.lastTime = time;
            track.box = box;
            track.UpdateAppearance(face.embedding);
            thumbnail(face, track.track);
            track.thumbnailArea = area;
            track.track.keys.push_back({time, box});
        }
    }
}

std::vector<U7FacePrivacyTrack> FaceTracker::Finish() const
{
    // Each track starts as its own group, and joining links one root to another.
    std::vector<std::size_t> parent(m_tracks.size());
    std::iota(parent.begin(), parent.end(), std::size_t{0});
    for (std::size_t a = 0; a < m_tracks.size(); ++a) {
        for (std::size_t b = a + 1; b < m_tracks.size(); ++b) {
            const WorkTrack& ta = m_tracks[a];
            const WorkTrack& tb = m_tracks[b];
            if (!ta.hasAppearance || !tb.hasAppearance || ta.track.keys.empty() || tb.track.keys.empty() ||
                SeenApartAtOnce(ta.track, tb.track))
                continue;
            // Compares tracks that follow one another. Where their time spans overlap or touch,
            // the pair is skipped.
            std::int64_t gap = 0;
            if (ta.track.keys.back().time < tb.track.keys.front().time)
                gap = tb.track.keys.front().time - ta.track.keys.back().time;
            else if (tb.track.keys.back().time < ta.track.keys.front().time)
                gap = ta.track.keys.front().time - tb.track.keys.back().time;
            else
                continue;
            // A gap of 2000 ms needs a similarity of 0.5, one of 1000 ms needs 0.55.
            const float needed = gap > kLongJoinGapMs ? 0.5f : 0.55f;
            if (Cosine(ta.mean, tb.mean) >= needed)
                parent[Root(parent, b)] = Root(parent, a);
        }
    }

    std::vector<U7FacePrivacyTrack> groups;
    // Maps a root to its place in groups, -1 until its first track turns up. That track founds the
    // group and brings its thumbnail.
    std::vector<std::ptrdiff_t> groupOfRoot(m_tracks.size(), -1);
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        const std::size_t root = Root(parent, i);
        if (groupOfRoot[root] < 0) {
            groupOfRoot[root] = std::ssize(groups);
            groups.push_back(m_tracks[i].track);
            continue;
        }
        U7FacePrivacyTrack& group = groups[static_cast<std::size_t>(groupOfRoot[root])];
        const U7FacePrivacyTrack& member = m_tracks[i].track;
        group.keys.insert(group.keys.end(), member.keys.begin(), member.keys.end());
        if (group.thumbnail.empty()) {
            group.thumbnail = member.thumbnail;
            group.thumbnailWidth = member.thumbnailWidth;
            group.thumbnailHeight = member.thumbnailHeight;
        }
    }

    std::vector<U7FacePrivacyTrack> kept;
    for (U7FacePrivacyTrack& group : groups) {
        // Joined keys were appended track by track; the count below and the order of the result
        // need them by time.
        std::ranges::stable_sort(group.keys, {}, &U7FacePrivacyTrackKey::time);
        int distinct = 0;
        std::int64_t counted = 0;
        for (const auto& key : group.keys) {
            // Keys at 0 and 7 count as one sample, keys at 0 and 8 as two.
            if (distinct == 0 || key.time > counted + kSameSampleMs) {
                ++distinct;
                counted = key.time;
            }
        }
        // A face seen in a single sample is dropped, unless the run had just one picture and no
        // second sighting was possible.
        if (m_samples < 2 || distinct >= 2)
            kept.push_back(std::move(group));
    }
    // Ids follow the first appearance and start at 1. front() is valid because a track gets its
    // first key when it is opened.
    std::ranges::stable_sort(kept, {}, [](const U7FacePrivacyTrack& t) { return t.keys.front().time; });
    for (std::size_t i = 0; i < kept.size(); ++i)
        kept[i].id = static_cast<int>(i) + 1;
    return kept;
}
