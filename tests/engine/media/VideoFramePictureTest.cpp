/*
 * Checks that PictureOf turns a video frame of one flat colour back into that colour, whatever its
 * plane layout, colour matrix and range. The expected colour is fixed, and the samples that encode
 * it are written down by hand for each description, so the test does not depend on a conversion of
 * its own. PlanePatterns arranges those samples as the bytes of a layout, PlainFrame repeats them
 * through a mapped frame, and Near compares pixels of the resulting picture with the colour. A
 * frame that could not be built comes back invalid and stops the test before any conversion.
 */
#include "media/VideoFramePicture.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Format = QVideoFrameFormat;

/// One colour's samples in a matrix and range, as 8-bit codes.
struct Samples {
    // Each must lie within 0 to 255, as the later casts to a byte would silently wrap anything
    // else.
    int y, u, v;
};

// (200, 40, 40) in each description.
constexpr Samples k601Limited{91, 104, 198};
// Full range uses all of 0 to 255, limited range squeezes luma into 16 to 235: the unrounded luma
// 87.84 is 88 here, but 16 + 87.84 * 219 / 255 = 91 in the limited set.
constexpr Samples k601Full{88, 101, 208};
// BT.709 gives red less weight in luma than BT.601 does, hence 80 against 91 for the same reddish
// colour. Decoding with the wrong matrix therefore shifts the result.
constexpr Samples k709Limited{80, 112, 198};
constexpr Samples k2020Limited{86, 108, 198};
constexpr QRgb kColour = qRgb(200, 40, 40);

// Splits each value into two bytes, low byte first. Values must fit in 16 bits: 80 << 8 is 0x5000
// and becomes 00 50, which read as ten high bits is 320, four times the 8-bit code.
std::vector<std::uint8_t> Words(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> bytes;
    for (const int value : values) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    return bytes;
}

/// The byte pattern that each plane of `format` repeats for one colour.
std::vector<std::vector<std::uint8_t>> PlanePatterns(Format::PixelFormat format, Samples s)
{
    // The explicit cast is needed because an int that is no constant may not narrow to a byte
    // inside braces.
    const auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
    switch (format) {
    case Format::Format_YUV420P: return {{byte(s.y)}, {byte(s.u)}, {byte(s.v)}};
    // The V plane comes before the U plane here, so a reader that takes them in the order of
    // YUV420P swaps red and blue differences.
    case Format::Format_YV12: return {{byte(s.y)}, {byte(s.v)}, {byte(s.u)}};
    case Format::Format_NV12: return {{byte(s.y)}, {byte(s.u), byte(s.v)}};
    case Format::Format_NV21: return {{byte(s.y)}, {byte(s.v), byte(s.u)}};
    // Ten bits in the high bits of each word.
    case Format::Format_P010: return {Words({s.y << 8}), Words({s.u << 8, s.v << 8})};
    // Four bytes describe two neighbouring pixels, which have a luma each and share one U and one
    // V.
    case Format::Format_UYVY: return {{byte(s.u), byte(s.y), byte(s.v), byte(s.y)}};
    case Format::Format_YUYV: return {{byte(s.y), byte(s.u), byte(s.y), byte(s.v)}};
    // With no patterns, PlainFrame writes to no plane, so a new layout needs its own case above.
    default: return {};
    }
}

// Gives an invalid frame if the memory cannot be mapped; the caller has to check isValid.
QVideoFrame PlainFrame(Format::PixelFormat pixelFormat, QSize size, Format::ColorSpace space, Format::ColorRange range,
                       Samples samples)
{
    Format format(size, pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const auto patterns = PlanePatterns(pixelFormat, samples);
    // Bounded by both counts, so neither a missing plane nor a missing pattern is indexed.
    for (int plane = 0; plane < frame.planeCount() && plane < static_cast<int>(patterns.size()); ++plane) {
        const auto& pattern = patterns[plane];
        std::uint8_t* bits = frame.bits(plane);
        // Runs over the whole plane, row padding included, without starting again at each row.
        // This keeps the colours in phase only while the row stride is a multiple of the pattern's
        // size, 4 bytes for UYVY. A remainder too short for a whole pattern is left alone.
        for (int at = 0; at + static_cast<int>(pattern.size()) <= frame.mappedBytes(plane);
             at += static_cast<int>(pattern.size()))
            std::memcpy(bits + at, pattern.data(), pattern.size());
    }
    // The write mapping must end before the frame can be mapped for reading.
    frame.unmap();
    return frame;
}

// Compares channel by channel and ignores alpha. The slack absorbs the rounding of samples to 8
// bits: against (200, 40, 40), (203, 37, 40) passes and (204, 40, 40) does not.
testing::AssertionResult Near(QRgb seen, QRgb wanted)
{
    constexpr int kTolerance = 3;
    const bool near = std::abs(qRed(seen) - qRed(wanted)) <= kTolerance &&
                      std::abs(qGreen(seen) - qGreen(wanted)) <= kTolerance &&
                      std::abs(qBlue(seen) - qBlue(wanted)) <= kTolerance;
    if (near)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << QColor(seen).name().toStdString() << " instead of "
                                       << QColor(wanted).name().toStdString();
}

} // namespace

