/*
 * Runs the beauty retouch's colour, warp and mask code on drawn pictures with hand-set landmarks
 * and poses, so that expected pixels can be worked out in advance. The pass tests share one
 * pattern: build a state with one slider set, put the face into a fresh cache, retouch a copy of
 * the picture and compare it with the untouched one. The changed pixels must be numerous enough to
 * prove an effect and, where a region is given, must lie inside it. The shape and warp tests skip
 * the picture where they can and check moved landmarks or warp tables as numbers. Tables and masks
 * are cached inside the objects handed to the passes, which is why most cases start with a new
 * cache and a few reuse one on purpose.
 */
#include "BeautyFace.h"

#include "beauty/BeautyMasks.h"
#include "beauty/BeautyPasses.h"

#include <opencv2/imgproc.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace beauty;
using enum BeautyParam;

const cv::Size kPicture(360, 420);
const cv::Point2f kEyes(180, 190);
constexpr float kEyeDistance = 56;

// The enum's value is the row in kBeautyParams. The slider test casts rows back to the enum, so
// the enum and the table must keep the same order.
const char* KeyOf(BeautyParam param)
{
    return kBeautyParams[static_cast<std::size_t>(param)].key;
}

// Switches both the face and the body on, so one helper serves both kinds of slider. The other
// values keep their defaults, so a change in the picture comes from `param` alone.
U7BeautyRetouchState FaceState(BeautyParam param, int value)
{
    U7BeautyRetouchState state;
    state.faceEnabled = true;
    state.bodyEnabled = true;
    state.values[static_cast<std::size_t>(param)] = value;
    return state;
}

// The landmarks are set by hand, so the passes have a face to work on without a landmark model
// having run. The box is derived from the same points to keep the two consistent.
FrameCache CacheWithFace(const Landmarks& points)
{
    FrameCache cache;
    FaceTrack face;
    face.landmarks = points;
    face.hasLandmarks = true;
    face.box = cv::boundingRect(points);
    cache.faces.push_back(face);
    return cache;
}

// Returns a mask of 255 where the pictures differ by more than 2 grey levels, which ignores
// rounding noise. The channels are weighted as for grey: a difference of 3 in all three counts as
// 3 and is marked, while 10 in blue alone comes to about 1 and is not.
cv::Mat ChangedPixels(const cv::Mat& before, const cv::Mat& after)
{
    cv::Mat difference;
    cv::absdiff(before, after, difference);
    cv::Mat gray;
    cv::cvtColor(difference, gray, cv::COLOR_BGR2GRAY);
    return gray > 2;
}

// Each list is filled as a hull of its own, so two eyes do not join across the nose. `grow` is in
// pixels here; callers with a share of the face's length multiply first. Without lists the mask
// stays empty.
cv::Mat AreaAround(const Landmarks& points, std::initializer_list<IndexList> lists, float grow)
{
    cv::Mat area = cv::Mat::zeros(kPicture, CV_8UC1);
    for (const IndexList list : lists)
        FillLandmarkHull(area, points, {0, 0}, list);
    // An odd side keeps the ellipse centred: grow 10 gives 21 pixels, which reach 10 to each side,
    // and grow 0 gives 1, which changes nothing.
    const int side = 2 * cvRound(grow) + 1;
    cv::dilate(area, area, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side)));
    return area;
}

cv::Mat WarpedArea(const Landmarks& points)
{
    FaceTrack face;
    face.landmarks = points;
    face.hasLandmarks = true;
    const cv::Rect roi = FaceRoiFromLandmarks(face, kPicture.width, kPicture.height);
    // A third of the longer side, but at least 48 pixels: a region of 150 x 180 gets 60, one of 90
    // x 120 would get 40 and is raised to 48.
    const int margin = std::max(std::max(roi.width, roi.height) / 3, 48);
    cv::Mat area = cv::Mat::zeros(kPicture, CV_8UC1);
    // The widened rectangle can reach past the picture, and cutting out a part of a cv::Mat beyond
    // its bounds throws, so it is intersected with the picture first.
    area(cv::Rect(roi.x - margin, roi.y - margin, roi.width + 2 * margin, roi.height + 2 * margin) &
         cv::Rect({0, 0}, kPicture))
        .setTo(255);
    return area;
}

