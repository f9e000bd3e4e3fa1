#include "foundation/RowSlices.h"
#include "foundation/ffmpeg/Scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Slicing {
    int helpers;
    int rows;
    int step;
};

class EverySlicing : public testing::TestWithParam<Slicing> {};

INSTANTIATE_TEST_SUITE_P(RowSlices, EverySlicing,
                         testing::Values(Slicing{0, 7, 1}, Slicing{3, 1080, 2}, Slicing{3, 6, 2}, Slicing{3, 2, 2},
                                         Slicing{5, 7, 2}, Slicing{2, 1, 4}));

TEST_P(EverySlicing, EachRowIsWorkedOnceInEveryRoundAndASliceBeginsAtAStep)
{
    const auto [helpers, rows, step] = GetParam();
    RowSlices slices(helpers);
    for (int round = 0; round < 50; ++round) {
        std::mutex mutex;
        std::vector<int> times(static_cast<std::size_t>(rows));
        std::vector<int> begins;
        slices.Run(rows, step, [&](int begin, int end) {
            const std::scoped_lock lock(mutex);
            begins.push_back(begin);
            for (int row = begin; row < end; ++row)
                ++times[static_cast<std::size_t>(row)];
        });
        ASSERT_EQ(std::ranges::count(times, 1), rows) << "round " << round;
        EXPECT_TRUE(std::ranges::all_of(begins, [&](int begin) { return begin % step == 0; }));
    }
}

TEST(RowSlices, TheSlicesRunOnTheHelpersAtTheSameTime)
{
    RowSlices slices(3);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int waiting = 0;
    std::condition_variable allThere;
    slices.Run(8, 2, [&](int, int) {
        std::unique_lock lock(mutex);
        threads.insert(std::this_thread::get_id());
        ++waiting;
        allThere.notify_all();
        // Only slices that run side by side all get here.
        EXPECT_TRUE(allThere.wait_for(lock, std::chrono::seconds(10), [&] { return waiting == 4; }));
    });
    EXPECT_EQ(threads.size(), 4U);
    EXPECT_TRUE(threads.contains(std::this_thread::get_id()));
}

/// BT.709 of limited range, worked out in real numbers.
struct Expected {
    double y, u, v;
};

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
            std::uint8_t* pixel = rgba->data[0] + row * rgba->linesize[0] + 4 * column;
            // Pure colours and extremes next to ramps, so that each channel and each lane differs.
            pixel[0] = static_cast<std::uint8_t>((column * 37 + row * 11) % 256);
            pixel[1] = static_cast<std::uint8_t>(column % 3 == 0 ? 255 : (row * 53 + column * 7) % 256);
            pixel[2] = static_cast<std::uint8_t>(column % 4 == 1 ? 0 : (column * 91 + row * 29) % 256);
            pixel[3] = 255;
        }
    }
    const auto converted = [&](const AVFrame& source, RowSlices* slices) {
        u7video::av::FramePtr yuv = u7video::av::MakeVideoFrame(AV_PIX_FMT_YUV420P, kWidth, kHeight);
        yuv->colorspace = AVCOL_SPC_BT709;
        yuv->color_range = AVCOL_RANGE_MPEG;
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
    for (int row = 0; row < kHeight / 2; ++row) {
        for (int column = 0; column < kWidth / 2; ++column) {
            double r = 0, g = 0, b = 0;
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                const std::uint8_t* p = pixel(2 * column + dx, 2 * row + dy);
                r += p[0] / 4.0;
                g += p[1] / 4.0;
                b += p[2] / 4.0;
            }
            const Expected expected = Bt709(r, g, b);
            EXPECT_NEAR(yuv->data[1][row * yuv->linesize[1] + column], expected.u, 1) << column << ", " << row;
            EXPECT_NEAR(yuv->data[2][row * yuv->linesize[2] + column], expected.v, 1) << column << ", " << row;
        }
    }

    // The same rows given from the last up, as a frame read back from below comes, give the picture upright.
    const u7video::av::FramePtr flipped = u7video::av::MakeVideoFrame(AV_PIX_FMT_RGBA, kWidth, kHeight);
    for (int row = 0; row < kHeight; ++row)
        std::copy_n(pixel(0, row), 4 * kWidth, flipped->data[0] + (kHeight - 1 - row) * flipped->linesize[0]);
    const u7video::av::FramePtr view = u7video::av::MakeFrame();
    view->format = AV_PIX_FMT_RGBA;
    view->width = kWidth;
    view->height = kHeight;
    view->data[0] = flipped->data[0] + (kHeight - 1) * flipped->linesize[0];
    view->linesize[0] = -flipped->linesize[0];
    const u7video::av::FramePtr upright = converted(*view, &slices);
    for (int plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? kHeight : kHeight / 2;
        const int bytes = plane == 0 ? kWidth : kWidth / 2;
        for (int row = 0; row < rows; ++row) {
            EXPECT_TRUE(std::equal(yuv->data[plane] + row * yuv->linesize[plane],
                                   yuv->data[plane] + row * yuv->linesize[plane] + bytes,
                                   upright->data[plane] + row * upright->linesize[plane]))
                << "plane " << plane << ", row " << row;
        }
    }
}

} // namespace
