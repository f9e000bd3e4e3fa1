/*
 * Holds the sizing rules and pixel arithmetic of enhancement, with no state kept between calls. An
 * even output size is settled first, and the smaller size for the network is derived from it. A
 * frame brought to the output size is then either sharpened on its own or joined with the detail
 * found in the network's result.
 */
#include "enhance/EnhanceFrames.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace enhance {
namespace {

constexpr int kSmallestModelSide = 8;

// 1919 becomes 1918, while 0 and 1 become 2, so a side is never empty.
int Even(int side)
{
    return std::max(2, side - side % 2);
}

int ModelSide(double side)
{
    const int rounded = int(std::lround(side));
    if (rounded <= kSmallestModelSide)
        return kSmallestModelSide;
    return rounded - rounded % 2;
}

} // namespace

cv::Size EvenSize(cv::Size size)
{
    return {Even(size.width), Even(size.height)};
}

cv::Size ModelInputSize(cv::Size picture, bool cuda, int hardwareThreads)
{
    const int longSide = std::max(picture.width, picture.height);
    if (longSide <= 0)
        return {kSmallestModelSide, kSmallestModelSide};
    // The 32 wins over the half when the long side is under 64: a picture 16 pixels long is scaled
    // up to 32.
    const int half = std::max(longSide / 2, 32);
    int cap = 384;
    if (cuda)
        cap = 960;
    else if (hardwareThreads >= 12)
        cap = 512;
    else if (hardwareThreads >= 8)
        cap = 480;
    else if (hardwareThreads >= 6)
        cap = 416;
    // One scale serves both sides and keeps the proportions up to rounding. 1920x1080 with CUDA
    // gives 960 / 1920 = 0.5, so 960x540; with 8 threads the cap of 480 gives 480x270.
    const double scale = double(std::min(cap, half)) / longSide;
    return {ModelSide(picture.width * scale), ModelSide(picture.height * scale)};
}

cv::Mat FitBase(const cv::Mat& frame, cv::Size size)
{
    // The result shares the frame's pixels here; the other two paths return pixels of their own.
    if (frame.size() == size)
        return frame;
    // One side too short is enough to resize the whole frame, as the crop below would reach
    // outside it.
    if (frame.cols < size.width || frame.rows < size.height) {
        cv::Mat scaled;
        cv::resize(frame, scaled, size, 0, 0, cv::INTER_AREA);
        return scaled;
    }
    return frame(cv::Rect(0, 0, size.width, size.height)).clone();
}

cv::Mat SharpenHdFrame(const cv::Mat& frame)
{
    if (frame.empty() || frame.type() != CV_8UC3)
        return {};
    cv::Mat ycrcb;
    cv::cvtColor(frame, ycrcb, cv::COLOR_BGR2YCrCb);
    std::vector<cv::Mat> channels;
    cv::split(ycrcb, channels);
    cv::Mat smooth;
    cv::bilateralFilter(channels[0], smooth, 5, 12, 12);
    cv::Mat blur;
    cv::GaussianBlur(smooth, blur, cv::Size(), 1.0);
    // The weights add up to 1, so flat luma keeps its value. A pixel of 100 whose surroundings
    // blur to 90 becomes 160 - 54 = 106.
    cv::addWeighted(smooth, 1.6, blur, -0.6, 0, channels[0]);
    cv::merge(channels, ycrcb);
    cv::Mat sharpened;
    cv::cvtColor(ycrcb, sharpened, cv::COLOR_YCrCb2BGR);
    return sharpened;
}

cv::Mat TransferUltraDetail(const cv::Mat& base, const cv::Mat& small, const cv::Mat& enhanced, cv::Size size)
{
    if (base.empty() || small.empty() || enhanced.empty() || size.width <= 0 || size.height <= 0)
        return {};
    cv::Mat enhancedT = enhanced;
    if (enhanced.size() != size)
        cv::resize(enhanced, enhancedT, size, 0, 0, cv::INTER_CUBIC);
    cv::Mat smallT;
    cv::resize(small, smallT, size, 0, 0, cv::INTER_CUBIC);
    cv::Mat baseT = base;
    // A base one pixel too large, as when an odd side was made even, is cropped rather than
    // resampled, so its pixels stay sharp: 1921 is cut to 1920, but 1922 is resized.
    const bool smaller = base.cols < size.width || base.rows < size.height;
    const bool muchLarger = base.cols > size.width + 1 || base.rows > size.height + 1;
    if (smaller || muchLarger)
        cv::resize(base, baseT, size, 0, 0, cv::INTER_AREA);
    else if (base.size() != size)
        baseT = base(cv::Rect(0, 0, size.width, size.height));

    // The network's change seen at its input's own scale, brought to the output's size.
    cv::Mat enhancedSmall;
    cv::resize(enhanced, enhancedSmall, small.size(), 0, 0, cv::INTER_AREA);
    // Differences can be negative, so they are taken in signed 16 bits; 8-bit values would be
    // clipped at 0.
    cv::Mat drift16, driftSmall16, small16Own;
    enhancedSmall.convertTo(driftSmall16, CV_16SC3);
    small.convertTo(small16Own, CV_16SC3);
    cv::resize(driftSmall16 - small16Own, drift16, size, 0, 0, cv::INTER_LINEAR);

    cv::Mat base16, enhanced16, small16;
    baseT.convertTo(base16, CV_16SC3);
    enhancedT.convertTo(enhanced16, CV_16SC3);
    smallT.convertTo(small16, CV_16SC3);
    // With a flat base and small of 100 and an enhanced of 110, the change is 10 and so is the
    // drift, which leaves 100. The conversion below clips the sum to 0..255.
    cv::Mat sum = base16 + (enhanced16 - small16) - drift16;
    cv::Mat out;
    sum.convertTo(out, CV_8UC3);
    return out;
}

} // namespace enhance