TEST(BeautyPasses, EveryFaceSliderChangesTheFaceWhereItShouldAndNowhereElse)
{
    const Landmarks points = test::FaceAt(kEyes, kEyeDistance);
    const cv::Mat picture = test::DrawFace(kPicture, points);
    const float size = FaceFrame::Of(points).size;
    constexpr std::array kNose = {168, 6, 197, 195, 5, 4, 1, 2, 94, 98, 327, 48, 278};
    // An initializer_list only points at its elements, and the map below copies these structs
    // without copying the lists' arrays. They therefore have to stay named locals that live as
    // long as the map.
    const struct {
        std::initializer_list<IndexList> lists;
        float grow; ///< In face lengths.
    } kWhole{{mesh::kFaceOval}, 0.1f}, kFolds{{mesh::kFoldA, mesh::kFoldB}, 0.1f},
        kUnderEyes{{mesh::kUnderEyeA, mesh::kUnderEyeB}, 0.2f}, kEyeAreas{{mesh::kEyeA, mesh::kEyeB}, 0.2f},
        kMouth{{mesh::kLips}, 0.2f}, kNoseArea{{kNose}, 0.2f}, kBrows{{mesh::kBrowA, mesh::kBrowB}, 0.2f},
        kContour{{}, 0};
    const std::map<BeautyParam, decltype(kWhole)> where = {
        {Smooth, kWhole},         {Whiten, kWhole},           {Sharpen, kWhole},
        {Nasolabial, kFolds},     {Pouch, kUnderEyes},        {Teeth, kMouth},
        {SlimFace, kContour},     {FaceWidth, kContour},      {Chin, kContour},
        {Forehead, kContour},     {EyeSize, kEyeAreas},       {EyeBright, kEyeAreas},
        {EyeDistance, kEyeAreas}, {EyeOpenCorner, kEyeAreas}, {EyeHeight, kEyeAreas},
        {EyeTilt, kEyeAreas},     {NoseSlim, kNoseArea},      {NoseBridge, kNoseArea},
        {NoseRoot, kNoseArea},    {NoseWidth, kNoseArea},     {NoseHeight, kNoseArea},
        {MouthSmile, kMouth},     {MouthSize, kMouth},        {LipThickness, kMouth},
        {MouthHeight, kMouth},    {BrowTilt, kBrows},         {BrowDistance, kBrows},
        {BrowHeight, kBrows},     {BrowLength, kBrows},       {BrowWidth, kBrows},
        {BrowPeak, kBrows},
    };
    for (std::size_t row = 0; row < kBeautyParams.size(); ++row) {
        const auto param = static_cast<BeautyParam>(row);
        if (kBeautyParams[row].group == BeautyGroup::Body)
            continue;
        // Stops the test when a face slider is added to the table without an entry in the map,
        // before at() could throw.
        ASSERT_TRUE(where.contains(param)) << KeyOf(param);
        // The contour sliders carry an empty list, which selects the whole warped area instead of
        // the surroundings of a feature.
        const auto& [lists, grow] = where.at(param);
        // The contour's warp stretches what lies between the face and the border of the area warped around it.
        const cv::Mat allowed = lists.size() > 0 ? AreaAround(points, lists, grow * size) : WarpedArea(points);
        // A two-sided value acts both ways; a one-sided one only above its neutral 0.
        for (const int value : kBeautyParams[row].neutral == 50 ? std::vector{0, 100} : std::vector{100}) {
            SCOPED_TRACE(std::string(KeyOf(param)) + " at " + std::to_string(value));
            const U7BeautyRetouchState state = FaceState(param, value);
            ASSERT_TRUE(state.NeedFace());
            // A new cache for each value, so no mask or warp table of the previous run can
            // influence this one.
            FrameCache cache = CacheWithFace(points);
            cv::Mat retouched = picture.clone();
            // Colour comes first and works on the unmoved face, where the landmarks still match
            // the pixels; the deformation then moves the coloured result.
            ApplyColorPass(retouched, cache.faces[0], state);
            if (state.NeedDeform())
                ApplyFaceDeformation(retouched, cache, state);

            const cv::Mat changed = ChangedPixels(picture, retouched);
            EXPECT_GT(cv::countNonZero(changed), 20);
            // Whatever remains after the allowed area is cleared was changed outside it, and a
            // single such pixel fails the test.
            cv::Mat stray = changed.clone();
            stray.setTo(0, allowed);
            EXPECT_EQ(cv::countNonZero(stray), 0);
        }
    }
}

