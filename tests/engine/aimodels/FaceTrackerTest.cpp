#include "aimodels/FaceTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Embedding = FaceTracker::Embedding;

/// A unit vector along `axis`, turned towards `other` until its cosine with the axis is `cosine`.
Embedding Look(std::size_t axis, float cosine = 1, std::size_t other = 0)
{
    constexpr std::size_t kLength = 128;
    Embedding e(kLength);
    e[axis] = cosine;
    if (cosine < 1)
        e[other] = std::sqrt(1 - cosine * cosine);
    return e;
}

FaceTracker::Face Face(float x, float y, const Embedding& look)
{
    FaceTracker::Face face;
    face.detection.x = x;
    face.detection.y = y;
    face.detection.w = 0.1f;
    face.detection.h = 0.1f;
    face.detection.score = 1;
    face.embedding = look;
    face.described = true;
    return face;
}

void Thumb(const FaceTracker::Face&, U7FacePrivacyTrack& track)
{
    track.thumbnail = {1, 2, 3, 255};
    track.thumbnailWidth = track.thumbnailHeight = 1;
}

TEST(FaceTracker, APersonWhoComesBackIsOneTrackAndTwoPeopleAtOnceAreTwo)
{
    FaceTracker tracker;
    // Two people side by side, and a third seen once only.
    for (const std::int64_t t : {0, 120, 240})
        tracker.AddFaces(t, {Face(0.1f, 0.1f, Look(0)), Face(0.6f, 0.1f, Look(1))}, Thumb);
    tracker.AddFaces(360, {Face(0.4f, 0.8f, Look(2))}, Thumb);
    // The first one comes back far away, looking alike enough to be joined after the gap but not to be picked up.
    for (const std::int64_t t : {3000, 3120})
        tracker.AddFaces(t, {Face(0.8f, 0.8f, Look(0, 0.52f, 3))}, Thumb);

    const std::vector<U7FacePrivacyTrack> tracks = tracker.Finish();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].id, 1);
    EXPECT_EQ(tracks[1].id, 2);
    std::vector<std::int64_t> times;
    for (const auto& key : tracks[0].keys)
        times.push_back(key.time);
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 120, 240, 3000, 3120}));
    EXPECT_FLOAT_EQ(tracks[0].keys.back().box.x, 0.8f);
    EXPECT_EQ(tracks[1].keys.size(), 3u);
    EXPECT_FLOAT_EQ(tracks[1].keys.front().box.x, 0.6f);
    EXPECT_EQ(tracks[0].thumbnailWidth, 1);
}

} // namespace
