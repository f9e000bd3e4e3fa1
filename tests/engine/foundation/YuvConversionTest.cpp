/*
 * Checks the conversion of RGBA pictures to YUV 4:2:0, and the laying of a partly transparent RGBA
 * picture over a YUV one, against BT.709 worked out in doubles. Each test fills a small frame with
 * a pattern, converts it with the rows shared out over slices, and compares each sample with what
 * Bt709 gives for the pixels it stands for. A difference of one is allowed, as the output is
 * rounded to 8 bits. Chroma samples stand for blocks of two by two pixels, so they are compared
 * with the mean of four.
 */
#include "foundation/RowSlices.h"
#include "foundation/ffmpeg/Scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

/// BT.709 of limited range, worked out in real numbers.
struct Expected {
    // On the 8-bit scale: y runs from 16 to 235, u and v from 16 to 240, with 128 for no colour.
    double y, u, v;
};

// Takes channels from 0 to 255. The divisors are 2 * (1 - 0.0722) and 2 * (1 - 0.2126), which
// bring each colour difference to half the range either way. White gives 235, 128, 128; pure blue
// has luma 18.4 and so u = 128 + 112 = 240.
Expected Bt709(double r, double g, double b)
{
    const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    return {16 + 219 * luma / 255, 128 + 224 * (b - luma) / 1.8556 / 255, 128 + 224 * (r - luma) / 1.5748 / 255};
}

// 18 columns take the vector road for 16 and the plain one for the last two; the six rows go to three slices.
TEST(RgbaToYuv420, EverySampleIsBt709OfItsPixelsAlsoWhereTheRowsAreSharedOutOrReadFromTheLastUp)
{
    constexpr int kWidth = 18;
    constexpr int kHeight = 6;
    const u7video::av::FramePtr rgba = u7video::av::MakeVideoFrame(AV_PIX_FMT_RGBA, kWidth, kHeight);
    ASSERT_TRUE(rgba);
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            // Rows are stepped by linesize, which may be larger than 4 * kWidth because of
            // padding.
            std::uint8_t* pixel = rgba->data[0] + row * rgba->linesize[0] + 4 * column;
            // Pure colours and extremes next to ramps, so that each channel and each lane differs.
            pixel[0] = static_cast<std::uint8_t>((column * 37 + row * 11) % 256);
            pixel[1] = static_cast<std::uint8_t>(column % 3 == 0 ? 255 : (row * 53 + column * 7) % 256);
            // At column 0 of row 0 the three formulas give 0, 255, 0, a pure green; at column 1
            // they give 37, 7, 0.
            pixel[2] = static_cast<std::uint8_t>(column % 4 == 1 ? 0 : (column * 91 + row * 29) % 256);
            pixel[3] = 255;
        }
    }
    const auto converted = [&](const AVFrame& source, RowSlices* slices) {
        u7video::av::FramePtr yuv = u7video::av::MakeVideoFrame(AV_PIX_FMT_YUV420P, kWidth, kHeight);
        yuv->colorspace = AVCOL_SPC_BT709;
        yuv->color_range = AVCOL_RANGE_MPEG;
        // EXPECT and not ASSERT, which returns without a value and so cannot stand in a lambda
        // that returns the frame.
        EXPECT_TRUE(u7video::av::RgbaToYuv420(source, *yuv, slices));
        return yuv;
    };
    RowSlices slices(2);
    const u7video::av::FramePtr yuv = converted(*rgba, &slices);

    const auto pixel = [&](int column, int row) { return rgba->data[0] + row * rgba->linesize[0] + 4 * column; };
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            const std::uint8_t* p = pixel(column, row);
            EXPECT_NEAR(yuv->data[0][row * yuv->linesize[0] + column], Bt709(p[0], p[1], p[2]).y, 1)
                << column << ", " << row;
        }
    }
    // The chroma planes have half the width and half the height: 9 by 3 samples here.
    for (int row = 0; row < kHeight / 2; ++row) {
        for (int column = 0; column < kWidth / 2; ++column) {
            double r = 0, g = 0, b = 0;
            // The first pair is spelled out to give the list its element type.
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                const std::uint8_t* p = pixel(2 * column + dx, 2 * row + dy);
                r += p[0] / 4.0;
                g += p[1] / 4.0;
                b += p[2] / 4.0;
            }
            // Bt709 is linear, so converting the mean colour gives the same as taking the mean of
            // four converted pixels.
            const Expected expected = Bt709(r, g, b);
            EXPECT_NEAR(yuv->data[1][row * yuv->linesize[1] + column], expected.u, 1) << column << ", " << row;
            EXPECT_NEAR(yuv->data[2][row * yuv->linesize[2] + column], expected.v, 1) << column << ", " << row;
        }
    }

    // The same rows given from the last up, as a frame read back from below comes, give the picture upright.
    const u7video::av::FramePtr flipped = u7video::av::MakeVideoFrame(AV_PIX_FMT_RGBA, kWidth, kHeight);
    for (int row = 0; row < kHeight; ++row)
        std::copy_n(pixel(0, row), 4 * kWidth, flipped->data[0] + (kHeight - 1 - row) * flipped->linesize[0]);
    // Owns no pixels: it only points into flipped, which therefore has to outlive it.
    const u7video::av::FramePtr view = u7video::av::MakeFrame();
    view->format = AV_PIX_FMT_RGBA;
    view->width = kWidth;
    view->height = kHeight;
    // Row 0 of the view is the last row in memory, and the negative linesize makes each following
    // row lie before it. A converter that took the stride for positive would read past the
    // buffer's end.
    view->data[0] = flipped->data[0] + (kHeight - 1) * flipped->linesize[0];
    view->linesize[0] = -flipped->linesize[0];
    const u7video::av::FramePtr upright = converted(*view, &slices);
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? kHeight : kHeight / 2;
        const int bytes = plane == 0 ? kWidth : kWidth / 2;
        for (int row = 0; row < rows; ++row) {
            // Exact equality this time, as both runs do the same arithmetic on the same pixels.
            // Only the visible bytes count; the padding behind them may differ.
            EXPECT_TRUE(std::equal(yuv->data[plane] + row * yuv->linesize[plane],
                                   yuv->data[plane] + row * yuv->linesize[plane] + bytes,
                                   upright->data[plane] + row * upright->linesize[plane]))
                << "plane " << plane << ", row " << row;
        }
    }
}