TEST(BeautyPasses, EveryBodySliderMovesItsPartOfTheBody)
{
    // A stick figure and the pose of it, standing in the middle of the picture.
    const std::array<cv::Point2f, BodyPose::kPointCount> pose = {{
        {180, 60},
        {172, 52},
        {188, 52},
        {164, 56},
        {196, 56},
        {140, 110},
        {220, 110},
        {120, 170},
        {240, 170},
        {110, 225},
        {250, 225},
        {155, 230},
        {205, 230},
        {150, 310},
        {210, 310},
        {148, 390},
        {212, 390},
    }};
    cv::Mat picture(cv::Size(360, 440), CV_8UC3, cv::Scalar(200, 200, 200));
    // Pairs of indices into `pose`: the arms run 5-7-9 and 6-8-10, the legs 11-13-15 and 12-14-16,
    // and the rest closes the trunk. Reordering the pose means changing these too.
    constexpr std::pair<int, int> kBones[] = {{5, 6},  {5, 7},   {7, 9},   {6, 8},   {8, 10},  {5, 11},
                                              {6, 12}, {11, 12}, {11, 13}, {13, 15}, {12, 14}, {14, 16}};
    for (const auto& [from, to] : kBones)
        cv::line(picture, pose[from], pose[to], cv::Scalar(60, 40, 30), 9, cv::LINE_AA);
    cv::circle(picture, pose[0], 26, cv::Scalar(80, 120, 190), cv::FILLED, cv::LINE_AA);

    // LongLeg may touch rows 200 to 439 and SmallHead rows 0 to 149. BodySlim may touch the whole
    // picture, so the direction of its movement is checked separately after the loop.
    const struct {
        BeautyParam param;
        cv::Rect where; ///< Rows and columns of the figure that may change.
    } cases[] = {
        {BodySlim, cv::Rect(0, 0, 360, 440)},
        {LongLeg, cv::Rect(0, 200, 360, 240)},
        {SmallHead, cv::Rect(0, 0, 360, 150)},
    };
    for (const auto& [param, where] : cases) {
        SCOPED_TRACE(KeyOf(param));
        const U7BeautyRetouchState state = FaceState(param, 100);
        ASSERT_TRUE(state.NeedBody());
        FrameCache cache;
        int runs = 0;
        cv::Mat retouched = picture.clone();
        // The callback takes the place of the pose model: it hands out the fixed pose and counts
        // its calls. With an empty cache the reshape has to ask for the pose, and it must do so
        // once only.
        ApplyBodyReshape(retouched, cache, 0, state, [&](const cv::Mat&, BodyPose& found) {
            ++runs;
            found.points = pose;
            found.valid = true;
            return true;
        });
        EXPECT_EQ(runs, 1);
        const cv::Mat changed = ChangedPixels(picture, retouched);
        EXPECT_GT(cv::countNonZero(changed), 50);
        cv::Mat stray = changed.clone();
        stray(where).setTo(0);
        EXPECT_EQ(cv::countNonZero(stray), 0);
    }
    // Slimming draws the wrists in: the arm's ink moves toward the middle.
    FrameCache cache;
    cv::Mat slim = picture.clone();
    ApplyBodyReshape(slim, cache, 1, FaceState(BodySlim, 100), [&](const cv::Mat&, BodyPose& found) {
        found.points = pose;
        found.valid = true;
        return true;
    });
    EXPECT_GT(picture.at<cv::Vec3b>(225, 123)[0], 150);
    EXPECT_LT(slim.at<cv::Vec3b>(225, 123)[0], 150) << "the left wrist's ink moved in to where the slimmer wrist is";
}

TEST(BeautyPasses, NoPersonFoundLeavesThePictureAndAskedAgainNextFrame)
{
    const cv::Mat picture(cv::Size(120, 90), CV_8UC3, cv::Scalar(10, 20, 30));
    // One cache serves all three frames. If a search without a result were remembered, the count
    // at the end would be below 3.
    FrameCache cache;
    int runs = 0;
    const auto nobody = [&](const cv::Mat&, BodyPose&) {
        ++runs;
        return false;
    };
    for (int frame = 0; frame < 3; ++frame) {
        cv::Mat retouched = picture.clone();
        ApplyBodyReshape(retouched, cache, frame, FaceState(LongLeg, 100), nobody);
        EXPECT_EQ(cv::countNonZero(ChangedPixels(picture, retouched)), 0);
    }
    EXPECT_EQ(runs, 3);
}

