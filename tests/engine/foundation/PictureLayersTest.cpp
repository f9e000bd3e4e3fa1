#include "foundation/ffmpeg/PictureLayers.h"
#include "foundation/RowSlices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Colour = std::array<std::uint8_t, 3>;

/// An 8-bit 4:2:0 picture of limited-range BT.709 whose planes are each a block of their own, exactly as large as its
/// samples with no padding, so that a read or write beside a plane touches memory that is not the picture's (which
/// the address checker of a sanitizer build reports).
class TightPicture {
public:
    TightPicture(int width, int height, Colour colour)
    {
        const int chromaWidth = (width + 1) / 2;
        const int chromaHeight = (height + 1) / 2;
        for (int plane = 0; plane < 3; ++plane) {
            const int columns = plane == 0 ? width : chromaWidth;
            const int rows = plane == 0 ? height : chromaHeight;
            m_planes[plane].assign(static_cast<std::size_t>(columns) * rows, colour[plane]);
            m_frame->data[plane] = m_planes[plane].data();
            m_frame->linesize[plane] = columns;
        }
        m_frame->format = AV_PIX_FMT_YUV420P;
        m_frame->width = width;
        m_frame->height = height;
        m_frame->colorspace = AVCOL_SPC_BT709;
        m_frame->color_range = AVCOL_RANGE_MPEG;
    }

    AVFrame& Frame() { return *m_frame; }
    std::uint8_t& At(int plane, int column, int row)
    {
        return m_planes[plane][static_cast<std::size_t>(row * m_frame->linesize[plane] + column)];
    }
    const std::array<std::vector<std::uint8_t>, 3>& Planes() const { return m_planes; }

private:
    std::array<std::vector<std::uint8_t>, 3> m_planes;
    u7video::av::FramePtr m_frame = u7video::av::MakeFrame();
};

constexpr Colour kBase{40, 100, 200};
constexpr Colour kPicture{180, 60, 150};
// Wide enough for the vector roads across and down, with a plain tail after them.
constexpr int kWidth = 22;
constexpr int kHeight = 10;

struct Rect {
    double left, top, right, bottom;
};

/// A pixel is the picture's when its centre lies within the rectangle, its far edges left out.
bool Covers(const Rect& rect, int column, int row)
{
    return rect.left <= column + 0.5 && column + 0.5 < rect.right && rect.top <= row + 0.5 && row + 0.5 < rect.bottom;
}

/// How many of the four pixels of a chroma block the rectangle covers.
int CoveredInBlock(const Rect& rect, int column, int row)
{
    int covered = 0;
    for (int pixel = 0; pixel < 4; ++pixel)
        covered += Covers(rect, 2 * column + pixel % 2, 2 * row + pixel / 2);
    return covered;
}

/// The frame that the pictures give when laid over one colour into another frame on the caller's thread. Laid in place
/// with the rows shared out, they must give the same samples.
TightPicture LaidOver(Colour below, const std::vector<u7video::av::PlacedPicture>& placed)
{
    TightPicture base(kWidth, kHeight, below);
    TightPicture apart(kWidth, kHeight, {0, 0, 0});
    EXPECT_TRUE(u7video::av::LayPictures(base.Frame(), placed, apart.Frame()));
    TightPicture within(kWidth, kHeight, below);
    RowSlices slices(2);
    EXPECT_TRUE(u7video::av::LayPictures(within.Frame(), placed, within.Frame(), &slices));
    EXPECT_EQ(apart.Planes(), within.Planes());
    return apart;
}

