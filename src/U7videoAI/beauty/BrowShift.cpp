/*
 * Shifts the brows of a face along its length by compositing two copies of the picture. MoveBrows
 * masks the brows, samples the skin colour beside them, then prepares one copy moved as a whole
 * and one with the brows painted out. A blurred mask that moved with the first copy decides, pixel
 * by pixel, which copy shows. The region is written in the last loop alone, so the masks, samples
 * and copies before it all read unchanged pixels.
 */
#include "beauty/BeautyMasks.h"
#include "beauty/BeautyPasses.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <opencv2/photo.hpp>

namespace beauty {

namespace {

using Colour = cv::Vec3b;

/// The colour of skin when nothing around the brows can be sampled.
const Colour kFallbackSkin(180, 190, 210);

// OpenCV's Gaussian blur takes odd kernel sides, so an even side goes up by one: 24 becomes 25.
int Odd(int side)
{
    return side % 2 == 0 ? side + 1 : side;
}

cv::Mat Dilated(const cv::Mat& mask, int side)
{
    cv::Mat result;
    cv::dilate(mask, result, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side)));
    return result;
}

cv::Mat Blurred(const cv::Mat& image, int side)
{
    cv::Mat result;
    cv::GaussianBlur(image, result, cv::Size(side, side), 0, 0, cv::BORDER_REFLECT_101);
    return result;
}

/// Takes the pixel at `point` when it lies inside the picture's border and under neither mask.
void SampleSkinPixel(const cv::Mat& image, const cv::Mat& brows, const cv::Mat& guard, std::vector<Colour>& samples,
                     cv::Point2f point)
{
    const int x = static_cast<int>(std::lround(point.x));
    const int y = static_cast<int>(std::lround(point.y));
    // A landmark less the origin can be negative or beyond the region, so this test also keeps the
    // `at` reads below within bounds.
    if (x < 1 || y < 1 || x >= image.cols - 1 || y >= image.rows - 1)
        return;
    if (brows.at<std::uint8_t>(y, x) != 0 || guard.at<std::uint8_t>(y, x) != 0)
        return;
    samples.push_back(image.at<Colour>(y, x));
}

/// Per channel, the upper middle of the sorted values.
Colour MedianColor(const std::vector<Colour>& samples)
{
    if (samples.empty())
        return kFallbackSkin;
    Colour median;
    std::vector<std::uint8_t> channel(samples.size());
    for (int c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < samples.size(); ++i)
            channel[i] = samples[i][c];
        const auto middle = channel.begin() + static_cast<std::ptrdiff_t>(channel.size() / 2);
        // A partial sort is enough for one rank: of four values it finds the third smallest. Each
        // channel is ranked alone, so the result can be a colour that no single sample had.
        std::nth_element(channel.begin(), middle, channel.end());
        median[c] = *middle;
    }
    return median;
}

/// The skin just above the brows, between them and in a ring around them.
Colour SampleBrowSkinColor(const cv::Mat& image, const cv::Mat& brows, const cv::Mat& guard, const Landmarks& points,
                           cv::Point2f origin, cv::Point2f down, float faceLength)
{
    // In a face 200 pixels long the samples sit 5.6 and 9.52 pixels above each brow landmark.
    const float step = std::max(faceLength * 0.028f, 4.0f);
    const cv::Point2f up = -down;
    std::vector<Colour> samples;
    const auto sample = [&](cv::Point2f point) { SampleSkinPixel(image, brows, guard, samples, point); };
    for (const IndexList brow : {IndexList(mesh::kBrowA), IndexList(mesh::kBrowB)}) {
        for (const int index : brow) {
            const cv::Point2f p = At(points, index) - origin;
            sample(p + up * step);
            sample(p + up * (1.7f * step));
        }
    }
    const cv::Point2f between = (At(points, mesh::kBrowAInner) + At(points, mesh::kBrowBInner)) * 0.5f - origin;
    sample(between);
    sample(between + up * step);

    // Growing the mask and clearing brows and guard leaves a band just outside the brows. A face
    // of 1010 pixels gives 22, made 23, so the band is about 11 pixels wide.
    cv::Mat ring = Dilated(brows, Odd(std::min(std::max(static_cast<int>(faceLength * 0.022f), 9), 25)));
    ring.setTo(0, brows);
    ring.setTo(0, guard);
    for (int y = 0; y < ring.rows; y += 3) {
        const auto* row = ring.ptr<std::uint8_t>(y);
        for (int x = 0; x < ring.cols; x += 3) {
            if (row[x] != 0)
                sample(cv::Point2f(static_cast<float>(x), static_cast<float>(y)));
        }
    }
    // The forehead point goes through the same tests, so the list can still be empty and
    // MedianColor then gives the fallback.
    if (samples.empty())
        sample(At(points, mesh::kForehead) - origin);
    return MedianColor(samples);
}