// The sliders of a feature are set to 100 together, so the limit is tested on their combined
// movement and not on one slider at a time.
TEST(BeautyShape, EachFeatureMovesOnlyItsOwnLandmarksAndWithinItsLimit)
{
    const Landmarks points = test::FaceAt(kEyes, kEyeDistance);
    const float size = FaceFrame::Of(points).size;
    const auto isBrow = [](int i) {
        return std::ranges::find(mesh::kBrowA, i) != mesh::kBrowA.end() ||
               std::ranges::find(mesh::kBrowB, i) != mesh::kBrowB.end();
    };
    // Limits are shares of the face's length: for a face 150 pixels long, 0.024 allows a brow
    // landmark 3.6 pixels. The predicates judge a landmark by its index or its place before the
    // move, never by where it ended up.
    const struct {
        std::initializer_list<BeautyParam> params;
        float limit; ///< Of the face's length.
        std::function<bool(int)> mayMove;
    } cases[] = {
        {{BrowTilt, BrowDistance, BrowLength, BrowWidth, BrowPeak}, 0.024f, isBrow},
        {{EyeSize, EyeDistance, EyeOpenCorner, EyeHeight, EyeTilt},
         0.032f,
         [&](int i) { return Length(At(points, i) - kEyes) < size * 0.45f; }},
        {{NoseSlim, NoseBridge, NoseRoot, NoseWidth, NoseHeight},
         0.028f,
         [&](int i) { return Length(At(points, i) - At(points, mesh::kNoseTip)) < size * 0.4f; }},
        {{MouthSize, LipThickness, MouthHeight},
         0.026f,
         [&](int i) { return Length(At(points, i) - At(points, mesh::kUpperInnerLip)) < size * 0.3f; }},
    };
    for (const auto& [params, limit, mayMove] : cases) {
        U7BeautyRetouchState state;
        state.faceEnabled = true;
        for (const BeautyParam param : params)
            state.values[static_cast<std::size_t>(param)] = 100;
        Landmarks moved = points;
        MoveFaceLandmarks(moved, state);
        float farthest = 0;
        for (int i = 0; i < kLandmarkCount; ++i) {
            const float step = Length(At(moved, i) - At(points, i));
            farthest = std::max(farthest, step);
            // Landmarks of other features must not move at all, hence the comparison with exactly
            // 0 instead of a tolerance.
            if (!mayMove(i))
                EXPECT_EQ(step, 0) << KeyOf(*params.begin()) << " moved landmark " << i;
        }
        // Half a pixel proves that the sliders act. The 0.001 added to the upper limit only
        // absorbs float rounding.
        EXPECT_GT(farthest, 0.5f) << KeyOf(*params.begin());
        EXPECT_LE(farthest, limit * size + 0.001f) << KeyOf(*params.begin());
    }
    // With nothing but the face switched on, the default values must leave every coordinate
    // exactly as it was.
    Landmarks neutral = points;
    U7BeautyRetouchState state;
    state.faceEnabled = true;
    MoveFaceLandmarks(neutral, state);
    EXPECT_EQ(neutral, points);
}

TEST(BeautyShape, ReachOfSingleMovesFollowsTheirRules)
{
    const Landmarks points = test::FaceAt(kEyes, kEyeDistance);
    const FaceFrame frame = FaceFrame::Of(points);
    Landmarks chin = points;
    MoveFaceLandmarks(chin, FaceState(Chin, 100));
    // 6 pixels down the face, but never beyond 3.8 % of its length.
    EXPECT_NEAR(Dot(At(chin, mesh::kChin) - At(points, mesh::kChin), frame.down), std::min(6.0f, frame.size * 0.038f),
                0.01f);

    Landmarks smile = points;
    MoveFaceLandmarks(smile, FaceState(MouthSmile, 100));
    // Half the mouth's width, but no less than 4.5 % of the face's length, so a very narrow mouth
    // still smiles. With a radius of 20 the corner rises 4.4 pixels; the minus sign below is there
    // because `down` is the positive direction.
    const float radius = std::max(Length(At(points, 291) - At(points, 61)) * 0.5f, frame.size * 0.045f);
    EXPECT_NEAR(-Dot(At(smile, 61) - At(points, 61), frame.down), radius * 0.22f, 0.01f);
    for (const int nose : {1, 2, 94, 168})
        EXPECT_EQ(At(smile, nose), At(points, nose));

    Landmarks narrower = points, wider = points;
    MoveFaceLandmarks(narrower, FaceState(NoseSlim, 100));
    MoveFaceLandmarks(wider, FaceState(NoseSlim, 0));
    // 0 and 100 are equally strong in opposite directions, so the wing's two shifts must mirror
    // each other.
    EXPECT_NEAR(At(narrower, 98).x - At(points, 98).x, At(points, 98).x - At(wider, 98).x, 0.01f);
    EXPECT_GT(At(narrower, 98).x, At(points, 98).x) << "the left wing moves toward the ridge";
}

