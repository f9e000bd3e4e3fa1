/*
 * Checks that the engine covers the right pixels of a frame for each style, strength, feather,
 * opacity and inversion. Covered runs MosaicRgba in place over a generated pattern, with boxes
 * given as fractions of the frame, and the tests compare chosen pixels with the untouched pattern
 * or with opaque black. The boxes are written by hand, so no detection takes part.
 */
#include "faces/U7FacePrivacyEngine.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using Params = U7FacePrivacyParams;
using Style = Params::Style;

/// No two neighbouring pixels alike, so that any blur or mosaic changes them.
QImage Checks(QSize size = {200, 120})
{
    // Four bytes a pixel leave no padding at the end of a row, which matters because MosaicRgba is
    // given a width and a height but no stride.
    QImage image(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y * 11) % 256));
    }
    return image;
}

QImage Covered(const std::vector<U7FaceBox>& boxes, const Params& params, QImage image = Checks())
{
    // The image is held by value and bits() detaches it from any copy that shares its pixels, so a
    // caller's original stays unchanged for comparison.
    U7FacePrivacyEngine::MosaicRgba(image.bits(), image.width(), image.height(), boxes, params);
    return image;
}

// The defaults give a hard edge, full opacity and no inversion, so a case names only what it
// varies.
Params Settings(Style style, int strength = 70, int feather = 0, bool invert = false, int opacity = 100)
{
    Params params;
    params.enabled = true;
    params.style = style;
    params.strength = strength;
    params.feather = feather;
    params.invert = invert;
    params.opacity = opacity;
    return params;
}

// In a 200 x 120 frame this face's ellipse has its centre at (80, 54) and semi-axes of about 21 x 21.
const U7FaceBox kFace{0.3f, 0.3f, 0.2f, 0.3f};
const QPoint kCentre(80, 54);
const QPoint kFar(180, 110);
// 24 pixels right of the centre: past the semi-axis of about 21, so a hard edge leaves it alone,
// yet near enough for a feather of 100 to reach it.
const QPoint kBesideTheEllipse(104, 54);

TEST(FaceCovering, ChangesTheFacesEllipseAndNothingElse)
{
    const QImage original = Checks();
    const struct {
        const char* what;
        Params params;
        std::vector<QPoint> changed;
        std::vector<QPoint> kept;
    } cases[] = {
        {"blur", Settings(Style::Blur), {kCentre}, {kFar, kBesideTheEllipse}},
        {"mosaic", Settings(Style::Mosaic), {kCentre}, {kFar, kBesideTheEllipse}},
        {"solid", Settings(Style::Solid), {kCentre}, {kFar, kBesideTheEllipse}},
        {"feathered solid", Settings(Style::Solid, 70, 100), {kCentre, kBesideTheEllipse}, {kFar}},
        {"inverted blur", Settings(Style::Blur, 70, 0, true), {kFar, kBesideTheEllipse}, {kCentre}},
        {"solid at opacity 0", Settings(Style::Solid, 70, 25, false, 0), {}, {kCentre, kFar, kBesideTheEllipse}},
    };
    for (const auto& [what, params, changed, kept] : cases) {
        const QImage image = Covered({kFace}, params);
        for (const QPoint p : changed)
            EXPECT_NE(image.pixel(p), original.pixel(p)) << what << " at " << p.x() << "," << p.y();
        for (const QPoint p : kept)
            EXPECT_EQ(image.pixel(p), original.pixel(p)) << what << " at " << p.x() << "," << p.y();
    }
}

TEST(FaceCovering, SolidAtFullOpacityIsOpaqueBlackInsideEveryEllipse)
{
    // Two overlapping faces share one region, and each gets its ellipse; a third reaches past the frame's corner.
    const std::vector<U7FaceBox> faces = {kFace, {0.4f, 0.35f, 0.2f, 0.3f}, {0.9f, -0.1f, 0.2f, 0.3f}};
    const QImage image = Covered(faces, Settings(Style::Solid));
    // The third box spans x 180 to 220 and y -12 to 24, so (199, 2) lies in the part of its
    // ellipse that is still inside the frame.
    for (const QPoint p : {kCentre, QPoint(100, 60), QPoint(199, 2)})
        EXPECT_EQ(image.pixelColor(p), QColor(0, 0, 0, 255)) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixel(kFar), Checks().pixel(kFar));
}

TEST(FaceCovering, InvertedWithoutFacesCoversTheWholeFrame)
{
    const QImage original = Checks();
    const QImage image = Covered({}, Settings(Style::Solid, 70, 0, true));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0, 255));
    EXPECT_EQ(image.pixelColor(kCentre), QColor(0, 0, 0, 255));
    // Without inversion, no faces means no change at all, so the whole image must be equal.
    EXPECT_EQ(Covered({}, Settings(Style::Blur)), original);
}

TEST(FaceCovering, MosaicBlocksGrowWithStrength)
{
    // The longest run of equal pixels along the face's middle row.
    auto longestRun = [](const QImage& image) {
        int longest = 0;
        int run = 0;
        // These 31 pixels, x 65 to 95, stay inside the ellipse, so no uncovered pixel breaks a
        // run. The bare pattern would give 1, and a single block across them all gives 31.
        for (int x = kCentre.x() - 15; x <= kCentre.x() + 15; ++x) {
            run = image.pixel(x, kCentre.y()) == image.pixel(x - 1, kCentre.y()) ? run + 1 : 1;
            longest = std::max(longest, run);
        }
        return longest;
    };
    const int weak = longestRun(Covered({kFace}, Settings(Style::Mosaic, 0)));
    const int strong = longestRun(Covered({kFace}, Settings(Style::Mosaic, 100)));
    EXPECT_GE(weak, 3);
    EXPECT_LE(weak, 6);
    EXPECT_GE(strong, 24);
}

} // namespace
