/*
 * Turns lists of face landmarks into masks, and uses masks to decide which pixels of a picture
 * change and by how much. The drawing functions get their pixel positions from RoundedPoints and
 * fill at full weight. The Fill functions draw into the caller's mask, while those that draw and
 * return a mask start from black and hand that black mask back when too few points are left.
 * LiftDarkDetails and BrightenInLab work on lightness in Lab and write back through CopyMasked, so
 * pixels outside the mask keep their exact values.
 */
#include "beauty/BeautyMasks.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace beauty {

namespace {

constexpr int kFill = 255;

// Gaussian kernels need an odd side, so an even one grows by a pixel: 18 becomes 19.
int Odd(int side)
{
    return side % 2 == 0 ? side + 1 : side;
}

// `side` must be odd and positive. The sigma of 0 lets OpenCV derive the blur's strength from the
// side.
void Soften(cv::Mat& mask, int side)
{
    cv::GaussianBlur(mask, mask, cv::Size(side, side), 0, 0, cv::BORDER_REFLECT_101);
}

// Grows the mask by about half of `side` in every direction. The default border value keeps the
// area beyond the picture from growing into the mask.
void Dilate(cv::Mat& mask, int side)
{
    const cv::Mat ellipse = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side));
    cv::dilate(mask, mask, ellipse, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
}

/// Writes back only the pixels under the mask: a round trip through Lab moves the others by a step.
void CopyMasked(const cv::Mat& lab, cv::Mat& area, const cv::Mat& mask)
{
    cv::Mat bgr;
    cv::cvtColor(lab, bgr, cv::COLOR_Lab2BGR);
    // `area` already has the right size and type, so the copy lands in its existing pixels. That
    // is what lets a caller pass a view into a larger picture.
    bgr.copyTo(area, mask);
}

} // namespace

// Skipped numbers make the result shorter than the list, so positions in the two need not match
// and callers check the count again.
std::vector<cv::Point> RoundedPoints(const Landmarks& points, cv::Point2f origin, IndexList list)
{
    std::vector<cv::Point> rounded;
    rounded.reserve(list.size());
    for (const int index : list) {
        if (!IsLandmark(index))
            continue;
        const cv::Point2f local = At(points, index) - origin;
        rounded.emplace_back(cvRound(local.x), cvRound(local.y));
    }
    return rounded;
}

// The hull makes the order of the list irrelevant but also fills any hollow in the outline. Points
// on one line give a hull of fewer than three corners and draw nothing.
void FillLandmarkHull(cv::Mat& mask, const Landmarks& points, cv::Point2f origin, IndexList list)
{
    const std::vector<cv::Point> rounded = RoundedPoints(points, origin, list);
    if (rounded.size() < 3)
        return;
    std::vector<cv::Point> hull;
    cv::convexHull(rounded, hull);
    if (hull.size() >= 3)
        cv::fillConvexPoly(mask, hull, kFill, cv::LINE_8, 0);
}

// Unlike the hull, this joins the points in list order and keeps hollows, so the list has to run
// along the outline.
void FillLandmarkPolygon(cv::Mat& mask, const Landmarks& points, cv::Point2f origin, IndexList list)
{
    const std::vector<cv::Point> rounded = RoundedPoints(points, origin, list);
    if (rounded.size() >= 3)
        cv::fillPoly(mask, std::vector{rounded}, kFill, cv::LINE_8, 0);
}

void FillLipsMask(cv::Mat& mask, const Landmarks& points, cv::Point2f origin)
{
    FillLandmarkPolygon(mask, points, origin, mesh::kOuterLipOutline);
}

cv::Mat SoftPolygonMask(cv::Size size, const Landmarks& points, IndexList list)
{
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    FillLandmarkPolygon(mask, points, {0, 0}, list);
    Soften(mask, 11);
    return mask;
}

cv::Mat SweptLandmarkMask(cv::Size size, const Landmarks& points, IndexList list, cv::Point2f direction, float distance)
{
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    if (list.size() <= 2 || distance < 1)
        return mask;
    std::vector<cv::Point> outline = RoundedPoints(points, {0, 0}, list);
    // The origin is subtracted, so passing the negated step moves the contour forward along
    // `direction`.
    const std::vector<cv::Point> moved = RoundedPoints(points, -direction * distance, list);
    // The moved contour is appended backwards so that the two ends meet and the outline closes as
    // a band instead of crossing itself.
    outline.insert(outline.end(), moved.rbegin(), moved.rend());
    // Each usable landmark appears twice, so six points mean that three landmarks survived.
    if (outline.size() < 6)
        return mask;
    cv::fillPoly(mask, std::vector{outline}, kFill, cv::LINE_8, 0);
    // Both kernels follow the sweep within limits: a distance of 40 gives 10, made 11, for the
    // growth and 18, made 19, for the blur.
    Dilate(mask, Odd(std::min(std::max(static_cast<int>(distance * 0.25f), 5), 21)));
    Soften(mask, Odd(std::min(std::max(static_cast<int>(distance * 0.45f), 9), 31)));
    return mask;
}