TEST(BeautyWarp, MeshWarpKeepsWhatDoesNotMoveAndBuildsOncePerPointSet)
{
    cv::Mat region(cv::Size(80, 60), CV_8UC3);
    cv::randu(region, 0, 255);
    const cv::Mat original = region.clone();
    PointList source, destination;
    // The anchors go into both lists at the region's border. The single point added after them
    // starts out equal in both, so the first warp has to return the picture bit for bit.
    AddBorderAnchors(source, destination, region.cols, region.rows);
    source.push_back({40, 30});
    destination.push_back({40, 30});
    WarpCache cache;
    WarpWithCache(region, cache, source, destination);
    EXPECT_EQ(cv::norm(region, original, cv::NORM_INF), 0);

    destination.back() = {44, 30};
    WarpWithCache(region, cache, source, destination);
    EXPECT_GT(cv::norm(region, original, cv::NORM_INF), 0);
    const std::uint64_t key = cache.key;
    const float* tables = cache.mapX.ptr<float>();
    // The warp writes into `region` itself. Without restoring the original, the next call would
    // warp an already warped picture.
    region = original.clone();
    WarpWithCache(region, cache, source, destination);
    EXPECT_EQ(cache.mapX.ptr<float>(), tables) << "the same points reuse the tables";
    // Even a thousandth of a pixel must give another key, or tables built for slightly different
    // points would be reused.
    destination.back() = {44, 30.001f};
    WarpWithCache(region, cache, source, destination);
    EXPECT_NE(cache.key, key);

    // A region only 3 pixels wide is passed over although its points differ, and the key staying 0
    // shows that no tables were recorded for it.
    cv::Mat thin(cv::Size(3, 100), CV_8UC3, cv::Scalar(1, 2, 3));
    WarpCache untouched;
    WarpWithCache(thin, untouched, {{0, 0}, {2, 0}, {1, 90}}, {{0, 0}, {2, 0}, {1, 50}});
    EXPECT_EQ(untouched.key, 0u);
}

TEST(BeautyWarp, ATriangleTurnedOverKeepsItsPixels)
{
    // The first case shifts the triangle by 2, so pixel (32, 20) reads from (30, 20). The second
    // swaps two corners, which mirrors it about x = 30: followed literally, the pixel would read
    // from (28, 20), but a triangle turned over is left out and the pixel reads from itself.
    const PointList source = {{10, 10}, {50, 10}, {30, 40}};
    const struct {
        PointList destination;
        cv::Point2f from; ///< Where the pixel at (32, 20) is taken from.
    } cases[] = {
        {{{12, 10}, {52, 10}, {32, 40}}, {30, 20}},
        {{{50, 10}, {10, 10}, {30, 40}}, {32, 20}},
    };
    for (const auto& [destination, from] : cases) {
        cv::Mat mapX, mapY;
        ASSERT_TRUE(BuildTriangleWarpMaps(mapX, mapY, 64, 56, source, destination, {}, {}));
        EXPECT_NEAR(mapX.at<float>(20, 32), from.x, 0.001f);
        EXPECT_NEAR(mapY.at<float>(20, 32), from.y, 0.001f);
    }
}

TEST(BeautyWarp, ADenseCloudShiftedAsOneTakesEveryPixelAmongItAlong)
{
    // Points this close make triangles too small to keep; a pixel inside one still moves with those around it.
    for (const int seed : {7, 9, 10}) {
        SCOPED_TRACE(seed);
        cv::RNG random(static_cast<std::uint64_t>(seed));
        PointList source, destination;
        AddBorderAnchors(source, destination, 40, 40);
        // 120 points in a square of 20 x 20 pixels lie mostly closer together than two pixels. The
        // fixed seeds make the same triangles in each run.
        for (int i = 0; i < 120; ++i) {
            const cv::Point2f p(random.uniform(10.0f, 30.0f), random.uniform(10.0f, 30.0f));
            source.push_back(p);
            destination.push_back(p + cv::Point2f(2, 0));
        }
        cv::Mat mapX, mapY;
        ASSERT_TRUE(BuildTriangleWarpMaps(mapX, mapY, 40, 40, source, destination, {}, {}));
        // This block lies well inside the shifted cloud, which covers about x 12 to 32 and y 10 to
        // 30. The tables hold the place each pixel is read from, so a shift of 2 to the right
        // reads from x - 2: pixel (20, 18) from (18, 18).
        for (int y = 16; y < 24; ++y) {
            for (int x = 18; x < 26; ++x) {
                EXPECT_NEAR(mapX.at<float>(y, x), static_cast<float>(x - 2), 0.01f) << x << "," << y;
                EXPECT_NEAR(mapY.at<float>(y, x), static_cast<float>(y), 0.01f) << x << "," << y;
            }
        }
    }
}

