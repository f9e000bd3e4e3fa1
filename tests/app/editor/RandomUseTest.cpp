// A user at random in the real window while it plays: edits, undo and redo, scrubbing and selection, in a seeded
// order. VELDRA_EDIT_SEED changes the seed; a failure names the seed and the step, so that it can be replayed.

#include "Audio/U7AudioClip.h"
#include "clips/VisualClip.h"
#include "editing/SceneInvariants.h"
#include "editing/U7CommandManager.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "support/AppEditor.h"
#include "support/Media.h"
#include "support/Wait.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineScene.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelineWidget.h"
#include "timeline/items/TimelineItem.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include <random>

using namespace test;

namespace {

constexpr int kSteps = 300;
constexpr int kSpan = 300;
// From this many tracks on, the insert step deletes the clip it was given instead of adding
// another, as long as there is one.
constexpr int kMostTracks = 5;

// The fixture holds one window, one generator and the clip that the current step works on. Choices
// of clip, step, place and pause all draw from that generator, so a draw added or removed anywhere
// changes everything after it for the same seed. The members are initialised in the order they are
// declared: `random` needs `seed`, and `scene` and `view` need `editor`.
class RandomUse : public testing::Test {
protected:
    using Step = std::pair<const char*, std::function<void()>>;

    // Both ends are included: Number(-5, 300) takes a remainder by 306 and gives -5 to 300. `high`
    // must not be below `low`; an empty QRect, whose right() is left() - 1, would make the divisor
    // zero.
    int Number(int low, int high) { return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1)); }
    bool Coin() { return Number(0, 1) == 1; }

    QWidget* Viewport() const { return view->viewport(); }
    // A column of the viewport, which shifts with the scroll position, so it has to be asked for
    // again after anything that may scroll. `Travel` is a distance and does not depend on the
    // scroll.
    int XOf(int frame) const { return view->mapFromScene(scene->Scale().XOf(Frame(frame)), 0).x(); }
    QPoint Travel(int frames, int down = 0) const { return {qRound(scene->Scale().WidthOf(Frame(frames))), down}; }

    QRect BlockOf(const U7TrackClip* clip) const
    {
        const TimelineItem* item = scene->FindTimeLineItem(clip);
        // A clip without an item in the scene gives an empty rectangle, which the width test in
        // `VisibleClip` then drops.
        return item ? view->mapFromScene(item->mapRectToScene(item->Body())).boundingRect() : QRect();
    }

    /// A clip whose block the user can see, or null.
    U7TrackClip* VisibleClip()
    {
        std::vector<U7TrackClip*> clips = editor->GetClips();
        std::erase_if(clips, [this](const U7TrackClip* clip) {
            const QRect block = BlockOf(clip);
            // The mouse goes to the centre of a block, so that has to be on screen, though its
            // edges need not be. Twelve pixels keep the two grips of the trim step apart: with
            // left at 100, right is 111 and the grips are at 103 and 108.
            return block.width() < 12 || !Viewport()->rect().contains(block.center());
        });
        return clips.empty() ? nullptr : clips[random() % clips.size()];
    }

    /// Scrolls the timeline to a clip when none is in sight.
    U7TrackClip* ClipInSight()
    {
        if (U7TrackClip* clip = VisibleClip())
            return clip;
        const std::vector<U7TrackClip*> clips = editor->GetClips();
        if (clips.empty())
            return nullptr;
        // The clip scrolled to is only a means of getting something on screen. `VisibleClip` draws
        // again afterwards, so another clip may be returned, or null if still none qualifies.
        if (const TimelineItem* item = scene->FindTimeLineItem(clips[random() % clips.size()]))
            view->ensureVisible(item);
        QCoreApplication::processEvents();
        return VisibleClip();
    }

    // The pause is drawn from the generator too, so the steps meet playback at varying moments.
    void Settle()
    {
        QCoreApplication::processEvents();
        QTest::qWait(Number(0, 12));
    }

    /// From a file manager: onto a new track at the top, or onto the row of a clip.
    void Drop(const QString& file, int frame, const U7TrackClip* onto)
    {
        // `sendEvent` returns only after the event has been handled, so the data on the stack
        // outlives both events that point to it.
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(file)});
        const QPoint point(XOf(frame), onto ? BlockOf(onto).center().y() : 2);
        QDragEnterEvent enter(point, Qt::CopyAction, &files, Qt::LeftButton, {});
        QDropEvent drop(point, Qt::CopyAction, &files, Qt::LeftButton, {});
        QCoreApplication::sendEvent(Viewport(), &enter);
        QCoreApplication::sendEvent(Viewport(), &drop);
        // A video or a sound goes on the timeline once it has been looked at, off the window's thread.
        EXPECT_TRUE(WaitUntil([&] { return !editor.window.timelineWidget()->GetView()->CheckingDrops(); }));
    }

    void Click(const U7TrackClip* clip, Qt::KeyboardModifiers keys = {})
    {
        // A drag through a single point serves as a click.
        DragThrough(Viewport(), {BlockOf(clip).center()}, keys);
    }

    void DragBy(const QPoint& from, const QPoint& travel)
    {
        // The halfway point puts a move between press and release: a travel of 40 pixels passes
        // through 20 on its way.
        DragThrough(Viewport(), {from, from + travel / 2, from + travel});
    }

    // The lambdas read `clip` when they run, not when the list is built, so one list serves the
    // whole test. "insert" has to stay first, because the test falls back to the front entry when
    // there is no clip, and it is the one that tests `clip` for null before using it.
    std::vector<Step> Steps()
    {
        return {
            {"insert",
             [this] {
                 if (clip && editor->GetTrackCount() >= kMostTracks) {
                     Click(clip);
                     return editor.Press(Qt::Key_Delete);
                 }
                 // Kinds 0 to 3 index `media`, so the test must have put four files there before a
                 // step runs; 4 is a text.
                 const int kind = Number(0, 4);
                 if (kind == 4)
                     editor.AddText("字幕", Frame(Number(0, 200)));
                 else
                     Drop(media[kind], Number(0, 200), Coin() ? clip : nullptr);
             }},
            {"move",
             [this] {
                 // Half of the moves stay level. The others go up a row, down a row or nowhere, so
                 // about one move in three aims at another row.
                 const QRect block = BlockOf(clip);
                 DragBy(block.center(), Travel(Number(-40, 40), Coin() ? 0 : Number(-1, 1) * block.height()));
             }},
            {"trim",
             [this] {
                 Click(clip);
                 // Read after the click, so that the drag starts where the block stands by then.
                 // The grip is three pixels inside the edge.
                 const QRect block = BlockOf(clip);
                 const int edge = Coin() ? block.left() + 3 : block.right() - 3;
                 DragBy({edge, block.center().y()}, Travel(Number(-30, 30)));
             }},
            {"cut",
             [this] {
                 const QRect block = BlockOf(clip);
                 // Height 10 is where the scrub step drags as well: the playhead goes to a column
                 // of the block first, and the clip is then clicked so that the key finds it
                 // selected.
                 DragThrough(Viewport(), {QPoint(Number(block.left(), block.right()), 10)});
                 Click(clip);
                 const Qt::Key key = OneOf({Qt::Key_B, Qt::Key_Q, Qt::Key_W});
                 editor.Press(key, key == Qt::Key_B ? Qt::ControlModifier : Qt::NoModifier);
             }},
            {"delete",
             [this] {
                 Click(clip);
                 editor.Press(Qt::Key_Delete);
             }},
            {"speed",
             [this] {
                 auto* command = new U7ClipPlaySpeedChangeCommand(editor.Cutter(), clip,
                                                                  static_cast<float>(clip->TimeScaleFactor()));
                 // The range of the draw has to match the five entries. The speed drawn may be the
                 // one that the clip already has.
                 command->SetPlaySpeed(std::array{0.5f, 0.8f, 1.0f, 2.0f, 4.0f}[Number(0, 4)]);
                 timeline::Run(command);
             }},
            {"property",
             [this] {
                 auto* command = new U7ClipPropertyChangeCommand(editor.Cutter(), clip);
                 command->SetProperty(Coin() ? "volume" : "user_label_color", std::to_string(Number(0, 9)));
                 timeline::Run(command);
             }},
            {"copy and paste",
             [this] {
                 Click(clip);
                 editor.Press(Qt::Key_C, Qt::ControlModifier);
                 // Moves the playhead between copy and paste, so that the paste is asked for at a
                 // frame unrelated to the copied clip.
                 DragThrough(Viewport(), {QPoint(XOf(Number(0, 200)), 10)});
                 editor.Press(Qt::Key_V, Qt::ControlModifier);
             }},
            {"separate sound",
             [this] {
                 Click(clip);
                 editor.Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
             }},
            {"undo", [this] { editor.Press(Qt::Key_Z, Qt::ControlModifier); }},
            {"redo", [this] { editor.Press(Qt::Key_Y, Qt::ControlModifier); }},
            {"select",
             [this] {
                 Click(clip);
                 // This may draw the same clip again, in which case the second click, with Ctrl,
                 // lands on the one just selected.
                 if (U7TrackClip* more = VisibleClip())
                     Click(more, Qt::ControlModifier);
             }},
            {"scrub",
             [this] {
                 QList<QPoint> points;
                 // One to six points, starting from frame -5 so that drags past the beginning of
                 // the timeline occur too.
                 for (int n = Number(1, 6); n > 0; --n)
                     points.append({XOf(Number(-5, kSpan)), 10});
                 DragThrough(Viewport(), points);
             }},
            {"play or pause", [this] { editor.Press(Qt::Key_Space); }},
        };
    }

    template <class T>
    T OneOf(std::initializer_list<T> items)
    {
        return items.begin()[random() % items.size()];
    }

    // An unset variable counts as 0 and gives seed 13. The failure names the sum, so "seed 17" is
    // replayed with VELDRA_EDIT_SEED=4.
    const unsigned seed = static_cast<unsigned>(13 + qEnvironmentVariableIntValue("VELDRA_EDIT_SEED"));
    std::mt19937 random{seed};
    AppEditor editor;
    TimelineScene* scene = editor.window.timelineWidget()->GetScene();
    TimelineView* view = editor.window.timelineWidget()->GetView();
    std::vector<QString> media;
    // Chosen afresh before each step and not to be used after it, since the step may have removed
    // the clip.
    U7TrackClip* clip = nullptr;
};

