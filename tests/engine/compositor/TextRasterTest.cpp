// The CPU raster of text, which the Direct3D 11 backend draws its text with, against the OpenGL drawing of the same
// look; and the image filters it grows outlines, shadows and glows with.
#include "Scenes.h"

#include "PlatformPaths.h"
#include "clips/U7DecoratedLetterClip.h"
#include "compositor/text/DecoratedLetterPicture.h"
#include "compositor/text/TextRaster.h"
#include "compositor/text/TextRasterFilters.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "support/Sandbox.h"
#include "text/TextBlock.h"
#include "text/U7FontDatabase.h"

#include <QDir>
#include <QPainter>

using namespace scenes;
using namespace u7_vout_detail;
using test::FlatPicture;
using test::Stage;

namespace {

// Inside this namespace the name hides scenes::kCanvas, which is 160 by 90.
constexpr QSize kCanvas(480, 270);
constexpr QRgb kBackdrop = qRgb(100, 100, 100);
constexpr QRgb kFill = qRgb(255, 0, 255);
constexpr QRgb kYellow = qRgb(255, 255, 0);

QImage Gray(QSize size, std::initializer_list<std::pair<QPoint, int>> values)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    for (const auto& [point, value] : values)
        mask.scanLine(point.y())[point.x()] = static_cast<std::uint8_t>(value);
    return mask;
}

int GrayAt(const QImage& mask, int x, int y)
{
    return mask.constScanLine(y)[x];
}

// Reads the fourth byte of a pixel, so the image has to be in RGBA8888 or another format of four
// bytes with alpha last.
int AlphaAt(const QImage& image, int x, int y)
{
    return image.constScanLine(y)[4 * x + 3];
}

QImage Dot(QSize size, QPoint at, QColor color = Qt::white)
{
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    image.setPixelColor(at, color);
    return image;
}

// ---------------------------------------------------------------------------------------------------------------
// Filters.

TEST(TextRasterFilters, OutlineIsAnExactDiscWithAOnePixelEdge)
{
    // Coverage falls from 1 to 0 between 2.5 and 3.5 pixels from the dot. At (9, 9) the distance
    // is 2.83, and 255 * (3.5 - 2.83) gives 171.
    const QImage ring = U7OutlineMask(Gray({15, 15}, {{{7, 7}, 255}}), 3);
    EXPECT_EQ(GrayAt(ring, 7, 7), 255);
    EXPECT_EQ(GrayAt(ring, 9, 7), 255);  // 2 away
    EXPECT_EQ(GrayAt(ring, 10, 7), 128); // 3 away: half of the edge, rounded
    EXPECT_EQ(GrayAt(ring, 9, 9), 171);  // 2.83 away
    EXPECT_EQ(GrayAt(ring, 11, 7), 0);   // 4 away
    EXPECT_EQ(GrayAt(ring, 7, 3), 0);
    // Below 128 nothing is inside.
    const QImage faint = U7OutlineMask(Gray({15, 15}, {{{7, 7}, 127}}), 3);
    EXPECT_EQ(faint.size(), QSize(15, 15));
    EXPECT_EQ(GrayAt(faint, 7, 7), 0);
}

TEST(TextRasterFilters, DilationIsASquareAndWideOnesMatchTheWidest)
{
    const QImage grown = U7DilateGray(Gray({11, 11}, {{{5, 5}, 200}}), 2);
    // The whole square of 5 by 5 keeps the value 200, corners included; a round brush would leave
    // the corners empty.
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(GrayAt(grown, x, y), std::abs(x - 5) <= 2 && std::abs(y - 5) <= 2 ? 200 : 0) << x << "," << y;
    }
    const QImage source = Gray({300, 300}, {{{150, 150}, 255}});
    // A radius above 64 counts as 64. The source is 300 wide, so a reach of 100 would fit in it
    // and a difference could not hide beyond the border.
    EXPECT_EQ(U7DilateGray(source, 100), U7DilateGray(source, 64));
}

