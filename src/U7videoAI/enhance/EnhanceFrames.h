#pragma once

#include <opencv2/core/mat.hpp>

/// The picture steps of local enhancement, on 8-bit BGR pictures. Pure functions, safe on any thread.
namespace enhance {

/// Each side made even (an odd one loses 1), at least 2.
cv::Size EvenSize(cv::Size size);

/// The size at which the network sees a picture of an even size: at most half its long side, and at most 960
/// pixels with CUDA, else 384 to 512 by the processor's threads, sides even and above 8.
cv::Size ModelInputSize(cv::Size picture, bool cuda, int hardwareThreads);

/// The frame brought to `size`: itself, scaled down by area when smaller, else its top-left corner.
cv::Mat FitBase(const cv::Mat& frame, cv::Size size);

/// The luma smoothed against noise and then sharpened; the colour stays. Empty for anything but 8-bit BGR.
cv::Mat SharpenHdFrame(const cv::Mat& frame);

/// `base` at `size` plus the detail that the network added to `small` (the base scaled down) in `enhanced`. What the
/// network moved at the scale of `small` itself, such as a shift of a whole area's colour, is no detail and is left
/// out: a flat picture comes back as it went in. Empty when an input is empty or the size is not positive.
cv::Mat TransferUltraDetail(const cv::Mat& base, const cv::Mat& small, const cv::Mat& enhanced, cv::Size size);

} // namespace enhance
