// The covering of faces in a frame: blur, pixel mosaic or a solid block inside an ellipse over each face.
#include "faces/U7FacePrivacyEngine.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

using Style = U7FacePrivacyParams::Style;

// The limits of the reduced copy: at most 8 times smaller, and no side under 8 pixels.
constexpr int kMaxReduction = 8;
constexpr int kMinReducedSide = 8;

// A Gaussian kernel needs a centre pixel, so OpenCV accepts only odd sizes: 28 becomes 29.
int OddAtLeastThree(int kernel)
{
    kernel = std::max(3, kernel);
    return kernel % 2 == 0 ? kernel + 1 : kernel;
}

// Strength 0 gives a kernel of 5, 50 gives 29 and 100 gives 51.
int BlurKernel(int strength)
{
    return OddAtLeastThree(strength * 46 / 100 + 5);
}

// Strength 0 gives blocks of 4 pixels, 50 gives 18 and 100 gives 32.
int MosaicBlock(int strength)
{
    return std::max(2, strength * 28 / 100 + 4);
}

/// A Gaussian blur that works on a reduced copy for wide kernels.
void FastGaussianBlur(cv::Mat& image, int kernel)
{
    if (image.empty() || image.rows < 2 || image.cols < 2)
        return;
    kernel = OddAtLeastThree(kernel);
    // The formula OpenCV itself uses when it derives sigma from a kernel size, so the reduced and
    // the direct road blur about equally. A kernel of 51 gives 8.0, which means a reduction of 4
    // and a sigma of 2 on the small copy.
    const double sigma = ((kernel - 1) * 0.5 - 1) * 0.3 + 0.8;
    if (kernel > 9 && sigma >= 1.6) {
        int reduction = std::clamp(static_cast<int>(std::lround(sigma * 0.5)), 1, kMaxReduction);
        // A small region is reduced less: with a side of 20 pixels, 4 would leave 5 and 3 would
        // leave 6, so it settles at 2, which leaves 10.
        while (reduction > 1 && (image.cols / reduction < kMinReducedSide || image.rows / reduction < kMinReducedSide))
            --reduction;
        if (reduction > 1) {
            cv::Mat reduced;
            cv::resize(image, reduced, cv::Size(image.cols / reduction, image.rows / reduction), 0, 0, cv::INTER_AREA);
            cv::GaussianBlur(reduced, reduced, cv::Size(), sigma / reduction, sigma / reduction,
                             cv::BORDER_REFLECT_101);
            cv::resize(reduced, image, image.size(), 0, 0, cv::INTER_LINEAR);
            return;
        }
    }
    // On the direct road the kernel may not exceed the largest odd number that fits the shorter
    // side. Both numbers compared below are odd, so the smaller one is too.
    int side = std::min(image.rows, image.cols);
    if (side < 3)
        return;
    if (side % 2 == 0)
        --side;
    const int size = std::min(kernel, side);
    if (size < 3)
        return;
    cv::GaussianBlur(image, image, cv::Size(size, size), 0, 0, cv::BORDER_REFLECT_101);
}

void ApplyStyleEffect(cv::Mat& image, Style style, int strength)
{
    switch (style) {
    case Style::Mosaic: {
        const int block = MosaicBlock(strength);
        cv::Mat small;
        // Each pixel of the small copy becomes one block. The division rounds down, so blocks can
        // come out larger than asked: 100 pixels with a block of 18 give 5 blocks of 20. At least
        // one pixel is kept, as `cv::resize` refuses an empty size.
        cv::resize(image, small, cv::Size(std::max(1, image.cols / block), std::max(1, image.rows / block)), 0, 0,
                   cv::INTER_LINEAR);
        cv::resize(small, image, image.size(), 0, 0, cv::INTER_NEAREST);
        break;
    }
    case Style::Solid: image.setTo(cv::Scalar(0, 0, 0, 255)); break;
    default: FastGaussianBlur(image, BlurKernel(strength)); break;
    }
}

/// Joins regions that overlap until none do, the first of each pair taking the bounds of both.
void MergeOverlappingRects(std::vector<cv::Rect>& regions)
{
    // The search starts over after every join, because the grown rectangle may now reach one
    // already passed over, and the erase has shifted the positions. Each join removes a rectangle,
    // so it ends. Rectangles that merely touch share no area and stay apart.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < regions.size() && !merged; ++a) {
            for (std::size_t b = a + 1; b < regions.size() && !merged; ++b) {
                if ((regions[a] & regions[b]).area() <= 0)
                    continue;
                regions[a] |= regions[b];
                regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
            }
        }
    }
}

struct Ellipse {
    float cx;
    float cy;
    float rx;
    float ry;
};

// The box is in fractions of the frame, the ellipse in pixels. It reaches a little past the box: a
// face 0.1 wide in a frame of 1920 is 192 pixels, and its horizontal radius 99.84 rather than 96.
Ellipse FaceEllipse(const U7FaceBox& box, float width, float height)
{
    return {(box.x + 0.5f * box.width) * width, (box.y + 0.5f * box.height) * height,
            std::max(4.0f, width * box.width * 0.52f), std::max(4.0f, height * box.height * 0.58f)};
}