// One plain colour filters to itself wherever it is read, so each pixel shows only whether it was covered, and each
// chroma sample how many of its four pixels were. Odd picture sizes have a chroma column and row that stand for one
// pixel; with its planes unpadded, a filter that reaches past an edge reads beside them. Mixed in by a share, a
// covered pixel takes that share of the picture's colour and the rest of the frame's.
TEST(LayPictures, APlainPictureCoversThePixelsWhoseCentresItHoldsAtOddSizesAndEdgesAtAnyOpacity)
{
    const struct {
        const char* name;
        int width, height;
        Rect rect;
    } cases[] = {
        {"one sample over the whole frame and beyond", 1, 1, {-3.2, -1.7, 30.1, 12.9}},
        {"one pixel at an even column and row", 3, 3, {4.2, 2.3, 5.1, 3.4}},
        {"one pixel at the last column and row, partly beyond", 2, 2, {21.4, 9.2, 22.3, 10.6}},
        {"one column from the top to the bottom", 5, 1, {7.5, -4, 8.5, 14}},
        {"odd sizes partly beyond the left and the top", 17, 9, {-5.3, -2.6, 13.7, 6.1}},
        {"odd sizes partly beyond the right and the bottom", 33, 7, {3.4, 4.5, 27.9, 13.2}},
        {"a large picture made small", 41, 23, {6.6, 1.5, 11.3, 4.8}},
        {"a small picture made large, edges on odd pixels", 3, 5, {1, 3, 21, 9}},
        {"beside the frame", 9, 9, {22, 0, 30, 10}},
        {"wholly above the frame", 9, 9, {0, -8, 22, -0.6}},
    };
    for (const double opacity : {1.0, 0.5, 0.6, 0.01, 0.0}) {
        for (const auto& [name, width, height, rect] : cases) {
            SCOPED_TRACE(testing::Message() << name << " at an opacity of " << opacity);
            TightPicture picture(width, height, kPicture);
            const std::vector<u7video::av::PlacedPicture> placed{
                {&picture.Frame(), rect.left, rect.top, rect.right, rect.bottom, opacity}};
            TightPicture apart = LaidOver(kBase, placed);

            const auto mixed = [&](int plane) { return opacity * kPicture[plane] + (1 - opacity) * kBase[plane]; };
            for (int row = 0; row < kHeight; ++row) {
                for (int column = 0; column < kWidth; ++column)
                    ASSERT_EQ(apart.At(0, column, row), Covers(rect, column, row) ? std::lround(mixed(0)) : kBase[0])
                        << column << ", " << row;
            }
            for (int row = 0; row < kHeight / 2; ++row) {
                for (int column = 0; column < kWidth / 2; ++column) {
                    const int covered = CoveredInBlock(rect, column, row);
                    for (int plane = 1; plane < 3; ++plane) {
                        const double expected = (covered * mixed(plane) + (4 - covered) * kBase[plane]) / 4.0;
                        ASSERT_NEAR(apart.At(plane, column, row), expected, 1)
                            << "plane " << plane << " at " << column << ", " << row << ", " << covered << " covered";
                    }
                }
            }
        }
    }
}

// Over the colour that each mode leaves a colour as it is (black under the lighter modes, white under the darker, mid
// grey under the two lights), a picture in that mode shows its own colour; at half opacity, half of it and half of the
// one below. Blocks that it does not reach keep their samples.
TEST(LayPictures, APictureInABlendModeOverThatModesNeutralColourShowsItsOwnColour)
{
    using enum u7video::av::PictureBlend;
    constexpr Colour kBlack{16, 128, 128};
    constexpr Colour kWhite{235, 128, 128};
    constexpr Colour kGrey{126, 128, 128};
    const struct {
        u7video::av::PictureBlend blend;
        Colour below;
    } cases[] = {{Lighten, kBlack},    {Screen, kBlack}, {Darken, kWhite},  {Multiply, kWhite},
                 {LinearBurn, kWhite}, {Overlay, kGrey}, {HardLight, kGrey}};
    // From column 3 up to 17 and row 2 up to 7: edges that split blocks, and whole blocks within.
    const Rect rect{2.6, 1.7, 16.6, 6.9};
    for (const double opacity : {1.0, 0.5}) {
        for (const auto& [blend, below] : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(blend) << " at " << opacity);
            TightPicture picture(9, 5, kPicture);
            const std::vector<u7video::av::PlacedPicture> placed{
                {&picture.Frame(), rect.left, rect.top, rect.right, rect.bottom, opacity, blend}};
            TightPicture apart = LaidOver(below, placed);

            const auto mixed = [&](int plane) { return opacity * kPicture[plane] + (1 - opacity) * below[plane]; };
            for (int row = 0; row < kHeight; ++row) {
                for (int column = 0; column < kWidth; ++column) {
                    const int sample = apart.At(0, column, row);
                    if (Covers(rect, column, row))
                        ASSERT_NEAR(sample, mixed(0), 1.5) << column << ", " << row;
                    else
                        ASSERT_EQ(sample, below[0]) << column << ", " << row;
                }
            }
            for (int row = 0; row < kHeight / 2; ++row) {
                for (int column = 0; column < kWidth / 2; ++column) {
                    const int covered = CoveredInBlock(rect, column, row);
                    for (int plane = 1; plane < 3; ++plane) {
                        const int sample = apart.At(plane, column, row);
                        if (covered == 0)
                            ASSERT_EQ(sample, below[plane]) << plane << " at " << column << ", " << row;
                        else if (covered == 4)
                            ASSERT_NEAR(sample, mixed(plane), 1.5) << plane << " at " << column << ", " << row;
                    }
                }
            }
        }
    }
}

