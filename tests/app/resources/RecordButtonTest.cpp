/*
 * Clicks the button twice and reads single pixels of what it paints to tell the dot from the
 * square.
 */
#include "resources/dialogs/RecordCircleButton.h"

#include "support/AppSession.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace test;

TEST(RecordButton, AClickTurnsTheRedDotIntoASquareAndBack)
{
    AppSession session;
    RecordCircleButton button;
    button.resize(60, 60);
    // Grabs the button anew on each call, so it reads the current state.
    const auto colourAt = [&](int x, int y) { return button.grab().toImage().pixelColor(x, y); };
    // Inside the square's corner, but outside the dot.
    constexpr QPoint kCorner(40, 40);

    EXPECT_EQ(colourAt(30, 30), QColor(214, 88, 88));
    // The point lies 10 pixels right of and below the centre (30, 30), about 14 away in a straight
    // line: a square reaching 10 each way covers it, a dot of smaller radius than 14 does not.
    EXPECT_NE(colourAt(kCorner.x(), kCorner.y()), QColor(214, 88, 88));
    EXPECT_EQ(colourAt(30, 2), QColor(210, 82, 82));

    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(button.isChecked());
    EXPECT_EQ(colourAt(30, 30), QColor(200, 70, 70));
    EXPECT_EQ(colourAt(kCorner.x(), kCorner.y()), QColor(200, 70, 70));
    EXPECT_EQ(colourAt(30, 2), QColor(220, 90, 90));

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(colourAt(30, 30), QColor(214, 88, 88));
}