/// The picture with the brows painted over by the skin around them.
cv::Mat EraseBrows(const cv::Mat& image, const cv::Mat& brows, const cv::Mat& guard, Colour colour, float faceLength)
{
    cv::Mat result = image.clone();
    if (!MaskHasPixels(brows, 8))
        return result;
    cv::Mat painted = image.clone();
    // Inpainting fills the brows from the pixels around them. With the guard painted in skin
    // colour first, lashes and lids near the brows are not drawn into the fill.
    painted.setTo(cv::Scalar(colour), brows);
    painted.setTo(cv::Scalar(colour), guard);

    const cv::Rect around = cv::boundingRect(brows);
    const int grow = std::max(static_cast<int>(faceLength * 0.03f), 8);
    const int left = std::max(around.x - grow, 0);
    const int top = std::max(around.y - grow, 0);
    const cv::Rect area(left, top, std::min(around.br().x + grow, image.cols) - left,
                        std::min(around.br().y + grow, image.rows) - top);
    // A strip this thin leaves too little to inpaint from, so the brows get the flat colour.
    if (area.width < 4 || area.height < 4) {
        result.setTo(cv::Scalar(colour), brows);
        return result;
    }
    cv::Mat filled;
    const double radius = std::min(std::max(faceLength * 0.018, 3.0), 8.0);
    cv::inpaint(painted(area), brows(area), filled, radius, cv::INPAINT_TELEA);
    // `resultArea` shares its pixels with `result`, so the copy lands there, and the mask confines
    // it to the brows.
    cv::Mat resultArea = result(area);
    filled.copyTo(resultArea, brows(area));

    // The blur reads a copy whose guard is skin coloured, so the eyes cannot bleed into the brows.
    // Just the brow pixels are taken back, which leaves the eyes in `result` as they were.
    cv::Mat smooth = result.clone();
    smooth.setTo(cv::Scalar(colour), guard);
    smooth = Blurred(smooth, Odd(std::min(std::max(static_cast<int>(faceLength * 0.02f), 9), 21)));
    smooth.copyTo(result, brows);
    return result;
}

} // namespace

void MoveBrows(cv::Mat& region, const Landmarks& points, cv::Point2f origin, float strength)
{
    if (region.empty() || std::abs(strength) < 0.0001f)
        return;
    const cv::Point2f axis = At(points, mesh::kChin) - At(points, mesh::kForehead);
    const float faceLength = std::max(Length(axis), 1.0f);
    const cv::Point2f down = axis * (1 / faceLength);
    // A positive strength moves the brows towards the forehead: 0.5 on a face of 400 pixels gives
    // 8.4 pixels.
    const cv::Point2f shift = -down * (faceLength * strength * 0.042f);
    if (Length(shift) < 0.4f)
        return;

    cv::Mat brows = cv::Mat::zeros(region.size(), CV_8UC1);
    FillLandmarkHull(brows, points, origin, mesh::kBrowA);
    FillLandmarkHull(brows, points, origin, mesh::kBrowB);
    const int thickness = std::max(static_cast<int>(faceLength * 0.024f), 7);
    constexpr std::pair<int, int> kBrowLines[] = {{70, 105}, {105, 107}, {300, 334}, {334, 336}};
    for (const auto& [from, to] : kBrowLines) {
        const std::vector<cv::Point> ends = RoundedPoints(points, origin, std::array{from, to});
        cv::line(brows, ends[0], ends[1], 255, thickness, cv::LINE_AA);
    }
    // Twice a whole number plus one is odd: a face of 620 pixels gives 13. The blur of `alpha`
    // relies on this, as its limits 9 and 21 are odd too.
    const int browGrow = 2 * std::max(static_cast<int>(faceLength * 0.01f), 3) + 1;
    brows = Dilated(brows, browGrow);

    cv::Mat eyes = cv::Mat::zeros(region.size(), CV_8UC1);
    FillLandmarkHull(eyes, points, origin, mesh::kEyeA);
    FillLandmarkHull(eyes, points, origin, mesh::kEyeB);
    eyes = Dilated(eyes, 2 * std::max(static_cast<int>(faceLength * 0.008f), 3) + 1);
    // Without this, eye pixels caught by the grown brows would be painted over and shifted along.
    brows.setTo(0, eyes);
    if (!MaskHasPixels(brows, 16))
        return;
    const cv::Mat guard = Dilated(eyes, Odd(std::min(std::max(static_cast<int>(faceLength * 0.04f), 11), 31)));

    const Colour colour = SampleBrowSkinColor(region, brows, guard, points, origin, down, faceLength);
    const cv::Mat alpha = Blurred(brows, std::min(std::max(browGrow, 9), 21));
    // The matrix maps old positions to new ones, so a negative `shift.y` moves the picture up.
    const cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, shift.x, 0, 1, shift.y);
    cv::Mat shifted, shiftedAlpha;
    cv::warpAffine(region, shifted, move, region.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT_101);
    // Zero comes in from outside the region, so the mask gains no brow at the edge, while the
    // picture itself is mirrored there.
    cv::warpAffine(alpha, shiftedAlpha, move, region.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, 0);
    // Brows moved down can reach the eyes, so the eyes are cleared again after the shift.
    shiftedAlpha.setTo(0, eyes);
    const cv::Mat erased = EraseBrows(region, brows, guard, colour, faceLength);

    for (int y = 0; y < region.rows; ++y) {
        const auto* a = shiftedAlpha.ptr<std::uint8_t>(y);
        const auto* from = shifted.ptr<Colour>(y);
        const auto* under = erased.ptr<Colour>(y);
        auto* out = region.ptr<Colour>(y);
        for (int x = 0; x < region.cols; ++x) {
            if (a[x] == 0) {
                out[x] = under[x];
            } else if (a[x] == 255) {
                out[x] = from[x];
            } else {
                // With a mask of 128, 200 beneath and 60 in the shifted copy, the result is (200 *
                // 127 + 60 * 128) / 255 = 129.
                for (int c = 0; c < 3; ++c)
                    out[x][c] = static_cast<std::uint8_t>((under[x][c] * (255 - a[x]) + from[x][c] * a[x]) / 255);
            }
        }
    }
}

} // namespace beauty
