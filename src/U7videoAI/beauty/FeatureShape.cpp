/*
 * Turns the shape values into landmark moves for the eyes, nose, mouth and brows; no pixels are
 * touched here. The four public functions work alike: they scale the values, return when all are
 * neutral, add up weighted moves for each point and write the sum back. The weights fall with
 * distance from the feature, and for the nose and mouth also near their neighbours, so the skin
 * between follows without a break. The mouth takes two rounds, as its smile offsets are worked out
 * for all points before the other moves are added.
 */
#include "beauty/BeautyPasses.h"

#include <cmath>
#include <numbers>

// How the eyes, nose, mouth and brows of a face move for their shape values. Every rule reads the landmarks as they
// were before the step and limits each move to a small part of the face's length.
namespace beauty {

namespace {

using enum BeautyParam;

// Absorbs rounding around the neutral value; one step of a setting is at least 0.01 and so always
// counts.
constexpr float kNone = 0.0001f;

// 50 is neutral: 100 gives 1, 25 gives -0.5, and values outside 0 to 100 are cut to the ends.
float TwoSided(const U7BeautyRetouchState& state, BeautyParam param)
{
    return static_cast<float>(std::clamp(state[param], 0, 100) - 50) / 50;
}

float OneSided(const U7BeautyRetouchState& state, BeautyParam param)
{
    return static_cast<float>(std::clamp(state[param], 0, 100)) / 100;
}

// A vector shorter than `shortest` comes out shorter than 1, and a zero vector stays zero instead
// of causing a division by zero.
cv::Point2f Unit(cv::Point2f v, float shortest = 0.001f)
{
    return v * (1 / std::max(Length(v), shortest));
}

// With y pointing down the picture, a positive angle turns clockwise on screen.
cv::Point2f Rotated(cv::Point2f v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

/// One eye: its centre, corners and the reaches of its moves.
struct Eye {
    // `corners` is not a position but the vector from the inner to the outer corner. Members are
    // set up in the order declared, so `outer` and `inner` must stay ahead of it.
    cv::Point2f centre, outer, inner, corners;
    float radial, line, innerReach, outerReach, tilt;

    Eye(const Landmarks& points, IndexList list, int outerIndex, int innerIndex, float size, cv::Point2f down,
        float tiltStrength)
        : centre(Mean(points, list)),
          outer(At(points, outerIndex)),
          inner(At(points, innerIndex)),
          corners(outer - inner)
    {
        // Eye corners 60 pixels apart in a face of 400 give a radius of 37.2. The second term,
        // here 22, keeps the reaches usable when the eye is seen from the side and its corners
        // fall close together.
        const float radius = std::max(Length(corners) * 0.62f, size * 0.055f);
        radial = std::max(radius * 1.55f, 1.0f);
        line = std::max(radius * 0.92f, 1.0f);
        innerReach = std::max(radius * 0.72f, 1.0f);
        outerReach = std::max(radius * 0.58f, 1.0f);
        // The sign tells on which side of the face's upward direction the outer corner lies. The
        // two eyes thus turn in opposite senses, and a positive tilt raises both outer corners.
        // The angle is in radians, at most 0.16, or about 9 degrees.
        const float side = (outer.x - centre.x) * -down.y - -down.x * (outer.y - centre.y);
        tilt = (side < 0 ? -1.0f : 1.0f) * tiltStrength * 0.16f;
    }

    /// Near the line through the two corners.
    float LineFalloff(cv::Point2f p) const
    {
        const float span = Dot(corners, corners);
        // Finds the nearest place on the segment between the corners, 0 at the inner and 1 at the
        // outer. If the corners coincide there is no direction, and the inner corner stands for
        // the whole line.
        const float t = span < 0.000001f ? 0 : Clamp01(Dot(p - inner, corners) / span);
        return Falloff(Length(p - (inner + corners * t)), line);
    }
};

} // namespace

void MoveEyeLandmarks(Landmarks& points, const U7BeautyRetouchState& state, cv::Point2f down, float size,
                      cv::Point2f normal)
{
    const float grow = OneSided(state, EyeSize);
    const float apart = TwoSided(state, EyeDistance);
    const float open = OneSided(state, EyeOpenCorner);
    const float height = TwoSided(state, EyeHeight);
    const float tilt = TwoSided(state, EyeTilt);
    if (grow < kNone && std::abs(apart) < kNone && open < kNone && std::abs(height) < kNone && std::abs(tilt) < kNone)
        return;
    // Weights and distances all come from this copy; reading `points` while writing it would let
    // earlier moves leak into later ones.
    const Landmarks before = points;
    const Eye a(before, mesh::kEyeA, mesh::kEyeAOuter, mesh::kEyeAInner, size, down, tilt);
    const Eye b(before, mesh::kEyeB, mesh::kEyeBOuter, mesh::kEyeBInner, size, down, tilt);
    const cv::Point2f root = At(before, mesh::kNoseRoot);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const cv::Point2f p = before[i];
        const float fa = Falloff(Length(p - a.centre), a.radial);
        const float fb = Falloff(Length(p - b.centre), b.radial);
        const float ga = a.LineFalloff(p);
        const float gb = b.LineFalloff(p);
        // Points out of reach of both eyes are left as they are, which spares most of the work
        // below.
        if (fa < kNone && fb < kNone && ga < kNone && gb < kNone)
            continue;
        cv::Point2f move(0, 0);
        // Pushes points out from the eye's centre by a share of their distance: at full value and
        // full weight, 20 pixels become 24.4.
        if (grow > kNone)
            move += (p - a.centre) * (grow * 0.22f * fa) + (p - b.centre) * (grow * 0.22f * fb);
        // The eyes move along `normal` in opposite directions, each by up to 10 pixels.
        if (std::abs(apart) > kNone)
            move += normal * (apart * 10 * fb - apart * 10 * fa);
        if (std::abs(height) > kNone)
            move -= down * (height * 9 * ga + height * 9 * gb);
        if (std::abs(tilt) > kNone) {
            const cv::Point2f ra = p - a.centre, rb = p - b.centre;
            // The rotated offset less the old one is the full move, so the weight lets it die away
            // with distance from the eye's line.
            move += (Rotated(ra, a.tilt) - ra) * ga + (Rotated(rb, b.tilt) - rb) * gb;
        }
        if (open > kNone) {
            const float ia = Falloff(Length(p - a.inner), a.innerReach);
            const float ib = Falloff(Length(p - b.inner), b.innerReach);
            const float ea = Falloff(Length(p - a.outer), a.outerReach);
            const float eb = Falloff(Length(p - b.outer), b.outerReach);
            // Opens the corners: the inner ones go towards the root of the nose and slightly up,
            // the outer ones straight away from the eye's centre.
            move += Unit(root - a.inner) * (open * 6.5f * ia) + Unit(root - b.inner) * (open * 6.5f * ib);
            move += Unit(a.outer - a.centre) * (open * 4 * ea) + Unit(b.outer - b.centre) * (open * 4 * eb);
            move -= down * ((ia + ib) * 2 * open);
        }
        // The limit holds for the sum, so several values at their ends cannot pile up: a face of
        // 400 allows 12.8 pixels.
        points[i] = p + Limit(move, size * 0.032f);
    }
}

void MoveNoseLandmarks(Landmarks& points, const U7BeautyRetouchState& state, cv::Point2f down, float size)
{
    const float slim = TwoSided(state, NoseSlim);
    const float bridge = TwoSided(state, NoseBridge);
    const float root = TwoSided(state, NoseRoot);
    const float wings = TwoSided(state, NoseWidth);
    const float height = TwoSided(state, NoseHeight);
    if (std::abs(slim) < kNone && std::abs(bridge) < kNone && std::abs(root) < kNone && std::abs(wings) < kNone &&
        std::abs(height) < kNone)
        return;
    const Landmarks before = points;
    const cv::Point2f eyeA = Mean(before, mesh::kEyeA), eyeB = Mean(before, mesh::kEyeB);
    const cv::Point2f mouth = Mean(before, mesh::kLips);
    const cv::Point2f top = At(before, mesh::kNoseRoot), tip = At(before, mesh::kNoseTip);
    const float noseLength = std::max(Length(tip - top), 1.0f);
    // The nose has its own axis, from root to tip, which need not run parallel to `down` when the
    // head is turned.
    const cv::Point2f along = (tip - top) * (1 / noseLength);
    constexpr int kWings[] = {98, 327, 48, 278};
    // Rises over 0.14 of the nose's length from `start`, and falls over the same from `end`.
    const auto window = [](float tau, float start, float end) {
        // With a start of 0.1 and an end of 0.68 the window opens from 0.1 to 0.24, stays full up
        // to 0.68 and is closed at 0.82.
        return (1 - Smoothstep((tau - end) / 0.14f)) * Smoothstep((tau - start) / 0.14f);
    };
    for (std::size_t i = 0; i < before.size(); ++i) {
        const cv::Point2f p = before[i];
        const float ka = Guard(Length(p - eyeA), size * 0.035f, std::max(size * 0.126f, 1.0f));
        const float kb = Guard(Length(p - eyeB), size * 0.035f, std::max(size * 0.126f, 1.0f));
        const float eyes = (ka * 0.78f + 0.22f) * (kb * 0.78f + 0.22f);
        // The root lies between the eyes, so its guard is looser. With both guards at 0 the usual
        // weight is 0.22 * 0.22 = 0.048, too little to show, while this one is 0.45 * 0.45 = 0.2.
        const float eyesRoot = (ka * 0.55f + 0.45f) * (kb * 0.55f + 0.45f);
        const float lips = Guard(Length(p - mouth), size * 0.03f, std::max(size * 0.108f, 1.0f)) * 0.68f + 0.32f;
        const float q = Dot(p - top, along);
        // 0 at the root and 1 at the tip. It is not clamped, as several windows reach above the
        // root or below the tip.
        const float tau = q / noseLength;
        // Leads straight to the nose's axis; a positive factor narrows the nose and a negative one
        // widens it.
        const cv::Point2f toward = (top + along * q) - p;
        const float fromAxis = Length(toward);
        float fromWing = INFINITY;
        for (const int wing : kWings)
            fromWing = std::min(fromWing, Length(p - At(before, wing)));
        cv::Point2f move(0, 0);
        if (std::abs(slim) > kNone)
            move += toward * (window(tau, -0.08f, 1.08f) * Falloff(fromAxis, std::max(size * 0.16f, 1.0f)) * eyes *
                              lips * slim * 0.22f);
        if (std::abs(bridge) > kNone) {
            const float g = window(tau, 0.1f, 0.68f) * Falloff(fromAxis, std::max(size * 0.07f, 1.0f)) * eyes * lips;
            // Besides narrowing, a positive value lifts the points by up to 3.2 pixels.
            move += toward * (bridge * 0.2f * g) - down * (bridge * 3.2f * g);
        }
        if (std::abs(root) > kNone) {
            const float g =
                window(tau, -0.16f, 0.32f) * Falloff(Length(p - top), std::max(size * 0.12f, 1.0f)) * eyesRoot * lips;
            move += toward * (root * 0.14f * g) - down * (root * 7.5f * g);
        }
        // A positive value narrows the wings here and a negative one widens them. The weight
        // depends on the nearest wing point, so both sides move alike.
        if (std::abs(wings) > kNone)
            move += toward * (window(tau, 0.4f, 1.14f) * Falloff(fromWing, std::max(size * 0.11f, 1.0f)) * eyes * lips *
                              wings * 0.26f);
        // A positive value moves the tip down, towards the mouth.
        if (std::abs(height) > kNone)
            move += down * (window(tau, 0.55f, 1.22f) * Falloff(Length(p - tip), std::max(size * 0.13f, 1.0f)) * eyes *
                            lips * height * 9);
        points[i] = p + Limit(move, size * 0.028f);
    }
}

namespace {

// Each of these four contours runs from one mouth corner to the other, and the upper and lower
// ones share both end points: 61 and 291 outside, 78 and 308 inside.
constexpr std::array kOuterUpper = {61, 185, 40, 39, 37, 0, 267, 269, 270, 409, 291};
constexpr std::array kOuterLower = {61, 146, 91, 181, 84, 17, 314, 405, 321, 375, 291};
constexpr std::array kInnerUpper = {78, 191, 80, 81, 82, 13, 312, 311, 310, 415, 308};
constexpr std::array kInnerLower = {78, 95, 88, 178, 87, 14, 317, 402, 318, 324, 308};
// The nose, which the mouth never drags along.
constexpr std::array kNose = {1, 2, 4, 5, 6, 19, 94, 98, 97, 195, 197, 326, 327, 168};
constexpr std::array kNoseWings = {98,  97,  64,  48,  115, 220, 99,  60,  75,  79,  166, 20,  238, 241,
                                   327, 326, 294, 278, 344, 440, 328, 290, 305, 309, 392, 250, 458, 461};
constexpr std::array kBridge = {6, 197, 195, 5, 196, 419, 3, 248, 188, 412};
constexpr std::array kRoot = {168, 6, 8, 193, 417, 122, 351, 196, 419};
constexpr std::array kNosePoints = {1, 94, 98, 327};

bool Lists(IndexList list, int index)
{
    return std::ranges::find(list, index) != list.end();
}

// Both loops of MoveMouthLandmarks skip these points. The lists overlap, which does no harm to a
// test of membership.
bool IsNose(int index)
{
    return Lists(kNose, index) || Lists(kNoseWings, index) || Lists(kBridge, index) || Lists(kRoot, index);
}

float MinDistanceToLandmarks(cv::Point2f point, const Landmarks& points, IndexList list)
{
    // The start value remains when the list holds no valid index, so such a list counts as very
    // far away.
    double best = 1e9;
    for (const int index : list) {
        if (!IsLandmark(index))
            continue;
        const cv::Point2f& q = At(points, index);
        best = std::min(best, std::hypot(static_cast<double>(point.x) - q.x, static_cast<double>(point.y) - q.y));
    }
    return static_cast<float>(best);
}

} // namespace

void MoveMouthLandmarks(Landmarks& points, const U7BeautyRetouchState& state, cv::Point2f down, float size)
{
    const float smile = TwoSided(state, MouthSmile);
    const float grow = TwoSided(state, MouthSize);
    const float thick = TwoSided(state, LipThickness);
    const float height = TwoSided(state, MouthHeight);
    if (std::abs(smile) < kNone && std::abs(grow) < kNone && std::abs(thick) < kNone && std::abs(height) < kNone)
        return;
    const Landmarks before = points;
    const cv::Point2f cornerA = At(before, mesh::kMouthCornerA), cornerB = At(before, mesh::kMouthCornerB);
    const cv::Point2f centre = Mean(before, mesh::kLips);
    const cv::Point2f span = cornerB - cornerA;
    const float width = Length(span);
    // `e` runs along the mouth from corner A to corner B and `n` away from the chin, so the moves
    // below follow a tilted head.
    const cv::Point2f e = span * (1 / std::max(width, 0.001f));
    const cv::Point2f n = UpwardNormal(e, down);
    // Half the mouth's width sets the scale of the reaches. A mouth of 80 in a face of 400 gives
    // 40; the second term, 18, takes over when the mouth is very narrow.
    const float radius = std::max(width * 0.5f, size * 0.045f);

    // One offset per landmark, zero until the smile sets it, so the last loop can add it without
    // asking whether there is a smile.
    Landmarks smiles(before.size(), cv::Point2f(0, 0));
    if (std::abs(smile) > kNone) {
        cv::Point2f moveA, moveB;
        if (smile <= 0) {
            // A negative value draws the corners together without lowering them: with a radius of
            // 40 and a smile of -0.5 each goes in by 2.2 pixels.
            const float inward = radius * 0.11f * -smile;
            moveA = e * inward;
            moveB = -e * inward;
        } else {
            // A positive value mostly lifts: the same radius at 0.5 raises each corner by 4.4
            // pixels and widens it by 0.8.
            const float lift = radius * 0.22f * smile, widen = radius * 0.04f * smile;
            moveA = n * lift - e * widen;
            moveB = n * lift + e * widen;
        }
        At(smiles, mesh::kMouthCornerA) = moveA;
        At(smiles, mesh::kMouthCornerB) = moveB;
        DisplaceContour(smiles, before, kOuterUpper, moveA, moveB, 0.18f, 0.45f, e, n);
        DisplaceContour(smiles, before, kOuterLower, moveA, moveB, 1, 0.45f, e, n);
        DisplaceContour(smiles, before, kInnerUpper, moveA, moveB, 0.18f, 0.45f, e, n);
        DisplaceContour(smiles, before, kInnerLower, moveA, moveB, 1, 0.45f, e, n);
        const float pullReach = std::max(radius * 0.38f, 1.0f);
        for (int i = 0; i < kLandmarkCount; ++i) {
            if (IsNose(i))
                continue;
            const cv::Point2f p = At(before, i);
            const float wa = Falloff(Length(p - cornerA), pullReach);
            const float wb = Falloff(Length(p - cornerB), pullReach);
            // Far from both corners the contour's offset stands, and the division by this sum
            // below is avoided.
            if (wa + wb < kNone)
                continue;
            const float share = std::min(wa + wb, 1.0f);
            // Mixes the corners' moves with the offset already there. At a weight of 0.6 for
            // corner A and none for B, the point takes 0.6 of A's move and 0.4 of its own, which
            // carries the skin beside the corner along and joins it to the lips.
            At(smiles, i) = (moveB * wb + moveA * wa) * (1 / (wa + wb)) * share + At(smiles, i) * (1 - share);
        }
    }

    for (int i = 0; i < kLandmarkCount; ++i) {
        if (IsNose(i))
            continue;
        const cv::Point2f p = At(before, i);
        const bool inLips = Lists(mesh::kLips, i) || Lists(mesh::kInnerLips, i);
        const float fromMouth = std::min(MinDistanceToLandmarks(p, before, mesh::kInnerLips),
                                         MinDistanceToLandmarks(p, before, mesh::kLips));
        float fromNose =
            std::min(MinDistanceToLandmarks(p, before, kNose), MinDistanceToLandmarks(p, before, kNoseWings));
        fromNose = std::min(fromNose, MinDistanceToLandmarks(p, before, kNosePoints));
        float near = 1, close = 1;
        if (!inLips) {
            // Leaves out points that are clearly nearer to the nose than to the mouth, unless the
            // smile has given them an offset, which must still be added at the end.
            if (fromMouth > fromNose + 1 && Length(At(smiles, i)) < kNone)
                continue;
            near = Falloff(fromMouth, std::max(radius * 0.42f, 1.0f));
            close = Falloff(fromMouth, std::max(radius * 0.22f, 1.0f));
        }
        const float noseNear = Falloff(fromNose, std::max(size * 0.11f, 1.0f));
        // Lip points keep the full weight. Skin beside the nose drops to as little as 5 %, so that
        // growing the mouth does not pull at the nostrils.
        const float sizeWeight = inLips ? near : (1 - noseNear * 0.95f) * near;
        const float thickWeight = inLips ? 1 : 1 - noseNear * 0.97f;
        cv::Point2f move(0, 0);
        if (std::abs(grow) > kNone && sizeWeight > kNone) {
            const cv::Point2f r = p - centre;
            const cv::Point2f alongMouth = e * Dot(r, e);
            const cv::Point2f across = r - alongMouth;
            // Nears 1 for points above the centre and is 0 below it.
            const float up = Clamp01(std::max(-Dot(across, down), 0.0f) / std::max(Length(across), 1.0f));
            // Growth is mostly sideways: at full value and weight, a point 30 pixels along and 10
            // below the centre moves by 4.5 and 0.7. Above the centre the second share falls to 8
            // % of that, which keeps the upper lip away from the nose.
            move += alongMouth * (grow * 0.15f * sizeWeight) + across * ((1 - up * 0.92f) * grow * 0.07f * sizeWeight);
        }
        if (std::abs(height) > kNone && near > kNone)
            move -= down * (height * 7.5f * (inLips ? 1 : near));
        if (std::abs(thick) > kNone && thickWeight * close > kNone) {
            // `span` is not of unit length, so the squared width brings the result to 0 at corner
            // A and 1 at corner B.
            const float t = Clamp01(Dot(p - cornerA, span) / std::max(width * width, 1.0f));
            const cv::Point2f off = p - (cornerA + span * t);
            const float distance = Length(off);
            cv::Point2f direction = off;
            // This close to the line between the corners the offset's direction is mostly noise,
            // so the side of the mouth's centre decides between up and down.
            if (distance < 0.6f)
                direction = Dot(p - centre, -down) < 0 ? down : -down;
            // Points move away from that line by a share of their distance: 10 pixels become 13 at
            // full value, and points on the line stay.
            move += Unit(direction) * (thick * 0.3f * distance * thickWeight * close);
        }
        // The limit covers size, height and thickness; the smile's offset is added in full.
        At(points, i) = p + At(smiles, i) + Limit(move, size * 0.026f);
    }
}

namespace {

/// 0 at both ends of a brow and 1 at 58 % of its length from the inner end.
float PeakWeight(float x)
{
    // Both sides rise evenly to the peak: 0.29 and 0.79 are each halfway between an end and 0.58,
    // and both give 0.5.
    x = Clamp01(x);
    const float y = Clamp01(x <= 0.58f ? x / 0.58f : (1 - x) / 0.42f);
    return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * y);
}

} // namespace