// Frames that Qt lays out in memory itself. Its layout of 4:2:2 and of 10 bits in the low bits is not the decoder's
// (too short a row), so those come from real files in the range dialog's test.
TEST(VideoFramePicture, EachLayoutAndColourDescriptionGivesTheColourItWasMadeOf)
{
    const struct {
        const char* name;
        Format::PixelFormat format;
        QSize size;
        Format::ColorSpace space;
        Format::ColorRange range;
        Samples samples;
    } cases[] = {
        {"BT.709", Format::Format_YUV420P, {64, 48}, Format::ColorSpace_BT709, Format::ColorRange_Video, k709Limited},
        {"BT.601", Format::Format_YUV420P, {64, 48}, Format::ColorSpace_BT601, Format::ColorRange_Video, k601Limited},
        {"BT.601 full", Format::Format_YUV420P, {64, 48}, Format::ColorSpace_BT601, Format::ColorRange_Full, k601Full},
        {"BT.2020",
         Format::Format_YUV420P,
         {64, 48},
         Format::ColorSpace_BT2020,
         Format::ColorRange_Video,
         k2020Limited},
        // Untagged: BT.601 under 720 lines, BT.709 from there on, as everywhere else in the program.
        {"untagged small",
         Format::Format_YUV420P,
         {64, 48},
         Format::ColorSpace_Undefined,
         Format::ColorRange_Unknown,
         k601Limited},
        {"untagged HD",
         Format::Format_YUV420P,
         {1280, 720},
         Format::ColorSpace_Undefined,
         Format::ColorRange_Unknown,
         k709Limited},
        {"YV12", Format::Format_YV12, {64, 48}, Format::ColorSpace_BT709, Format::ColorRange_Video, k709Limited},
        {"NV12", Format::Format_NV12, {64, 48}, Format::ColorSpace_BT709, Format::ColorRange_Video, k709Limited},
        {"NV21", Format::Format_NV21, {64, 48}, Format::ColorSpace_BT709, Format::ColorRange_Video, k709Limited},
        {"P010", Format::Format_P010, {64, 48}, Format::ColorSpace_BT709, Format::ColorRange_Video, k709Limited},
        {"UYVY", Format::Format_UYVY, {64, 48}, Format::ColorSpace_BT709, Format::ColorRange_Video, k709Limited},
        {"YUYV", Format::Format_YUYV, {64, 48}, Format::ColorSpace_BT709, Format::ColorRange_Video, k709Limited},
    };
    for (const auto& c : cases) {
        const QVideoFrame frame = PlainFrame(c.format, c.size, c.space, c.range, c.samples);
        ASSERT_TRUE(frame.isValid()) << c.name;
        const QImage picture = PictureOf(frame);
        // Checked first so that the points sampled below lie inside the picture.
        ASSERT_EQ(picture.size(), c.size) << c.name;
        // The first, middle and last pixels, (0, 0), (32, 24) and (63, 47) at 64 by 48, so that a
        // wrong stride or plane offset that only shows further into the frame is noticed too.
        for (const QPoint at : {QPoint(0, 0), QPoint(c.size.width() / 2, c.size.height() / 2),
                                QPoint(c.size.width() - 1, c.size.height() - 1)})
            EXPECT_TRUE(Near(picture.pixel(at), kColour)) << c.name << " at " << at.x() << "," << at.y();
    }
}

TEST(VideoFramePicture, AnInvalidFrameHasNoPicture)
{
    // A default-constructed frame has no format or buffer, and the answer to it is a null image
    // rather than a blank one.
    EXPECT_TRUE(PictureOf(QVideoFrame()).isNull());
}