TEST_F(RandomUse, TheTimelineStaysSoundAndUndoingEverythingGivesBackTheStart)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    media = {MakeVideo("film.mp4", {.sound = "sine=440"}),
             MakeVideo("upright.mp4", {.size = {90, 160}, .frames = 37, .rate = "25"}), MakePicture("still.png"),
             MakeSound("tone.wav", 1.7)};
    scene->SetStepMs(TimeScale::LevelToFit(Frame(kSpan), Viewport()->width()));
    // The reference for the last check, so it has to be taken before any step runs.
    const std::string start = editor.Saved();
    const std::vector<Step> steps = Steps();
    int changes = 0;
    U7CommandManager::Instance()->AddChangeCallback([&] { ++changes; });

    for (int step = 0; step < kSteps; ++step) {
        clip = ClipInSight();
        const Step& chosen = clip ? steps[random() % steps.size()] : steps.front();
        // Composed before the step runs, so it shows the layout that the step started from; the
        // message of the assertion below shows the one it led to.
        SCOPED_TRACE("step " + std::to_string(step) + ": " + chosen.first + " on " + editor.Layout());
        chosen.second();
        Settle();
        ASSERT_EQ(SceneInvariants::Check(*editor.Cutter()).join("; ").toStdString(), "") << editor.Layout();
    }

    // More than 100 changes in 300 steps. Without this, a run whose gestures all missed their
    // targets would pass, with nothing to undo.
    EXPECT_GT(changes, kSteps / 3);
    // Space toggles, so it is pressed only while playing.
    if (timeline::IsPlaying())
        editor.Press(Qt::Key_Space);
    // The limit of 1200 ends the loop even if undoing never runs out; the comparison with the
    // start then decides.
    for (int undone = 0; U7CommandManager::Instance()->CanUndo() && undone < 4 * kSteps; ++undone) {
        editor.Press(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(SceneInvariants::Check(*editor.Cutter()).join("; ").toStdString(), "") << editor.Layout();
    }
    EXPECT_EQ(editor.Saved(), start);
}

