/*
 * Drags an imported video, sound and picture in turn from the media panel onto a separate timeline
 * window, then checks that the clips name exactly those files, in whatever order.
 */
#include "Panel.h"

#include "clipmodel/U7TrackClip.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelineWidget.h"

#include "support/Media.h"

#include <gmock/gmock.h>

using namespace test;

TEST(Drag, AVideoASoundAndAPictureLandOnTheTimeline)
{
    Panel panel;
    panel.widget.move(0, 0);
    TimelineWidget timeline(nullptr);
    timeline.setGeometry(0, 520, 1000, 240);
    timeline.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&timeline));
    const QStringList files{MakeVideo("video.mp4"), MakeSound("tone.wav", 2), MakePicture("still.png")};
    panel.Import(files, 3);
    // Until the tiles are laid out side by side, mapToGlobal would give a wrong starting point for
    // the drags.
    ASSERT_TRUE(WaitUntil([&] { return Tiles(panel.Media())[2]->x() > Tiles(panel.Media())[1]->x(); }));

    std::size_t count = 0;
    for (const ManagerItem* item : Tiles(panel.Media())) {
        DragOnScreen(item->mapToGlobal(QPoint(30, 30)), timeline.GetView()->mapToGlobal(QPoint(600, 100)));
        ++count;
        // Each drop must add its clip before the next drag, so the count goes 1, 2, 3.
        ASSERT_TRUE(WaitUntil([&] { return panel->GetClips().size() == count; })) << qPrintable(item->GetText());
    }
    QStringList placed;
    for (const U7TrackClip* clip : panel->GetClips())
        placed << clip->GetFilepath();
    EXPECT_THAT(placed, testing::UnorderedElementsAreArray(files));
}