// Grey over grey, in every mode and at two opacities, gives the grey that the compositor's blend pass gives: each
// luma taken to an 8-bit channel, the two blended in 0 to 1 and mixed by the share. Swapped or mistaken formulas, or
// a share applied the wrong way round, move the luma by many steps.
TEST(LayPictures, GreyOverGreyInEachBlendModeGivesTheBlendedGrey)
{
    using enum u7video::av::PictureBlend;
    const auto channel = [](int luma) { return std::round(std::clamp((luma - 16) * 1.1643, 0.0, 255.0)) / 255; };
    const struct {
        u7video::av::PictureBlend blend;
        double (*of)(double s, double b);
    } modes[] = {
        {Lighten, [](double s, double b) { return std::max(s, b); }},
        {Screen, [](double s, double b) { return 1 - (1 - s) * (1 - b); }},
        {Darken, [](double s, double b) { return std::min(s, b); }},
        {Overlay, [](double s, double b) { return b <= 0.5 ? 2 * b * s : 1 - 2 * (1 - b) * (1 - s); }},
        {HardLight, [](double s, double b) { return s <= 0.5 ? 2 * s * b : 1 - 2 * (1 - s) * (1 - b); }},
        {SoftLight,
         [](double s, double b) {
             return s <= 0.5 ? 2 * s * b + b * b * (1 - 2 * s) : 2 * b * (1 - s) + std::sqrt(b) * (2 * s - 1);
         }},
        {ColorBurn, [](double s, double b) { return 1 - std::min((1 - b) / std::max(s, 1e-6), 1.0); }},
        {LinearBurn, [](double s, double b) { return std::max(s + b - 1, 0.0); }},
        {ColorDodge, [](double s, double b) { return std::min(b / std::max(1 - s, 1e-6), 1.0); }},
        {Multiply, [](double s, double b) { return s * b; }},
    };
    // The picture's luma and the one below: dark over light, light over dark, short of the middle over light, and both
    // past the middle.
    const std::pair<int, int> greys[] = {{60, 180}, {200, 90}, {100, 200}, {150, 170}};
    for (const auto& [blend, of] : modes) {
        for (const auto& [mine, below] : greys) {
            for (const double opacity : {1.0, 0.6}) {
                SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(blend) << ", " << mine << " over "
                                                << below << " at " << opacity);
                TightPicture picture(6, 4, {static_cast<std::uint8_t>(mine), 128, 128});
                TightPicture frame(kWidth, kHeight, {static_cast<std::uint8_t>(below), 128, 128});
                RowSlices slices(3);
                ASSERT_TRUE(u7video::av::LayPictures(frame.Frame(), {{&picture.Frame(), 4, 2, 16, 8, opacity, blend}},
                                                     frame.Frame(), &slices));
                const double s = channel(mine), b = channel(below);
                const double mixed = 255 * (b + (std::clamp(of(s, b), 0.0, 1.0) - b) * opacity);
                const double luma = 16 + mixed * 219 / 255;
                for (const auto& [column, row] : {std::pair{4, 2}, {9, 5}, {15, 7}}) {
                    EXPECT_NEAR(frame.At(0, column, row), luma, 1.0) << column << ", " << row;
                    EXPECT_NEAR(frame.At(1, column / 2, row / 2), 128, 1) << column << ", " << row;
                    EXPECT_NEAR(frame.At(2, column / 2, row / 2), 128, 1) << column << ", " << row;
                }
                EXPECT_EQ(frame.At(0, 3, 2), below);
                EXPECT_EQ(frame.At(0, 16, 7), below);
            }
        }
    }
}