cv::Mat TeethMask(const cv::Mat& image, const cv::Mat& mouthMask)
{
    cv::Mat mask = cv::Mat::zeros(image.size(), CV_8UC1);
    if (image.empty() || mouthMask.empty() || image.size() != mouthMask.size())
        return mask;
    // Only the mouth's bounding rectangle is converted to Lab. The loop therefore reads `lab` from
    // 0 but offsets the two full-size masks by the rectangle's corner.
    const cv::Rect area = cv::boundingRect(mouthMask);
    if (area.empty())
        return mask;
    cv::Mat lab;
    cv::cvtColor(image(area), lab, cv::COLOR_BGR2Lab);
    for (int y = 0; y < area.height; ++y) {
        const auto* mouth = mouthMask.ptr<std::uint8_t>(area.y + y) + area.x;
        const auto* pixel = lab.ptr<cv::Vec3b>(y);
        auto* out = mask.ptr<std::uint8_t>(area.y + y) + area.x;
        for (int x = 0; x < area.width; ++x) {
            const cv::Vec3b& p = pixel[x];
            // In 8-bit Lab, 128 is neutral for the two colour channels. The test keeps bright
            // pixels with little red or green, from slightly blue through to yellow, which leaves
            // out red lips and gums and the dark of the mouth.
            if (mouth[x] != 0 && p[0] > 147 && p[1] >= 108 && p[1] <= 140 && p[2] > 117)
                out[x] = kFill;
        }
    }
    // With fewer than 8 pixels found, the mask is returned with hard edges.
    if (MaskHasPixels(mask, 8))
        Soften(mask, 5);
    return mask;
}

// Counts every weight above 0 alike, so faint soft edges count as much as full pixels.
bool MaskHasPixels(const cv::Mat& mask, int count)
{
    return !mask.empty() && cv::countNonZero(mask) >= count;
}

// Expects a mask of the picture's size. The surroundings are a blur of the original lightness,
// taken before any pixel is lifted, so the result does not depend on the order of the loop.
void LiftDarkDetails(cv::Mat& image, const cv::Mat& mask, float strength)
{
    if (image.empty() || mask.empty() || strength <= 0 || !MaskHasPixels(mask, 8))
        return;
    strength = std::min(strength, 1.0f);
    cv::Mat lab;
    cv::cvtColor(image, lab, cv::COLOR_BGR2Lab);
    cv::Mat lightness;
    cv::extractChannel(lab, lightness, 0);
    cv::Mat surround;
    cv::GaussianBlur(lightness, surround, cv::Size(0, 0), 3.5, 0, cv::BORDER_REFLECT_101);
    cv::Mat lifted = cv::Mat::zeros(image.size(), CV_8UC1);
    for (int y = 0; y < lab.rows; ++y) {
        const auto* weight = mask.ptr<std::uint8_t>(y);
        auto* changed = lifted.ptr<std::uint8_t>(y);
        const auto* around = surround.ptr<std::uint8_t>(y);
        auto* pixel = lab.ptr<cv::Vec3b>(y);
        for (int x = 0; x < lab.cols; ++x) {
            const int own = pixel[x][0];
            if (weight[x] == 0 || own >= around[x])
                continue;
            // Closes part of the gap to the surroundings: own 90, around 120, strength 0.5 and
            // full weight give a gain of 15, hence 105. With strength capped at 1, a pixel never
            // ends up brighter than its surroundings.
            const int gain =
                static_cast<int>(std::lround(static_cast<float>(around[x] - own) * strength * weight[x] / 255));
            pixel[x][0] = static_cast<std::uint8_t>(std::min(own + gain, 255));
            // A gain that rounds to 0 leaves the pixel unmarked, so it also escapes the trip
            // through Lab.
            changed[x] = gain > 0 ? 255 : 0;
        }
    }
    CopyMasked(lab, image, lifted);
}