TEST_F(RandomUse, MediaDeletedWhileItPlaysKeepsPlayingAndIsLostOnceTheDraftIsOpenedAgain)
{
    SCOPED_TRACE("seed " + std::to_string(seed));
    const QString film = MakeVideo("film.mp4", {.frames = 90, .sound = "sine=440"});
    const QString tone = MakeSound("tone.wav", 3);
    Drop(film, 0, nullptr);
    const QString upright = MakeVideo("upright.mp4", {.size = {90, 160}, .frames = 37, .rate = "25"});
    Drop(upright, 20, nullptr);
    Drop(tone, 0, nullptr);
    // One clip for each drop. The rest of the test relies on film and tone being lost and
    // `upright` serving as the one that is not.
    ASSERT_EQ(editor->GetClips().size(), 3u) << editor.Layout();
    scene->SetStepMs(TimeScale::LevelToFit(Frame(kSpan), Viewport()->width()));
    const std::string before = editor.Saved();

    editor.Press(Qt::Key_Space);
    ASSERT_TRUE(WaitUntil([] { return timeline::IsPlaying(); }));
    // Lets playback run on for a moment before the files are removed.
    QTest::qWait(200);
    ASSERT_TRUE(QFile::remove(film) && QFile::remove(tone));
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (Coin())
            DragThrough(Viewport(), {QPoint(XOf(Number(0, 100)), 10), QPoint(XOf(Number(0, 100)), 10)});
        else
            editor.Press(Qt::Key_Space);
        QTest::qWait(Number(10, 60));
        ASSERT_EQ(SceneInvariants::Check(*editor.Cutter()).join("; ").toStdString(), "");
    }
    if (timeline::IsPlaying())
        editor.Press(Qt::Key_Space);
    // Playing, pausing and seeking without the files must leave the draft as it was, with no clip
    // dropped or altered.
    EXPECT_EQ(editor.Saved(), before);
    // Saved before the window closes, because the draft is read again from its folder.
    editor.Press(Qt::Key_S, Qt::ControlModifier);

    // The open file still plays; once the draft is opened again, its clips are there and say what they lack.
    const QString folder = editor->GetProjectPath();
    editor.window.close();
    ASSERT_TRUE(editor.window.openProject(folder));
    editor.window.showWhenPreviewReady();
    ASSERT_TRUE(WaitUntil([&] { return editor.window.isVisible(); }));
    EXPECT_EQ(editor.Saved(), before);
    for (const U7TrackClip* each : editor->GetClips()) {
        SCOPED_TRACE(each->GetFilepath().toStdString());
        const auto* visual = dynamic_cast<const VisualClip*>(each);
        const auto* sound = dynamic_cast<const U7AudioClip*>(each);
        // A clip that is not a VisualClip is taken to be a U7AudioClip, as `sound` is dereferenced
        // without a test. Film and tone must report the loss, and `upright`, which was not
        // deleted, must not.
        EXPECT_EQ(visual ? visual->IsMaterialLost() : sound->IsMaterialLost(), each->GetFilepath() != upright);
    }
    editor.Press(Qt::Key_Space);
    QTest::qWait(300);
    editor.Press(Qt::Key_Space);
    EXPECT_EQ(SceneInvariants::Check(*editor.Cutter()).join("; ").toStdString(), "");
}

} // namespace
