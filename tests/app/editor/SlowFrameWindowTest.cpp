#include "TimelineHands.h"

#include "playback/U7PlayThread.h"
#include "support/AppEditor.h"
#include "support/Media.h"
#include "support/SlowFrames.h"
#include "support/Wait.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace test;

namespace {

/// The longest that the window's thread may be held by one thing that the user does: a beat of its events. It is the
/// behaviour asked for, not a speed, as the frame that is being drawn meanwhile takes 10 s.
constexpr auto kHeartbeat = 500ms;

/// The editor's window while the play thread spends 10 s on each frame.
class SlowFrameWindow : public testing::Test {
protected:
    SlowFrameWindow()
    {
        hands.DropFile(MakeVideo("film.mp4", {.frames = 90}), 0);
        editor->GetPlayThread()->WaitForRequests();
        QCoreApplication::processEvents();
    }
    ~SlowFrameWindow() override
    {
        slow.reset();
        editor->StopPlayAndWait();
    }

    /// Plays, and waits until the first frame of playback is being drawn.
    void PlaySlowly()
    {
        slow.emplace();
        editor.Press(Qt::Key_Space);
        ASSERT_TRUE(SlowFrames::Begun(*editor->GetPlayThread()));
    }

    AppEditor editor;
    TimelineHands hands{editor.window.timelineWidget()};
    std::optional<SlowFrames> slow;
};

TEST_F(SlowFrameWindow, PlayAndPauseAnswerAtOnce)
{
    PlaySlowly();
    EXPECT_LT(TimeOf([&] { editor.Press(Qt::Key_Space); }), kHeartbeat) << "pause";
    EXPECT_LT(TimeOf([&] { editor.Press(Qt::Key_Space); }), kHeartbeat) << "play";
    EXPECT_TRUE(editor->IsPlaying());
}

TEST_F(SlowFrameWindow, TheReleaseOfATrimAnswersAtOnce)
{
    U7TrackClip* clip = editor->GetClip(0, 0);
    hands.Click(clip);
    const QRect block = hands.BlockOf(clip);
    const QPoint edge(block.right() - 3, block.center().y());
    const QPoint end = edge - hands.Travel(30);
    QTest::mousePress(hands.Viewport(), Qt::LeftButton, {}, edge);
    QMouseEvent move(QEvent::MouseMove, end, hands.Viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(hands.Viewport(), &move);

    PlaySlowly();
    EXPECT_LT(TimeOf([&] {
                  QTest::mouseRelease(hands.Viewport(), Qt::LeftButton, {}, end);
                  QCoreApplication::processEvents();
              }),
              kHeartbeat);
    slow.reset();
    EXPECT_EQ(editor.Layout(), "0-60");
}

} // namespace