TEST(TextRasterFilters, BlurStaysWithinItsMargin)
{
    // The dot has more than 12 pixels of free space on both sides, so the probes 13 and 14 away
    // test the margin and not the edge of the image.
    const QImage blurred = U7BlurRgbaSeparable(Dot({300, 40}, {100, 20}), 0, 1, 4);
    EXPECT_GT(AlphaAt(blurred, 102, 20), 0);
    EXPECT_LT(AlphaAt(blurred, 100, 20), 255);
    // The margin of a blur of 4 pixels is 12.
    EXPECT_EQ(AlphaAt(blurred, 113, 20), 0);
    EXPECT_EQ(AlphaAt(blurred, 86, 20), 0);

    QImage clear(8, 8, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // With a first radius of 3 the picture is worked on as RGBA8888. When both radii are 0 it
    // comes back in the format it had.
    EXPECT_EQ(U7BlurRgbaSeparable(clear, 3, 1, 0).format(), QImage::Format_RGBA8888);
    EXPECT_EQ(U7BlurRgbaSeparable(clear, 0, 1, 0).format(), QImage::Format_ARGB32);
}

TEST(TextRasterFilters, GlowShapersBendTheAlpha)
{
    QImage glow = Dot({4, 4}, {1, 1}, QColor(10, 20, 30, 128));
    QImage none = glow;
    U7ApplyGlowFalloff(none, 0);
    // A falloff of 0 wipes the glow out altogether.
    EXPECT_EQ(AlphaAt(none, 1, 1), 0);
    U7ApplyGlowFalloff(glow, 1);
    EXPECT_EQ(AlphaAt(glow, 1, 1), 146); // 255 (128 / 255)^0.8, truncated

    QImage tinted = Dot({4, 4}, {1, 1}, QColor(10, 20, 30, 40));
    U7ApplyGlowGain(tinted, Qt::red, 2);
    // The gain doubles the alpha from 40 to 80, and the tint replaces the colour of the pixel
    // instead of multiplying it.
    EXPECT_EQ(tinted.pixelColor(1, 1), QColor(255, 0, 0, 80));
}

TEST(TextRasterFilters, RaysStreakAwayFromTheirCentre)
{
    QImage source(100, 100, QImage::Format_RGBA8888);
    source.fill(Qt::transparent);
    for (int y = 48; y < 52; ++y)
        for (int x = 58; x < 62; ++x)
            source.setPixelColor(x, y, Qt::white);
    QImage rays(source.size(), QImage::Format_RGBA8888);
    rays.fill(Qt::transparent);
    U7ScatterZoomRays(rays, source, Qt::red, 50, 50, 20, 1);
    // The block lies to the right of the centre (50, 50), so its streak runs further right, past
    // column 61. Nothing may appear on the far side of the centre or below the block.
    EXPECT_GT(AlphaAt(rays, 72, 50), 0);
    EXPECT_EQ(AlphaAt(rays, 45, 50), 0);
    EXPECT_EQ(AlphaAt(rays, 60, 70), 0);

    QImage none(source.size(), QImage::Format_RGBA8888);
    none.fill(Qt::transparent);
    // A reach of half a pixel and a strength of 0 both leave the target untouched, which is why
    // one picture can serve for the two calls.
    U7ScatterZoomRays(none, source, Qt::red, 50, 50, 0.5f, 1);
    U7ScatterZoomRays(none, source, Qt::red, 50, 50, 20, 0);
    QImage clear(source.size(), QImage::Format_RGBA8888);
    clear.fill(Qt::transparent);
    EXPECT_EQ(none, clear);
}

// ---------------------------------------------------------------------------------------------------------------
// The raster itself, on one square glyph with room around it.

constexpr int kRoom = 120;

// Describes one glyph with kRoom free pixels on each side. The room has to exceed the deepest
// extrusion, 100, and the probe 110 beyond the glyph, or these would fall outside the picture.
DecoratedLetterParam SquareParam(bool bold = false, bool italic = false)
{
    U7FontDatabase::GetInstance()->AddSystemFont();
    TextBlock block;
    EXPECT_TRUE(block.SetFont("宋体"));
    block.SetPixelSize(60);
    block.LayOut("■", {});
    return {.size = block.Size() + QSize(2 * kRoom, 2 * kRoom),
            .lines = block.Lines(),
            .characterGlyph = block.Glyphs(),
            .centerOffset = {kRoom, kRoom},
            .bold = bold,
            .italic = italic,
            .color = QColor(255, 0, 255)};
}

QImage Raster(const DecoratedLetterParam& param, const TextEffects& effects, int layers = kRasterWholeText)
{
    return RasterizeDecoratedLetterCpu({.param = param, .effects = effects}, layers);
}

// The box around pixels of exactly this colour. Blended edge pixels do not count, so it can be a
// little smaller than the glyph, and it is null when nothing matches.
QRect InkOf(const QImage& picture, QRgb color)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == color)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST(TextRaster, BoldIsFatterAndItalicLeansFromTheSameField)
{
    const TextEffects none;
    const QRect regular = InkOf(Raster(SquareParam(), none), kFill);
    const QRect bold = InkOf(Raster(SquareParam(true), none), kFill);
    ASSERT_GT(regular.width(), 20);
    EXPECT_GT(bold.width(), regular.width() + 2);
    EXPECT_GT(bold.height(), regular.height() + 2);
    // A row moves right by a fifth of its height above the bottom row of the canvas.
    const QImage leaning = Raster(SquareParam(false, true), none);
    const QRect slanted = InkOf(leaning, kFill);
    // The top of a glyph 50 high moves 10 further right than its bottom, so the box widens by that
    // much.
    EXPECT_NEAR(slanted.width(), regular.width() + 0.2 * regular.height(), 3);
    // A parameter without size or glyphs gives a null image.
    EXPECT_EQ(Raster(DecoratedLetterParam{}, none), QImage());
}