TEST(LayPictures, APicturePlacedSampleForSampleShowsItsOwnLuma)
{
    // Odd in both axes and at an odd place.
    TightPicture picture(7, 5, kPicture);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 7; ++column)
            picture.At(0, column, row) = static_cast<std::uint8_t>(20 + 31 * column + 7 * row);
    }
    TightPicture frame(kWidth, kHeight, kBase);
    ASSERT_TRUE(u7video::av::LayPictures(frame.Frame(), {{&picture.Frame(), 3, 1, 10, 6}}, frame.Frame()));
    for (int row = 0; row < kHeight; ++row) {
        for (int column = 0; column < kWidth; ++column) {
            const bool inside = column >= 3 && column < 10 && row >= 1 && row < 6;
            EXPECT_EQ(frame.At(0, column, row), inside ? picture.At(0, column - 3, row - 1) : kBase[0])
                << column << ", " << row;
        }
    }
}

TEST(LayPictures, RefusesWhatItCannotLayAndWritesNothing)
{
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        int frameWidth;
        AVPixelFormat pictureFormat;
        AVColorSpace pictureMatrix;
        AVColorRange pictureRange;
        Rect rect;
        double opacity = 1;
        u7video::av::PictureBlend blend = u7video::av::PictureBlend::Normal;
    } cases[] = {
        {"a frame of an odd width", kWidth - 1, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, {0, 0, 4, 4}},
        {"a picture of 4:2:2", kWidth, AV_PIX_FMT_YUV422P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, {0, 0, 4, 4}},
        {"a picture of another matrix", kWidth, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, {0, 0, 4, 4}},
        {"a picture of full range", kWidth, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, {0, 0, 4, 4}},
        {"an edge that is no number", kWidth, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, {0, 0, kNan, 4}},
        {"an endless edge",
         kWidth,
         AV_PIX_FMT_YUV420P,
         AVCOL_SPC_BT709,
         AVCOL_RANGE_MPEG,
         {0, -std::numeric_limits<double>::infinity(), 4, 4}},
        {"an opacity above one", kWidth, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, {0, 0, 4, 4}, 1.5},
        {"an opacity below nothing", kWidth, AV_PIX_FMT_YUV420P, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, {0, 0, 4, 4}, -0.1},
        {"an opacity that is no number",
         kWidth,
         AV_PIX_FMT_YUV420P,
         AVCOL_SPC_BT709,
         AVCOL_RANGE_MPEG,
         {0, 0, 4, 4},
         kNan},
        {"a blend that is no mode",
         kWidth,
         AV_PIX_FMT_YUV420P,
         AVCOL_SPC_BT709,
         AVCOL_RANGE_MPEG,
         {0, 0, 4, 4},
         1,
         static_cast<u7video::av::PictureBlend>(11)},
    };
    for (const auto& [name, frameWidth, format, matrix, range, rect, opacity, blend] : cases) {
        SCOPED_TRACE(name);
        TightPicture picture(6, 6, kPicture);
        picture.Frame().format = format;
        picture.Frame().colorspace = matrix;
        picture.Frame().color_range = range;
        TightPicture base(frameWidth, kHeight, kBase);
        TightPicture out(frameWidth, kHeight, {1, 2, 3});
        const auto before = out.Planes();
        EXPECT_FALSE(u7video::av::LayPictures(
            base.Frame(), {{&picture.Frame(), rect.left, rect.top, rect.right, rect.bottom, opacity, blend}},
            out.Frame()));
        EXPECT_EQ(out.Planes(), before);
    }
}

