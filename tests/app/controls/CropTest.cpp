/*
 * Drags the crop frame with the mouse and compares the resulting configuration in picture pixels.
 * The fixture shows a 500 by 300 picture in a 520 by 320 widget, so a widget position is the
 * picture position plus 10 on both axes. Each check reads the configuration afresh from the
 * widget.
 */
#include "shell/controls/AdjustableImageWidget.h"

#include "support/AppInput.h"
#include "support/Media.h"

#include <gtest/gtest.h>

using enum AdjustableImageWidget::RectMode;

namespace {

/// The picture is shown at its own size, 10 pixels from the corner.
struct Crop : testing::Test {
    Crop()
    {
        widget.resize(520, 320);
        widget.SetImage(test::NumberedPicture({500, 300}, 0));
    }

    U7ImageInterface::CropConfig Config() const
    {
        U7ImageInterface::CropConfig config;
        widget.GetConfig(config);
        return config;
    }

    AdjustableImageWidget widget;
};

} // namespace

TEST_F(Crop, ADragStaysInThePictureAndKeepsTheRatio)
{
    struct Case {
        AdjustableImageWidget::RectMode mode;
        QPoint from, to;
        QRect crop;
    };
    // In Ratio1x1 the crop starts as 300 by 300 at x 100. Pulling its corner by -100 and -9 gives
    // 200 by 200, so the larger move decides; pulling it outwards changes nothing, as the height
    // is used up. Pulling the top edge of the 400 by 300 crop down by 150 halves both sides about
    // the middle, x 250, hence x 150 and width 200.
    for (const Case& drag : {Case{Free, {10, 10}, {60, 40}, {50, 30, 450, 270}},
                             {Free, {10, 160}, {900, 160}, {439, 0, 61, 300}},
                             {Free, {260, 309}, {260, 900}, {0, 0, 500, 300}},
                             {Ratio4x3, {200, 100}, {-500, 130}, {0, 0, 400, 300}},
                             {Ratio1x1, {409, 309}, {309, 300}, {100, 0, 200, 200}},
                             {Ratio1x1, {409, 309}, {500, 309}, {100, 0, 300, 300}},
                             {Ratio4x3, {260, 10}, {260, 160}, {150, 150, 200, 150}}}) {
        // Setting the mode starts the crop anew, even when the mode is the same: the second Free
        // case has full height again after the first cut it to 270.
        widget.SetRectMode(drag.mode);
        test::DragBetween(&widget, drag.from, drag.to);
        EXPECT_EQ(QRect(Config().x, Config().y, Config().width, Config().height), drag.crop) << drag.to.x();
    }
}

TEST_F(Crop, TheScaleFillsTheAreaAtOnceAndAStoredCropComesBack)
{
    widget.SetRotation(90);
    EXPECT_NEAR(Config().scale, 500 / 300.0, 1e-4);
    widget.SetRotation(-30);
    // Turned by 30 degrees, the area needs 250 + 259.8 = 509.8 of the picture's height, a scale of
    // about 1.70. Its width would need only about 583 / 500 = 1.17, so the height decides.
    EXPECT_NEAR(Config().scale, (500 * 0.5 + 300 * 0.8660) / 300, 1e-3);
    test::DragBetween(&widget, {10, 160}, {900, 160});
    EXPECT_NEAR(Config().scale, (500 * 0.5 + 300 * 0.8660) / 300, 1e-3) << "a narrow crop of the same height";

    widget.SetRectMode(Ratio3x4);
    const auto stored = Config();
    widget.SetImage({});
    EXPECT_FALSE(Config().enabled);
    widget.SetImage(test::NumberedPicture({500, 300}, 0));
    // The picture goes in before the configuration, which must then come back whole, rotation and
    // ratio included.
    widget.SetConfig(stored);
    EXPECT_EQ(Config(), stored);
}
