#include "TimelineHands.h"

#include "compositor/FrameComposer.h"
#include "editor/MonitorWidget.h"
#include "playback/U7PlayThread.h"
#include "support/AppEditor.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using namespace test;

namespace {

/// Each clip of a frame takes this long to draw, under the scene's hold.
constexpr auto kPerClip = 500ms;
/// The longest that the window's thread may be held by one thing that the user does while a frame is composed: the
/// frame gives way after the clip that it draws. The whole frame takes 10 s.
constexpr auto kLongestHold = 1s;
constexpr int kClearPictures = 19;

/// The editor's window with a video under 19 clear pictures, while each of the 20 clips of a frame takes 500 ms to
/// draw.
class SlowCompositionWindow : public testing::Test {
protected:
    SlowCompositionWindow()
    {
        hands.DropFile(MakeVideo("film.mp4", {.frames = 90}), 0);
        const QString clear = ScratchPath("clear.png");
        QImage picture(64, 36, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        picture.save(clear);
        for (int overlay = 0; overlay < kClearPictures; ++overlay)
            EXPECT_TRUE(editor.Add(clear));
        editor->GetPlayThread()->WaitForRequests();
        QCoreApplication::processEvents();
    }
    ~SlowCompositionWindow() override
    {
        FrameComposer::SetTestDelay({});
        editor->StopPlayAndWait();
    }

    /// Plays, and waits until the first frame of playback is being composed.
    void PlaySlowly()
    {
        FrameComposer::SetTestDelay(kPerClip);
        editor.Press(Qt::Key_Space);
        ASSERT_TRUE(WaitUntil([&] { return editor->GetPlayThread()->IsUserMediaBusy(); }));
        // Well into its clips.
        std::this_thread::sleep_for(kPerClip + 400ms);
        ASSERT_TRUE(editor->GetPlayThread()->IsUserMediaBusy());
    }

    AppEditor editor;
    TimelineHands hands{editor.window.timelineWidget()};
};

TEST_F(SlowCompositionWindow, TheReleaseOfATrimAnswersAtOnce)
{
    U7TrackClip* clip = editor->GetClip(0, 0);
    ASSERT_TRUE(clip);
    hands.Click(clip);
    const QRect block = hands.BlockOf(clip);
    const QPoint edge(block.right() - 3, block.center().y());
    const QPoint end = edge - hands.Travel(30);
    QTest::mousePress(hands.Viewport(), Qt::LeftButton, {}, edge);
    QMouseEvent move(QEvent::MouseMove, end, hands.Viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(hands.Viewport(), &move);

    PlaySlowly();
    const std::chrono::milliseconds held = TimeOf([&] {
        QTest::mouseRelease(hands.Viewport(), Qt::LeftButton, {}, end);
        QCoreApplication::processEvents();
    });
    EXPECT_LT(held, kLongestHold) << held.count() << " ms";
    FrameComposer::SetTestDelay({});
    EXPECT_EQ(clip->GetDuration(), Frame(60));
}

// A key of the monitor's menu builds the menu as it would open now, which asks the draft what is selected.
TEST_F(SlowCompositionWindow, AKeyOfTheMonitorsMenuAnswersAtOnce)
{
    hands.Click(editor->GetClip(0, 0));
    PlaySlowly();
    const auto* monitor = editor.window.monitorWidget();
    const bool rulerWas = monitor->rulerEnabled();
    const std::chrono::milliseconds held = TimeOf([&] { editor.Press(Qt::Key_P, Qt::ControlModifier); });
    EXPECT_LT(held, kLongestHold) << held.count() << " ms";
    EXPECT_NE(monitor->rulerEnabled(), rulerWas);
}

TEST_F(SlowCompositionWindow, PlayAndPauseAnswerAtOnce)
{
    PlaySlowly();
    EXPECT_LT(TimeOf([&] { editor.Press(Qt::Key_Space); }), kLongestHold) << "pause";
    EXPECT_LT(TimeOf([&] { editor.Press(Qt::Key_Space); }), kLongestHold) << "play";
    EXPECT_TRUE(editor->IsPlaying());
}

} // namespace