TEST(BeautyWarp, GuardedMouthIsNotDrawnOverTheLips)
{
    // A mouth opening stretched down while its lips stay: outside them, no pixel is taken from inside the old mouth.
    PointList source, destination;
    AddBorderAnchors(source, destination, 100, 100);
    for (const cv::Point2f p : {cv::Point2f(40, 45), cv::Point2f(60, 45), cv::Point2f(60, 55), cv::Point2f(40, 55)}) {
        source.push_back(p);
        // Only the two lower corners move, so the opening grows from 10 to 22 rows. Pixel (50, 60)
        // then reads from y = 45 + 15 * 10 / 22, about 51.8, which is inside the old mouth and
        // outside the lips.
        destination.push_back(p + cv::Point2f(0, p.y > 50 ? 12 : 0));
    }
    cv::Mat oldMouth = cv::Mat::zeros(cv::Size(100, 100), CV_8UC1);
    cv::rectangle(oldMouth, cv::Rect(40, 45, 20, 10), 255, cv::FILLED);
    cv::Mat movedLips = cv::Mat::zeros(oldMouth.size(), CV_8UC1);
    cv::rectangle(movedLips, cv::Rect(40, 45, 20, 10), 255, cv::FILLED);
    // The unguarded run must show mouth pixels outside the lips. It proves that the scene provokes
    // them, so that a count of 0 in the guarded run means something.
    for (const bool guarded : {false, true}) {
        cv::Mat mapX, mapY;
        ASSERT_TRUE(BuildTriangleWarpMaps(mapX, mapY, 100, 100, source, destination, guarded ? oldMouth : cv::Mat(),
                                          guarded ? movedLips : cv::Mat()));
        int fromTheMouth = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                // Adding 0.5 and cutting off the fraction rounds to the nearest pixel, as the
                // coordinates are not negative.
                const cv::Point from(static_cast<int>(mapX.at<float>(y, x) + 0.5f),
                                     static_cast<int>(mapY.at<float>(y, x) + 0.5f));
                const bool moved = from != cv::Point(x, y);
                if (moved && movedLips.at<std::uint8_t>(y, x) == 0 && oldMouth.at<std::uint8_t>(from) != 0)
                    ++fromTheMouth;
            }
        }
        EXPECT_EQ(fromTheMouth > 0, !guarded);
    }
}

TEST(BeautyWarp, ContourMovesFullyAtItsEndsAndNotInItsMiddle)
{
    Landmarks points(kLandmarkCount, cv::Point2f(0, 0));
    std::array<int, 11> contour{};
    for (int k = 0; k < 11; ++k) {
        contour[k] = 100 + k;
        At(points, contour[k]) = {static_cast<float>(10 * k), 0};
    }
    Landmarks moves(kLandmarkCount, cv::Point2f(0, 0));
    // The sideways part is scaled by 0.5 and the downward part by 1: the first end's {2, 4}
    // becomes (1, 4), the last end's {-2, 4} becomes (-1, 4). The sixth of the eleven points is
    // the middle, where both influences must have faded to nothing.
    DisplaceContour(moves, points, contour, {2, 4}, {-2, 4}, 1, 0.5f, {1, 0}, {0, 1});
    EXPECT_EQ(At(moves, 100), cv::Point2f(1, 4));
    EXPECT_EQ(At(moves, 110), cv::Point2f(-1, 4));
    EXPECT_EQ(At(moves, 105), cv::Point2f(0, 0));
}

TEST(BeautyMasks, MasksAndTonesFollowTheirThresholds)
{
    const Landmarks points = test::FaceAt(kEyes, kEyeDistance);
    // Sweeping the landmarks down by half a pixel yields no mask at all, while 12 pixels do.
    EXPECT_EQ(cv::countNonZero(SweptLandmarkMask(kPicture, points, mesh::kUnderEyeA, {0, 1}, 0.5f)), 0);
    EXPECT_GT(cv::countNonZero(SweptLandmarkMask(kPicture, points, mesh::kUnderEyeA, {0, 1}, 12)), 0);
    constexpr std::array kBeyondTheMesh = {478, 500, 9999};
    cv::Mat nothing = cv::Mat::zeros(kPicture, CV_8UC1);
    // Indices past the end of the mesh must be skipped instead of read, and two points enclose no
    // area, so neither call may draw anything.
    FillLandmarkHull(nothing, points, {0, 0}, kBeyondTheMesh);
    FillLandmarkPolygon(nothing, points, {0, 0}, std::array{1, 2});
    EXPECT_EQ(cv::countNonZero(nothing), 0);

    // Grey-white inside the mouth is teeth, pink is not.
    const cv::Mat mouth(cv::Size(10, 10), CV_8UC1, cv::Scalar(255));
    for (const auto& [colour, teeth] :
         {std::pair{cv::Scalar(200, 200, 200), true}, std::pair{cv::Scalar(200, 160, 255), false}}) {
        const cv::Mat picture(mouth.size(), CV_8UC3, colour);
        EXPECT_EQ(cv::countNonZero(TeethMask(picture, mouth)) > 0, teeth);
    }

    // Dark lines are lifted; what is already bright stays.
    cv::Mat skin(cv::Size(40, 40), CV_8UC3, cv::Scalar(120, 140, 180));
    cv::line(skin, {0, 20}, {39, 20}, cv::Scalar(60, 70, 90), 2);
    const cv::Mat before = skin.clone();
    LiftDarkDetails(skin, cv::Mat(skin.size(), CV_8UC1, cv::Scalar(255)), 2);
    EXPECT_GT(skin.at<cv::Vec3b>(20, 20)[2], before.at<cv::Vec3b>(20, 20)[2]);
    EXPECT_EQ(skin.at<cv::Vec3b>(5, 5), before.at<cv::Vec3b>(5, 5));

    FaceTrack corner;
    // The track has only a box, which ends at (40, 40). The region reaches 13 pixels further right
    // and 11 further down, and its negative left and top are cut to 0, which gives 53 x 51.
    corner.box = {-20, -10, 60, 50};
    EXPECT_EQ(FaceRoiFromLandmarks(corner, 100, 80), cv::Rect(0, 0, 53, 51));
}

