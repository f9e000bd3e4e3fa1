/*
 * Checks the image helpers that move and soften a cutout's edge, clear pixels by a mask and build
 * a distance field for feathering. The first two use small pictures with one rectangle, so
 * expected pixels follow from its position. The distance field is compared with an exhaustive
 * search over a seeded random mask.
 */
#include "foundation/U7ImageScaleAndBlur.h"
#include "foundation/U7ImageUtility.h"
#include "support/Sandbox.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr QSize kSize(40, 30);
constexpr QRect kSubject(10, 5, 20, 20);

// A divider above 1 saves a smaller picture of the same scene, which the helper under test then
// has to stretch.
QString Save(const QString& name, QColor background, QColor subject, int divider = 1)
{
    QImage image(kSize, QImage::Format_ARGB32);
    image.fill(background);
    QPainter(&image).fillRect(kSubject, subject);
    const QString path = test::ScratchPath(name);
    EXPECT_TRUE(image.scaled(kSize / divider).save(path));
    return path;
}

TEST(CutoutEdge, MovesByWholeRingsAndThenFades)
{
    const QString cutout = Save("cutout.png", Qt::transparent, Qt::red);
    const QString source = Save("source.png", Qt::blue, Qt::red);
    const QString mask = Save("mask.png", Qt::black, Qt::white);
    const QString reversedMask = Save("reversed.png", Qt::white, QColor(63, 63, 63));

    struct Case {
        int scale;
        int blur;
        std::vector<int> alphas; // Along a row from x = 5; the subject begins at 10.
    };
    // A positive scale moves the edge outwards: 3 makes the row opaque from x = 7 instead of 10. A
    // blur of 4 adds three rings outside the edge at 1/4, 2/4 and 3/4 of 255, which are 63, 127
    // and 191.
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0, 0, 255, 255, 255, 255, 255}},
        {3, 0, {0, 0, 255, 255, 255, 255, 255, 255, 255, 255}},
        {-3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 255}},
        {0, 4, {0, 0, 63, 127, 191, 255, 255, 255, 255, 255}},
        {2, 2, {0, 0, 127, 255, 255, 255, 255, 255, 255, 255}},
        {-2, 2, {0, 0, 0, 0, 0, 0, 127, 255, 255, 255}},
    };
    for (const auto& [scale, blur, expected] : cases) {
        const QImage image = U7ImageScaleAndBlur::ScaleImageEdgeWithBlur(cutout, mask, source, scale, blur);
        std::vector<int> alphas;
        for (int x = 5; x < 15; ++x)
            alphas.push_back(qAlpha(image.pixel(x, 15)));
        EXPECT_EQ(alphas, expected) << scale << ", " << blur;
        // x = 9 lies just outside the subject, where the cutout has no colour of its own; the blue
        // must come from the source picture.
        if (alphas[4] > 0)
            EXPECT_EQ(qBlue(image.pixel(9, 15)), 255);
        EXPECT_EQ(U7ImageScaleAndBlur::ScaleMaskImageEdgeWithBlur(cutout, reversedMask, source, scale, blur), image);
    }
    EXPECT_TRUE(U7ImageScaleAndBlur::ScaleImageEdgeWithBlur(cutout, mask, "missing.png", 0, 0).isNull());
}

TEST(MaskImage, ClearsWhereTheStretchedMaskIsLight)
{
    const QImage image =
        U7ImageUtility::MaskImage(Save("a.bmp", Qt::blue, Qt::red), Save("mask.bmp", Qt::black, Qt::white, 2));
    // The mask is saved at 20x15, so both points lie beyond it unless it is stretched to 40x30.
    // Then (27, 22) falls in its white part and (33, 22) in its black part.
    EXPECT_EQ(image.pixel(27, 22), 0U);
    EXPECT_EQ(image.pixel(33, 22), qRgb(0, 0, 255));
}

TEST(FeatherDistances, MatchABruteForceSearch)
{
    QImage mask(23, 14, QImage::Format_RGB32);
    std::mt19937 random(3);
    std::vector<QPoint> points;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            points.emplace_back(x, y);
            // 128 and 127 sit on either side of the threshold between light and dark. The
            // scattered light pixels add short distances next to the solid block.
            mask.setPixel(x, y, qRgb((x > 14 && y > 3) || random() % 60 == 0 ? 128 : 127, 0, 0));
        }
    }
    const QImage field = U7ImageUtility::BuildMaskFeatherSdf(mask);
    for (const QPoint point : points) {
        // Distances are capped at half the height, here 7, the furthest the field can store.
        double nearest = mask.height() / 2.0;
        for (const QPoint other : points) {
            if (mask.pixel(other) != mask.pixel(point))
                nearest = std::min(nearest, std::hypot(other.x() - point.x(), other.y() - point.y()));
        }
        // Red is the high byte and green the low byte of a 16-bit value whose middle is the edge.
        // With a height of 14, +7 is stored as 65535 and -7 as 0; light pixels are positive. One
        // step is about 0.0002 pixels, well within the tolerance.
        const int stored = qRed(field.pixel(point)) * 256 + qGreen(field.pixel(point));
        ASSERT_NEAR((stored / 65535.0 - 0.5) * mask.height(), qRed(mask.pixel(point)) == 128 ? nearest : -nearest,
                    1e-3);
    }
}

} // namespace