TEST(TextRaster, AnExtrusionIsAtMostAHundredDeepAndDarkensTowardItsEnd)
{
    TextEffects effects;
    // The thickness asked for is 150 but counts as 100. Green at 50 deep is then 200 * (1 - 0.45 *
    // 50 / 100) = 155; over a depth of 150 it would be 170.
    effects.extrusion = TextExtrusion{.color = QColor(0, 200, 0), .thickness = 150, .angle = 0};
    const DecoratedLetterParam param = SquareParam();
    const QImage picture = Raster(param, effects);
    const QRect square = InkOf(picture, kFill);
    ASSERT_GT(square.width(), 20);
    const int y = square.center().y();
    // Beside the glyph the solid is 50 deep, at its end 100, and beyond it nothing.
    EXPECT_NEAR(qGreen(picture.pixel(square.right() + 50, y)), 155, 3);
    EXPECT_NEAR(qGreen(picture.pixel(square.right() + 99, y)), 111, 3);
    EXPECT_EQ(qAlpha(picture.pixel(square.right() + 110, y)), 0);
}

TEST(TextRaster, OutlinesAroundTheExtrusionRingGlyphAndSolidTogether)
{
    TextEffects effects;
    effects.extrusion = TextExtrusion{.color = QColor(0, 200, 0), .thickness = 20, .angle = 90, .outlineOutside = true};
    effects.outlines = {{QColor(0, 0, 255), 6}};
    const QImage picture = Raster(SquareParam(), effects);
    const QRect square = InkOf(picture, kFill);
    ASSERT_GT(square.width(), 20);
    const int x = square.center().x();
    // The solid runs up from the glyph; the ring lies beyond it and beside the glyph, not over either.
    EXPECT_GT(qGreen(picture.pixel(x, square.top() - 10)), 100);
    // The solid ends 20 above the glyph and the ring covers the next 6, so 24 lies inside the
    // ring.
    EXPECT_EQ(picture.pixel(x, square.top() - 24), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(square.right() + 3, square.center().y()), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(x, square.center().y()), kFill);
}