TEST(BeautyPasses, ColourPassFollowsItsMeasures)
{
    const Landmarks points = test::FaceAt(kEyes, kEyeDistance);
    // Whitening a face of flat skin lifts its lightness by 14 steps where the mask is full.
    cv::Mat flat(kPicture, CV_8UC3, cv::Scalar(120, 150, 200));
    FrameCache cache = CacheWithFace(points);
    cv::Mat white = flat.clone();
    ApplyColorPass(white, cache.faces[0], FaceState(Whiten, 100));
    // In 8-bit Lab, OpenCV stretches lightness to 0 to 255, so the 14 steps are about 5.5 on the
    // usual scale of 100.
    cv::Mat labBefore, labAfter;
    cv::cvtColor(flat, labBefore, cv::COLOR_BGR2Lab);
    cv::cvtColor(white, labAfter, cv::COLOR_BGR2Lab);
    const cv::Point cheek(cvRound(kEyes.x - 40), cvRound(kEyes.y + 60));
    EXPECT_NEAR(labAfter.at<cv::Vec3b>(cheek)[0] - labBefore.at<cv::Vec3b>(cheek)[0], 14, 1);
    const std::uint64_t masks = cache.faces[0].maskHash;
    ApplyColorPass(white, cache.faces[0], FaceState(Whiten, 100));
    EXPECT_EQ(cache.faces[0].maskHash, masks) << "the same face keeps its masks";

    // A closed mouth gets no teeth whitening.
    Landmarks closed = points;
    for (const int lip : mesh::kInnerLips)
        At(closed, lip).y = At(points, mesh::kUpperInnerLip).y;
    const cv::Mat picture = test::DrawFace(kPicture, points);
    FrameCache closedCache = CacheWithFace(closed);
    cv::Mat teeth = picture.clone();
    ApplyColorPass(teeth, closedCache.faces[0], FaceState(Teeth, 100));
    EXPECT_EQ(cv::countNonZero(ChangedPixels(picture, teeth)), 0);

    // A face just beyond the right edge leaves a rectangle 7 pixels wide in the picture.
    FaceTrack narrow;
    // The box starts at x = 361 and its region at 353, so columns 353 to 359 remain in the
    // picture. The pass has to leave so narrow a strip alone.
    narrow.box = {static_cast<float>(kPicture.width + 1), 10, 10, 100};
    ASSERT_EQ(FaceRoiFromLandmarks(narrow, kPicture.width, kPicture.height).width, 7);
    cv::Mat untouched = picture.clone();
    ApplyColorPass(untouched, narrow, FaceState(Smooth, 100));
    EXPECT_EQ(cv::countNonZero(ChangedPixels(picture, untouched)), 0);
}