// In the upper two rows columns 0..7 are bare, 8..15 covered and 16..17 half covered; in the lower two covered and bare
// pixels take turns, so that no eight of them are all alike.
TEST(RgbaOverYuv420, ABarePixelKeepsTheSamplesBelowACoveredOneIsItsColourAndAPartlyCoveredOneTheirMix)
{
    constexpr int kWidth = 18;
    constexpr int kHeight = 4;
    // One value per plane, in the order Y, U, V.
    constexpr std::uint8_t kBelow[3] = {60, 90, 170};
    const u7video::av::FramePtr under = u7video::av::MakeVideoFrame(AV_PIX_FMT_YUV420P, kWidth, kHeight);
    const u7video::av::FramePtr rgba = u7video::av::MakeVideoFrame(AV_PIX_FMT_RGBA, kWidth, kHeight);
    ASSERT_TRUE(under && rgba);
    under->colorspace = AVCOL_SPC_BT709;
    for (int plane = 0; plane < 3; ++plane) {
        for (int row = 0; row < (plane == 0 ? kHeight : kHeight / 2); ++row)
            std::fill_n(under->data[plane] + row * under->linesize[plane], plane == 0 ? kWidth : kWidth / 2,
                        kBelow[plane]);
    }
    // The colour over it, and how much of it each pixel shows, as premultiplied RGBA holds them.
    constexpr double kColour[3] = {250, 40, 120};
    // Alpha of a pixel, from 0 for bare to 255 for covered. The checks below use it again to work
    // out what each sample should be.
    const auto coverage = [](int column, int row) {
        if (row >= 2)
            return column % 2 == 0 ? 255 : 0;
        return column < 8 ? 0 : column < 16 ? 255 : 128;
    };
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            std::uint8_t* pixel = rgba->data[0] + row * rgba->linesize[0] + 4 * column;
            const int alpha = coverage(column, row);
            // The colour is scaled by alpha before it is stored: at alpha 128 the 250 becomes 125,
            // the 40 becomes 20 and the 120 becomes 60.
            for (int channel = 0; channel < 3; ++channel)
                pixel[channel] = static_cast<std::uint8_t>(std::lround(kColour[channel] * alpha / 255));
            pixel[3] = static_cast<std::uint8_t>(alpha);
        }
    }
    const u7video::av::FramePtr yuv = u7video::av::MakeVideoFrame(AV_PIX_FMT_YUV420P, kWidth, kHeight);
    yuv->colorspace = AVCOL_SPC_BT709;
    yuv->color_range = AVCOL_RANGE_MPEG;
    RowSlices slices(1);
    ASSERT_TRUE(u7video::av::RgbaOverYuv420(*rgba, *under, *yuv, &slices));

    const Expected over = Bt709(kColour[0], kColour[1], kColour[2]);
    // Works on the unscaled colour. For a half covered pixel shown is 128 / 255 = 0.502, and luma
    // 93.7 over 60 gives about 76.9.
    const auto mixed = [](double above, double below, double shown) { return shown * above + (1 - shown) * below; };
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            const double shown = coverage(column, row) / 255.0;
            EXPECT_NEAR(yuv->data[0][row * yuv->linesize[0] + column], mixed(over.y, kBelow[0], shown), 1)
                << column << ", " << row;
        }
    }
    for (int row = 0; row < kHeight / 2; ++row) {
        for (int column = 0; column < kWidth / 2; ++column) {
            // A chroma sample shows as much of the colour as its four pixels do on average. In the
            // lower two rows that is (255 + 0 + 255 + 0) / 4 = 127.5, so half, though no single
            // pixel there is half covered.
            const double shown = (coverage(2 * column, 2 * row) + coverage(2 * column + 1, 2 * row) +
                                  coverage(2 * column, 2 * row + 1) + coverage(2 * column + 1, 2 * row + 1)) /
                                 4.0 / 255;
            EXPECT_NEAR(yuv->data[1][row * yuv->linesize[1] + column], mixed(over.u, kBelow[1], shown), 1)
                << column << ", " << row;
            EXPECT_NEAR(yuv->data[2][row * yuv->linesize[2] + column], mixed(over.v, kBelow[2], shown), 1)
                << column << ", " << row;
        }
    }
    // Bare is bare to the last bit.
    EXPECT_EQ(yuv->data[0][0], kBelow[0]);
    EXPECT_EQ(yuv->data[1][0], kBelow[1]);
    EXPECT_EQ(yuv->data[2][0], kBelow[2]);
}

} // namespace