TEST(MixPictures, EachSampleIsTheTwoMixedByTheShareRoundedOnceOnEveryThreadAndSideOfTheVectorRoad)
{
    // 38 columns: two vectors of 16 samples and a tail of 6 in the luma, one vector and a tail of 3 in the chroma.
    constexpr int kWide = 38;
    TightPicture from(kWide, kHeight, kBase);
    TightPicture to(kWide, kHeight, kPicture);
    for (int plane = 0; plane < 3; ++plane) {
        const int columns = plane == 0 ? kWide : kWide / 2;
        const int rows = plane == 0 ? kHeight : kHeight / 2;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                from.At(plane, column, row) = static_cast<std::uint8_t>((16 + 37 * column + 11 * row) % 256);
                to.At(plane, column, row) = static_cast<std::uint8_t>((235 - 23 * column + 5 * row * plane) % 256);
            }
        }
    }
    for (const double share : {0.0, 0.25, 0.6, 1.0}) {
        for (const bool sliced : {false, true}) {
            SCOPED_TRACE(testing::Message() << "share " << share << (sliced ? ", sliced" : ""));
            TightPicture out(kWide, kHeight, {1, 2, 3});
            RowSlices slices(2);
            ASSERT_TRUE(
                u7video::av::MixPictures(from.Frame(), to.Frame(), share, out.Frame(), sliced ? &slices : nullptr));
            const auto fixed = static_cast<int>(std::lround(share * 4096));
            for (int plane = 0; plane < 3; ++plane) {
                const int columns = plane == 0 ? kWide : kWide / 2;
                const int rows = plane == 0 ? kHeight : kHeight / 2;
                for (int row = 0; row < rows; ++row) {
                    for (int column = 0; column < columns; ++column) {
                        const int mixed =
                            (to.At(plane, column, row) * fixed + from.At(plane, column, row) * (4096 - fixed) + 2048) >>
                            12;
                        ASSERT_EQ(out.At(plane, column, row), mixed) << plane << ": " << column << ", " << row;
                        // Within a sample of the mix of the two in real numbers.
                        EXPECT_NEAR(out.At(plane, column, row),
                                    share * to.At(plane, column, row) + (1 - share) * from.At(plane, column, row),
                                    0.5 + 255.0 / 8192);
                    }
                }
            }
        }
    }
}

TEST(MixPictures, RefusesWhatItCannotMixAndWritesNothing)
{
    const struct {
        const char* name;
        int width;
        AVColorSpace matrix;
        AVColorRange range;
        double share;
    } cases[] = {
        {"another size", kWidth - 2, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 0.5},
        {"another matrix", kWidth, AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG, 0.5},
        {"full range", kWidth, AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, 0.5},
        {"a share above one", kWidth, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, 1.01},
        {"a share below nothing", kWidth, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG, -0.01},
        {"a share that is no number", kWidth, AVCOL_SPC_BT709, AVCOL_RANGE_MPEG,
         std::numeric_limits<double>::quiet_NaN()},
    };
    for (const auto& [name, width, matrix, range, share] : cases) {
        SCOPED_TRACE(name);
        TightPicture from(kWidth, kHeight, kBase);
        TightPicture to(width, kHeight, kPicture);
        to.Frame().colorspace = matrix;
        to.Frame().color_range = range;
        TightPicture out(kWidth, kHeight, {1, 2, 3});
        const auto before = out.Planes();
        EXPECT_FALSE(u7video::av::MixPictures(from.Frame(), to.Frame(), share, out.Frame()));
        EXPECT_EQ(out.Planes(), before);
    }
}

} // namespace