// ---------------------------------------------------------------------------------------------------------------
// A decorated letter on the CPU and on OpenGL, shown on a square glyph whose edges are easy to probe.

void WriteFile(const QString& name, const QByteArray& contents)
{
    QFile file(test::ScratchPath(name));
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QRect BoxOf(const QImage& frame, QRgb color)
{
    QRect box;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) == color)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

class DecoratedLetterRaster : public testing::Test {
protected:
    DecoratedLetterRaster() { U7FontDatabase::GetInstance()->AddSystemFont(); }
    // The plug-in manager is shared by the whole process, and Draw() points it at the scratch
    // folder. This turns it back to the program's own plug-ins for the tests that follow.
    ~DecoratedLetterRaster() override { U7DecoratedLetterPluginManager::OpenInstance(platform::ProgramFolder()); }

    /// The style's letter drawn by OpenGL, and by the CPU over the same backdrop.
    std::pair<QImage, QImage> Draw(const QByteArray& style)
    {
        // The style has to be on disk before the manager opens the folder and before a clip asks
        // for it by name.
        WriteFile("own/decorated_letter_plugins/Own.json", style);
        U7DecoratedLetterPluginManager::OpenInstance(test::ScratchPath("own"));
        stage.Add(FlatPicture(kCanvas, kBackdrop));
        auto* letter = dynamic_cast<U7DecoratedLetterClip*>(stage.Add({ResourceType::Decoratedletter, "Own", "Own"}));
        stage.Compose();
        letter->SetParameters({{"text", "■"}});
        const QImage drawn = stage.Render();

        const QImage letters = DecoratedLetterPicture::RasterizeCpu(*letter, 0);
        // RGB32 has no transparency, so the letters are blended onto the backdrop as they are on
        // the stage. The painter in the next statement is a temporary and has finished before the
        // picture is returned.
        QImage rastered = FlatPicture(letters.size(), kBackdrop).convertToFormat(QImage::Format_RGB32);
        QPainter(&rastered).drawImage(0, 0, letters);
        return {drawn, rastered};
    }

    Stage stage{kCanvas};
};

// The glow is blurred otherwise (boxes on the CPU, a Gaussian on OpenGL), so it is compared loosely: it lies around
// the glyph alike and ends where OpenGL's does.
TEST_F(DecoratedLetterRaster, GlowsAroundTheGlyphAsOnOpenGl)
{
    const auto [drawn, rastered] = Draw(R"({"name": "Own", "width": 54, "color": "#FF00FF",
        "enable_bloom": true, "bloom": {"color": "#FFFF00", "blur": 100, "range": 40}})");
    // Measures from the right edge of the square in whichever picture it is given. The two
    // pictures need not have the same size, so fixed coordinates would not do.
    const auto beside = [](const QImage& picture, int away) {
        const QRect square = BoxOf(picture, kFill);
        return picture.pixel(square.right() + away, square.center().y());
    };
    ASSERT_GT(BoxOf(drawn, kFill).width(), 40);
    ASSERT_GT(BoxOf(rastered, kFill).width(), 40);
    // The CPU glow is solid at 3 pixels, still there at 6 and gone at 10. These anchors keep the
    // loose comparison below from passing on two pictures without a glow.
    EXPECT_EQ(beside(rastered, 3), kYellow);
    EXPECT_NE(beside(rastered, 6), kBackdrop);
    EXPECT_EQ(beside(rastered, 10), kBackdrop);
    for (const int away : {3, 6, 10}) {
        SCOPED_TRACE(away);
        ExpectPixels(drawn,
                     {{BoxOf(drawn, kFill).right() + away, BoxOf(drawn, kFill).center().y(), beside(rastered, away)}},
                     24);
    }
}

} // namespace