void MoveBrowLandmarks(Landmarks& points, const U7BeautyRetouchState& state, cv::Point2f down, float size)
{
    const float tilt = TwoSided(state, BrowTilt) * 0.4f;
    const float apart = TwoSided(state, BrowDistance);
    const float length = TwoSided(state, BrowLength);
    const float thick = TwoSided(state, BrowWidth);
    const float peak = TwoSided(state, BrowPeak) * 0.4f;
    if (std::abs(tilt) < kNone && std::abs(apart) < kNone && std::abs(length) < kNone && std::abs(thick) < kNone &&
        std::abs(peak) < kNone)
        return;
    const Landmarks before = points;
    // Works from the inner to the outer end, so one set of signs serves both brows although they
    // are mirrored. It writes to the listed brow points alone and leaves the skin around them in
    // place.
    const auto moveBrow = [&](IndexList brow, int innerIndex, int outerIndex) {
        const cv::Point2f inner = At(before, innerIndex);
        const cv::Point2f span = At(before, outerIndex) - inner;
        const cv::Point2f a = Unit(span);
        const cv::Point2f b = UpwardNormal(a, down);
        // The lower limit keeps the division by `extent` sound when the ends of the brow nearly
        // coincide.
        const float extent = std::max(Length(span), size * 0.05f);
        for (const int index : brow) {
            const cv::Point2f p = At(before, index);
            const float tau = Clamp01(Dot(p - inner, a) / extent);
            const float above = Dot(p - inner, b);
            cv::Point2f move(0, 0);
            // Strongest at the inner end and gone from 0.4 of the length on, so a positive value
            // widens the gap between the brows without shifting their outer ends.
            if (std::abs(apart) > kNone)
                move += a * (Smoothstep(1 - tau / 0.4f) * extent * apart * 0.22f);
            // The reverse: the inner end stays and the outer end moves most, by 18 pixels for a
            // brow of 100 at full value, before the limit.
            if (std::abs(length) > kNone)
                move += a * (tau * extent * length * 0.18f);
            // Pushes each edge away from the brow's line by its own distance, the lower edge with
            // 55 % of the strength. The weight is 0 up to 0.06, full from 0.18 to 0.82 and 0 from
            // 0.94, so the ends keep their shape.
            if (std::abs(thick) > kNone)
                move += b * (Smoothstep((0.94f - tau) / 0.12f) * Smoothstep((tau - 0.06f) / 0.12f) * above * thick *
                             0.62f * (above >= 0 ? 1 : 0.55f));
            // Turns the brow about its middle: at full value a brow of 100 pixels rises by 4.8 at
            // the outer end and sinks by 4.8 at the inner one.
            if (std::abs(tilt) > kNone)
                move += b * ((tau - 0.5f) * 2 * tilt * extent * 0.12f);
            if (std::abs(peak) > kNone)
                move += b * (PeakWeight(tau) * extent * peak * 0.15f);
            // One limit for all five moves together: 9.6 pixels in a face of 400.
            At(points, index) = p + Limit(move, size * 0.024f);
        }
    };
    moveBrow(mesh::kBrowA, mesh::kBrowAInner, mesh::kBrowAOuter);
    moveBrow(mesh::kBrowB, mesh::kBrowBInner, mesh::kBrowBOuter);
}

} // namespace beauty