TEST(BeautyPasses, RetouchedSkinMeetsTheEyesAndLipsWithoutARimOrAStep)
{
    // Grainy skin with dark eyes and lips, and nothing else that smoothing would even out.
    const Landmarks points = test::FaceAt(kEyes, kEyeDistance);
    cv::Mat picture(kPicture, CV_8UC3, cv::Scalar(120, 150, 200));
    cv::Mat grain(kPicture, CV_8UC3);
    cv::RNG(5).fill(grain, cv::RNG::UNIFORM, 0, 16);
    picture -= grain;
    cv::Mat eyes = cv::Mat::zeros(kPicture, CV_8UC1);
    FillLandmarkPolygon(eyes, points, {0, 0}, mesh::kEyeA);
    FillLandmarkPolygon(eyes, points, {0, 0}, mesh::kEyeB);
    picture.setTo(cv::Scalar(40, 40, 50), eyes);
    cv::Mat lips = cv::Mat::zeros(kPicture, CV_8UC1);
    FillLipsMask(lips, points, {0, 0});
    picture.setTo(cv::Scalar(60, 50, 150), lips);
    const std::initializer_list<IndexList> kept = {mesh::kEyeA, mesh::kEyeB, mesh::kOuterLipOutline};
    // A ring from 4 to 10 pixels around the eyes and lips: close enough to show a rim, far enough
    // out to leave the features' own edges aside.
    cv::Mat beside = AreaAround(points, kept, 10);
    beside.setTo(0, AreaAround(points, kept, 4));
    const auto lightness = [](const cv::Mat& bgr) {
        cv::Mat lab;
        cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
        cv::Mat l;
        cv::extractChannel(lab, l, 0);
        // Float is needed because the differences taken below can be negative, and 8-bit
        // subtraction would cut those to 0.
        l.convertTo(l, CV_32F);
        return l;
    };

    // Smoothing takes its colours from the skin: the skin beside the features is neither darkened by them nor left
    // lighter than the smoothed skin around it.
    FrameCache cache = CacheWithFace(points);
    cv::Mat smooth = picture.clone();
    ApplyColorPass(smooth, cache.faces[0], FaceState(Smooth, 100));
    // The signed mean catches a shift in either direction: darkening by the features pulls it
    // below 0, a light rim pushes it above.
    EXPECT_LT(std::abs(cv::mean(lightness(smooth) - lightness(picture), beside)[0]), 0.5);

    // Whitening fades in beside the features instead of starting with a step of its full 14 levels.
    FrameCache whitenCache = CacheWithFace(points);
    cv::Mat white = picture.clone();
    ApplyColorPass(white, whitenCache.faces[0], FaceState(Whiten, 100));
    const cv::Mat lift = lightness(white) - lightness(picture);
    float steepest = 0;
    // Each pixel of the ring is compared with its right and lower neighbour, so the loops stop one
    // short of the last row and column. An abrupt edge would show as a step near 14, a gradual one
    // stays below 8.
    for (int y = 0; y + 1 < lift.rows; ++y) {
        for (int x = 0; x + 1 < lift.cols; ++x) {
            if (beside.at<std::uint8_t>(y, x) == 0)
                continue;
            steepest = std::max({steepest, std::abs(lift.at<float>(y, x + 1) - lift.at<float>(y, x)),
                                 std::abs(lift.at<float>(y + 1, x) - lift.at<float>(y, x))});
        }
    }
    EXPECT_LT(steepest, 8);
}

TEST(BeautyPasses, BrowsMoveAlongTheFaceAndTheEyesStay)
{
    const Landmarks points = test::FaceAt(kEyes, kEyeDistance);
    const cv::Mat picture = test::DrawFace(kPicture, points);
    cv::Mat raised = picture.clone();
    MoveBrows(raised, points, {0, 0}, 1);
    const cv::Mat eyes = AreaAround(points, {mesh::kEyeA, mesh::kEyeB}, 1);
    // Despite its name this covers the whole picture, so the 50 changed pixels are those of the
    // brows. The copy through the mask then keeps just the ones on the eyes, with 0 elsewhere.
    cv::Mat eyeChange = ChangedPixels(picture, raised);
    EXPECT_GT(cv::countNonZero(eyeChange), 50);
    cv::Mat onEyes;
    eyeChange.copyTo(onEyes, eyes);
    EXPECT_EQ(cv::countNonZero(onEyes), 0);
    // The brow's dark middle now lies higher: the column through it darkens above and lightens below.
    const cv::Point2f middle = At(points, 105);
    // The expected rise of the brow at full strength. Darkness is read from the green channel, at
    // the spot this far above the brow's old middle.
    const float shift = FaceFrame::Of(points).size * 0.042f;
    const auto darkness = [](const cv::Mat& image, cv::Point2f p) {
        return 255 - image.at<cv::Vec3b>(cvRound(p.y), cvRound(p.x))[1];
    };
    EXPECT_GT(darkness(raised, middle - cv::Point2f(0, shift)), darkness(picture, middle - cv::Point2f(0, shift)));

    cv::Mat tiny = picture.clone();
    Landmarks small = points;
    const cv::Point2f top = At(points, mesh::kForehead);
    // Leaves a face 9 pixels long from forehead to chin, for which the rise would be 9 * 0.042 =
    // 0.378 pixels.
    At(small, mesh::kChin) = top + cv::Point2f(0, 9);
    MoveBrows(tiny, small, {0, 0}, 1);
    EXPECT_EQ(cv::countNonZero(ChangedPixels(picture, tiny)), 0) << "a shift under 0.4 pixels is left out";
}

} // namespace
