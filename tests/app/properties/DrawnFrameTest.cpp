/*
 * Checks that edits in the property panel reach the picture that the monitor draws. The tests
 * change a clip and then poll one pixel of the picture until it has the expected look, because a
 * new picture may come only after the edit has returned. Undo has to bring the earlier look back.
 */
#include "plugins/U7FilterLocal.h"
#include "properties/PropertyWidget.h"
#include "properties/parts/PropertyRow.h"
#include "support/AppEditor.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using enum PropertyPageId;

namespace {

class DrawnFrame : public testing::Test {
protected:
    DrawnFrame() : video(editor.Add(test::MakeVideo("film.mp4"))) {}

    /// A point of the frame that the test video paints in colour.
    QColor Sample() const
    {
        // In a picture of 320 by 180 this is the pixel (40, 45). Without a picture the colour is
        // invalid, which the waits below take as not there yet.
        const QImage picture = editor.Monitor();
        return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 8, picture.height() / 4);
    }
    bool BecomesGrey() const
    {
        return test::WaitUntil([this] {
            const QColor c = Sample();
            // Black has no saturation either, so the lower bound on the brightness keeps a dark
            // frame from passing as grey.
            return c.isValid() && c.saturation() < 20 && c.value() > 40;
        });
    }
    bool BecomesDark() const
    {
        return test::WaitUntil([this] { return Sample().isValid() && Sample().value() < 30; });
    }
    void Type(const QString& row, const QString& text)
    {
        QWidget* page = Panel()->CurrentPage();
        ASSERT_TRUE(page);
        auto* edit = page->findChild<PropertyRow*>(row)->findChild<QLineEdit*>();
        edit->setFocus();
        // Selecting all makes the keys replace the old value instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    PropertyWidget* Panel() const { return editor.window.findChild<PropertyWidget*>(); }

    // Declared before video, whose initializer already adds a clip to this editor.
    test::AppEditor editor;
    U7TrackClip* video;
};

TEST_F(DrawnFrame, TheIntensityOfAFilterChangesWhatTheMonitorShows)
{
    // The plain first frame has to be up first, so that the grey seen later can only come from the
    // filter.
    ASSERT_TRUE(editor.MonitorShows(0));
    const QString path = U7FilterLocal::MaterialPaths().front().second;
    U7TrackClip* filter =
        editor.Add(*editor->ImportMaterial(ResourceType::Filter, path, path, ResourceSubType::Local, 0), {});
    ASSERT_TRUE(filter);
    editor->SelectTrackClip({filter});
    editor->Preview({});
    ASSERT_TRUE(BecomesGrey());
    Type("intensity", "0");
    EXPECT_TRUE(editor.MonitorShows(0));
    editor.Undo();
    EXPECT_TRUE(BecomesGrey());
}

TEST_F(DrawnFrame, AChosenEnterAnimationIsShownAtItsStart)
{
    ASSERT_TRUE(editor.MonitorShows(0));
    editor->SelectTrackClip({video});
    ASSERT_TRUE(Panel()->changeToPage(Video_Anim_In, video));
    QTest::mouseClick(Panel()->CurrentPage()->findChild<QWidget*>("fade_in"), Qt::LeftButton);
    // The fade starts from a dark picture, so a dark pixel shows that the monitor stands at the
    // animation's start.
    EXPECT_TRUE(BecomesDark());
    editor.Undo();
    editor->Preview({});
    EXPECT_TRUE(editor.MonitorShows(0));
}

} // namespace