// Expects both pictures to have four channels and the mask one, all of the same size. Alpha is
// blended like the colours. With a mask value of 128 and full opacity, 200 under a black effect
// becomes 100.
void BlendWithMask(cv::Mat& target, const cv::Mat& effect, const cv::Mat& mask, float opacity)
{
    for (int y = 0; y < target.rows; ++y) {
        std::uint8_t* out = target.ptr<std::uint8_t>(y);
        const std::uint8_t* in = effect.ptr<std::uint8_t>(y);
        const std::uint8_t* weights = mask.ptr<std::uint8_t>(y);
        for (int x = 0; x < target.cols; ++x) {
            const float a = static_cast<float>(weights[x]) / 255.0f * opacity;
            if (a <= 0)
                continue;
            for (int c = 0; c < 4; ++c) {
                const int i = x * 4 + c;
                out[i] = static_cast<std::uint8_t>(
                    std::lround(static_cast<float>(in[i]) * a + static_cast<float>(out[i]) * (1 - a)));
            }
        }
    }
}

} // namespace

void U7FacePrivacyEngine::MosaicRgba(std::uint8_t* rgba, int width, int height, const std::vector<U7FaceBox>& boxes,
                                     const U7FacePrivacyParams& params)
{
    // Without faces there is nothing to cover, except when inverted: then the whole frame is
    // covered.
    if (!rgba || width <= 0 || height <= 0 || (boxes.empty() && !params.invert))
        return;
    const int strength = std::clamp(params.strength, 0, 100);
    const int feather = std::clamp(params.feather, 0, 100);
    const int featherKernel = feather == 0 ? 0 : OddAtLeastThree(feather * 28 / 100 + 3);
    // Room around the ellipse, so that the blur or mosaic at its edge draws on real neighbouring
    // pixels and not on the region's border.
    int margin = 0;
    switch (params.style) {
    case Style::Mosaic: margin = MosaicBlock(strength) + 2; break;
    case Style::Solid: margin = 2; break;
    default: margin = BlurKernel(strength) / 2 + 2; break;
    }
    // Feathering spreads the mask outwards by about half its kernel, which must still fall inside
    // the region.
    if (featherKernel > 0)
        margin += featherKernel / 2;
    const float opacity =
        params.style == Style::Solid ? static_cast<float>(std::clamp(params.opacity, 0, 100)) / 100 : 1.0f;

    const auto frameWidth = static_cast<float>(width);
    const auto frameHeight = static_cast<float>(height);
    std::vector<cv::Rect> regions;
    if (params.invert) {
        regions.emplace_back(0, 0, width, height);
    } else {
        for (const U7FaceBox& box : boxes) {
            const Ellipse e = FaceEllipse(box, frameWidth, frameHeight);
            const int left = std::max(0, static_cast<int>(std::floor(e.cx - e.rx)) - margin);
            const int top = std::max(0, static_cast<int>(std::floor(e.cy - e.ry)) - margin);
            const int right = std::min(width, static_cast<int>(std::ceil(e.cx + e.rx)) + margin);
            const int bottom = std::min(height, static_cast<int>(std::ceil(e.cy + e.ry)) + margin);
            if (right > left && bottom > top)
                regions.emplace_back(left, top, right - left, bottom - top);
        }
        // Every region's mask holds all faces, so regions left overlapping would have the effect
        // applied twice where they meet.
        MergeOverlappingRects(regions);
    }

    // Wraps the caller's pixels without copying, so the covering happens in place. No stride is
    // passed: rows must follow each other at `width * 4` bytes.
    cv::Mat frame(height, width, CV_8UC4, rgba);
    for (const cv::Rect& region : regions) {
        cv::Mat target = frame(region);
        // The effect is made on a copy, since the blend still needs the untouched pixels.
        cv::Mat effect = target.clone();
        ApplyStyleEffect(effect, params.style, strength);
        cv::Mat mask(region.size(), CV_8UC1, cv::Scalar(0));
        for (const U7FaceBox& box : boxes) {
            const Ellipse e = FaceEllipse(box, frameWidth, frameHeight);
            // The centre is moved into the region's own coordinates. Faces lying elsewhere are
            // clipped away by OpenCV.
            cv::ellipse(mask,
                        cv::Point(static_cast<int>(e.cx - static_cast<float>(region.x)),
                                  static_cast<int>(e.cy - static_cast<float>(region.y))),
                        cv::Size(static_cast<int>(e.rx), static_cast<int>(e.ry)), 0, 0, 360, cv::Scalar(255),
                        cv::FILLED, cv::LINE_8);
        }
        if (featherKernel > 0)
            FastGaussianBlur(mask, featherKernel);
        // Turned round after feathering, so the soft edge remains: 200 becomes 55, and the faces
        // are what stays visible.
        if (params.invert)
            mask = 255 - mask;
        BlendWithMask(target, effect, mask, opacity);
    }
}