cv::Rect FaceRoiFromLandmarks(const FaceTrack& face, int width, int height)
{
    cv::Rect2f box = face.box;
    if (face.hasLandmarks) {
        // The infinities let the first point set all four sides. An outline without width or
        // height fails the test below and the detector's box stays in use.
        float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
        for (const int index : mesh::kFaceOval) {
            const cv::Point2f& p = At(face.landmarks, index);
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
        if (right - left > 0 && bottom - top > 0)
            box = {left, top, right - left, bottom - top};
    }
    // The margin is 22 % on each side but at least 8 pixels: a box 20 wide gets 8 rather than 4.4
    // and becomes 36 wide.
    const float marginX = std::max(box.width * 0.22f, 8.0f);
    const float marginY = std::max(box.height * 0.22f, 8.0f);
    const cv::Rect roi(static_cast<int>(std::floor(box.x - marginX)), static_cast<int>(std::floor(box.y - marginY)),
                       static_cast<int>(std::ceil(box.width + 2 * marginX)),
                       static_cast<int>(std::ceil(box.height + 2 * marginY)));
    // A face wholly outside the picture gives an empty rectangle.
    return roi & cv::Rect(0, 0, width, height);
}

// Does nothing when sizes or picture types do not match, so the loops can index all three rows
// alike.
void BlendByMask(cv::Mat& destination, const cv::Mat& source, const cv::Mat& mask, float strength)
{
    if (destination.empty() || source.empty() || mask.empty() || destination.size() != source.size() ||
        destination.size() != mask.size() || destination.type() != CV_8UC3 || source.type() != CV_8UC3 || strength <= 0)
        return;
    strength = std::min(strength, 1.0f);
    for (int y = 0; y < destination.rows; ++y) {
        const auto* weight = mask.ptr<std::uint8_t>(y);
        const auto* from = source.ptr<cv::Vec3b>(y);
        auto* to = destination.ptr<cv::Vec3b>(y);
        for (int x = 0; x < destination.cols; ++x) {
            if (weight[x] == 0)
                continue;
            const int alpha = std::min(static_cast<int>(std::lround(weight[x] * strength)), 255);
            if (alpha <= 0)
                continue;
            // Adding 127 rounds the division to nearest. Weight 128 at strength 0.5 gives alpha
            // 64, and 100 blended towards 200 becomes 32027 / 255 = 125.
            for (int c = 0; c < 3; ++c)
                to[x][c] = static_cast<std::uint8_t>((to[x][c] * (255 - alpha) + from[x][c] * alpha + 127) / 255);
        }
    }
}

void BrightenInLab(cv::Mat& image, const cv::Mat& mask, float gain, int yellowDivisor)
{
    // A gain whose largest lift rounds to nothing leaves the pixels as they are, without a round trip through Lab.
    if (image.empty() || mask.empty() || image.size() != mask.size() || mask.type() != CV_8UC1 ||
        cv::saturate_cast<std::uint8_t>(255.0f * gain) == 0)
        return;
    const cv::Rect area = cv::boundingRect(mask);
    if (area.empty())
        return;
    // A view, not a copy: what CopyMasked writes into it changes `image`.
    cv::Mat region = image(area);
    const cv::Mat weights = mask(area);
    cv::Mat lab;
    cv::cvtColor(region, lab, cv::COLOR_BGR2Lab);
    for (int y = 0; y < lab.rows; ++y) {
        const auto* weight = weights.ptr<std::uint8_t>(y);
        auto* pixel = lab.ptr<cv::Vec3b>(y);
        for (int x = 0; x < lab.cols; ++x) {
            if (weight[x] == 0)
                continue;
            // Weight 128 with gain 0.1 lifts by 13 steps. A divisor of 3 then takes 4 off the
            // third channel, where higher values are yellower.
            const int lift = cv::saturate_cast<std::uint8_t>(static_cast<float>(weight[x]) * gain);
            pixel[x][0] = static_cast<std::uint8_t>(std::min(pixel[x][0] + lift, 255));
            if (yellowDivisor > 0)
                pixel[x][2] = cv::saturate_cast<std::uint8_t>(pixel[x][2] - lift / yellowDivisor);
        }
    }
    CopyMasked(lab, region, weights);
}

cv::Mat LowPassCopy(const cv::Mat& image, int factor)
{
    // Smaller factors, 0 and negatives included, are treated as 2, which also keeps the divisions
    // below valid.
    if (factor < 3)
        factor = 2;
    cv::Mat small;
    // Each side keeps at least 12 pixels, so that a tiny picture still leaves something to blur.
    // Blurring at the small size reaches further for the same kernel: at factor 4, its 5 pixels
    // span about 20 of the original.
    cv::resize(image, small, cv::Size(std::max(image.cols / factor, 12), std::max(image.rows / factor, 12)), 0, 0,
               cv::INTER_AREA);
    cv::GaussianBlur(small, small, cv::Size(5, 5), 0, 0, cv::BORDER_REFLECT_101);
    cv::Mat smooth;
    cv::resize(small, smooth, image.size(), 0, 0, cv::INTER_LINEAR);
    return smooth;
}

// The stroke is open: the last landmark is not joined to the first unless the list repeats it.
cv::Mat StrokeMask(cv::Size size, const Landmarks& points, IndexList list, int thickness)
{
    cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
    const std::vector<cv::Point> stroke = RoundedPoints(points, {0, 0}, list);
    if (stroke.size() < 2)
        return mask;
    thickness = std::max(thickness, 5);
    for (std::size_t i = 1; i < stroke.size(); ++i)
        cv::line(mask, stroke[i - 1], stroke[i], kFill, thickness, cv::LINE_AA);
    // Discs cover the joints where segments meet at an angle. Thickness 12 gives a radius of 6 and
    // a blur of 13.
    for (const cv::Point& point : stroke)
        cv::circle(mask, point, std::max(thickness / 2, 2), kFill, cv::FILLED, cv::LINE_AA);
    Soften(mask, Odd(std::min(std::max(thickness, 9), 41)));
    return mask;
}

// Where soft masks overlap, the stronger weight wins and they do not add up.
cv::Mat MaxOf(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat result;
    cv::max(a, b, result);
    return result;
}

} // namespace beauty
