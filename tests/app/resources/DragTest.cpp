#include "Panel.h"

#include "clipmodel/U7TrackClip.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelineWidget.h"

#include "support/Media.h"

#include <QProcess>
#include <gmock/gmock.h>

using namespace test;

namespace {

/// With the display's own pointer, because a drag between widgets runs an event loop that QTest cannot feed.
void DragOnScreen(const QPoint& from, const QPoint& to)
{
    QStringList script;
    const auto moveTo = [&](const QPoint& point) {
        script << "mousemove" << QString::number(point.x()) << QString::number(point.y()) << "sleep"
               << "0.1";
    };
    moveTo(from);
    script << "mousedown"
           << "1";
    for (int step = 1; step <= 8; ++step)
        moveTo(from + (to - from) * step / 8);
    script << "mouseup"
           << "1";
    QProcess pointer;
    pointer.start("xdotool", script);
    ASSERT_TRUE(WaitUntil([&] { return pointer.state() == QProcess::NotRunning; }));
}

} // namespace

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
    ASSERT_TRUE(WaitUntil([&] { return Tiles(panel.Media())[2]->x() > Tiles(panel.Media())[1]->x(); }));

    std::size_t count = 0;
    for (const ManagerItem* item : Tiles(panel.Media())) {
        DragOnScreen(item->mapToGlobal(QPoint(30, 30)), timeline.GetView()->mapToGlobal(QPoint(600, 100)));
        ++count;
        ASSERT_TRUE(WaitUntil([&] { return panel->GetClips().size() == count; })) << qPrintable(item->GetText());
    }
    QStringList placed;
    for (const U7TrackClip* clip : panel->GetClips())
        placed << clip->GetFilepath();
    EXPECT_THAT(placed, testing::UnorderedElementsAreArray(files));
}
