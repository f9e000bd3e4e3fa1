/*
 * Drives a shown timeline panel over a draft with synthetic mouse, wheel, drag and menu events,
 * then checks the clip layout, the undo list, the prompts and the painted pixels. The Timeline
 * fixture turns frames and track numbers into viewport points, and ExpectOneStep and ExpectNoEdit
 * wrap a gesture to tell how many undo steps it made. The numbers rest on 30 frames a second and
 * on Zoom's default of 20 ms to the pixel, so 50 pixels are 30 frames. Layout strings list tracks
 * from index 0 at the bottom, parted by " | ", with " ~ " where a transition joins two clips. What
 * is worked out off the window's thread is awaited with WaitUntil.
 */
#include "aimodels/U7LocalAi.h"
#include "aimodels/U7ModelStore.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/MediaLinkManager.h"
#include "clipmodel/U7Track.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7VideoClip.h"
#include "editing/U7CommandManager.h"
#include "editing/commands/U7AddClipCommand.h"
#include "editing/commands/U7AnimPropKeyCommand.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "editing/commands/U7ImportTemplateCommand.h"
#include "foundation/UserInputHold.h"
#include "kit/Theme.h"
#include "plugins/U7Transition.h"
#include "properties/PropertyWidget.h"
#include "resources/DragPayload.h"
#include "resources/LocalAssets.h"
#include "resources/MediaFiles.h"
#include "resources/TextStylePresetStore.h"
#include "session/U7ProjectManager.h"
#include "session/U7TemplateScene.h"
#include "shell/controls/PropertyContentWidgetBase.h"
#include "support/AppEditor.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/EngineFaces.h"
#include "support/EngineLateFiles.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/OpenMenu.h"
#include "support/Sandbox.h"
#include "support/ThreadChecker.h"
#include "support/Wait.h"
#include "text/U7TextClip.h"
#include "timeline/ClipboardManager.h"
#include "timeline/TimelineDrops.h"
#include "timeline/TimelineScene.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelineWidget.h"
#include "timeline/items/TimelineItem.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

using test::Frame;

namespace {

/// 20 ms to the pixel: five pixels are three frames.
constexpr int kHandyLevel = 29;

/// Made before the application, as the service must be.
struct WithCloudService {
    // Held in a base class because bases are built in the order they are listed: named before
    // Timeline, it is there before that fixture's draft and panel and goes after them.
    const test::CloudService service;
};

/// Counts the progress boxes that open while it lives.
class ShownProgressBoxes : public QObject {
public:
    // A filter on the application object sees the events of the window thread's objects before
    // they do, so a box is noticed without knowing who opens it or when.
    ShownProgressBoxes() { qApp->installEventFilter(this); }
    ~ShownProgressBoxes() override { qApp->removeEventFilter(this); }

    // Counts showings, not boxes: one that is hidden and shown again adds two.
    int count = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The class is matched by its name, so its header is not needed here. Returning false
        // afterwards lets the event go on to the box, which would otherwise never finish showing.
        if (event->type() == QEvent::Show && object->inherits("ProgressDialog"))
            ++count;
        return false;
    }
};

class Timeline : public testing::Test {
protected:
    // The panel has to be really on screen before a test runs, as the helpers depend on its
    // laid-out geometry and on repaints. A size of 1200 by 520 keeps frame 400 in sight at the
    // default zoom: 110 + 400 * 33.3 / 20 is about x = 777.
    Timeline()
    {
        panel.resize(1200, 520);
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    TimelineScene& Scene() const { return *panel.GetScene(); }
    QWidget* Port() const { return panel.GetView()->viewport(); }
    QSlider& Slider() const { return *panel.findChild<QSlider*>("horizontalSlider"); }
    // Sets the zoom through the slider, as a user would, and lets pending events run before
    // scrolling back to the left end. Frame 0 then stands at scene x = 110, right of the track
    // headers. Points worked out before a call are stale after it.
    void Zoom(int level = kHandyLevel)
    {
        Slider().setValue(level);
        QApplication::processEvents();
        panel.GetView()->horizontalScrollBar()->setValue(0);
    }

    /// A picture clip over those frames.
    U7TrackClip* Picture(int start, int end, int track = test::Draft::kNewTrack)
    {
        // Added at the end of the timeline first, where nothing is in the way, then moved and cut
        // to length. The moved clip still has its full length for a moment, 150 frames for a
        // picture, so clips that share a row are best made from left to right.
        U7TrackClip* clip = draft.Add(picture, draft->GetTimeLength(), track);
        draft->MoveClip(clip, Frame(start), clip->GetTrack()->GetIndex());
        draft->SetClipDuration(clip, Frame(start), Frame(end), false, true);
        return clip;
    }

    // The point lies three quarters of the way down the row, below a clip's middle line. The track
    // number indexes the scene's rows, so the track must exist.
    QPoint At(int frame, int track) const
    {
        const TrackRows::Row& row = Scene().Rows()[track];
        return panel.GetView()->mapFromScene(Scene().Scale().XOf(Frame(frame)), row.top + row.height * 0.75);
    }

    // Looks the item up anew at each call, so the result follows edits and zooming, but a
    // rectangle kept from before one does not. The clip must already have an item in the scene, as
    // the pointer is used unchecked. The body's size is taken as pixels without mapping, which
    // holds while the view itself is not scaled.
    QRect RectOf(const U7TrackClip* clip) const
    {
        const TimelineItem* item = Scene().FindTimeLineItem(clip);
        return QRect(panel.GetView()->mapFromScene(item->pos()), item->Body().size().toSize());
    }

    // Eight pixels below the centre, to stay off the height at which
    // DragsAKeyframeNoFurtherThanTheLastFrame takes hold of a keyframe.
    QPoint Middle(const U7TrackClip* clip) const { return RectOf(clip).center() + QPoint(0, 8); }
    void Click(const QPoint& point, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseClick(Port(), Qt::LeftButton, keys, point);
    }
    // Buttons are found by object name, so Push("cut") clicks "toolButton_cut". A name that does
    // not exist gives a null widget.
    void Push(const QString& button)
    {
        QTest::mouseClick(panel.findChild<QToolButton*>("toolButton_" + button), Qt::LeftButton);
    }
    // Aims at the middle of the row's height: At gives three quarters of it and a quarter is taken
    // off again. The x values used by the tests are 33, 59 and 85, each a switch's left side, and
    // 6 pixels more lands inside it.
    void ClickSwitch(int x, int track) { Click({x + 6, At(0, track).y() - Scene().Rows()[track].height / 4}); }

    // Sends two moves, as one jump might not be taken for a drag. The first goes a little past
    // half way, 3 pixels aside so that an upright drag wavers too; the second is on the release
    // point, so the distance travelled is exactly the one asked for.
    void Drag(const QPoint& from, const QPoint& by)
    {
        QTest::mousePress(Port(), Qt::LeftButton, {}, from);
        for (const QPoint& point : {from + by / 2 + QPoint(3, 0), from + by}) {
            QMouseEvent move(QEvent::MouseMove, point, Port()->mapToGlobal(point), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(Port(), &move);
        }
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, from + by);
    }

    /// False when the view refuses the drag.
    bool Drop(const QMimeData& data, const QPoint& point)
    {
        // The enter event comes first because a view takes a drop only after accepting the drag.
        // When it is not accepted, the && below keeps the drop from being sent at all.
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(Port(), &enter);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
        return enter.isAccepted() && QApplication::sendEvent(Port(), &drop);
    }

    /// Returns once a video or a sound, looked at off the window's thread, has gone on the timeline or been refused.
    bool DropFile(const QString& file, const QPoint& point)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        // Tells only whether the drag was accepted. A file can be taken here and still be turned
        // down by the look that follows, so callers check the layout as well.
        const bool taken = Drop(data, point);
        EXPECT_TRUE(test::WaitUntil([&] { return !panel.GetView()->CheckingDrops(); }));
        return taken;
    }

    void ChooseAt(const QPoint& point, const QString& text)
    {
        // The menu is still open when the event has been handled, and the entry is then chosen by
        // its text. Where the chosen command runs a progress box of its own, this call returns
        // only after that is over.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, Port()->mapToGlobal(point));
        QApplication::sendEvent(Port(), &event);
        test::ChooseFromOpenMenu(text);
    }

    /// Checks that the gesture gives that timeline in one undo step, and leaves it undone.
    void ExpectOneStep(const std::string& layout, const std::function<void()>& gesture)
    {
        // The whole saved draft is kept and not just its layout, so that the undo is also held to
        // colours, styles and whatever else the layout string leaves out.
        const std::string before = draft.Saved();
        // Forgets the steps that setting up the draft left behind; otherwise CanUndo would still
        // be true after the one undo below.
        U7CommandManager::Instance()->ClearAllCommands();
        gesture();
        EXPECT_EQ(draft.Layout(), layout);
        EXPECT_TRUE(U7CommandManager::Instance()->CanUndo());
        draft.Undo();
        // Nothing left to undo after a single undo means that the gesture made one step, neither
        // two nor a needless extra one.
        EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
        EXPECT_EQ(draft.Saved(), before);
    }

    // Compares the layout and the undo list only, so a gesture may still change the selection, as
    // the Ctrl+click in the locked track test does. If something was edited, it is not rolled
    // back.
    void ExpectNoEdit(const std::function<void()>& gesture)
    {
        const std::string before = draft.Layout();
        U7CommandManager::Instance()->ClearAllCommands();
        gesture();
        EXPECT_EQ(draft.Layout(), before);
        EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
    }

    // Members are built in this order and destroyed in reverse, so the draft exists before the
    // panel that shows it and outlives it.
    test::AppDraft draft;
    TimelineWidget panel;
    const QString picture = test::MakePicture("picture.png");
};

// Gives one clip in the form used by Draft::Layout: Span(7, 20) is "7-20".
std::string Span(std::int64_t start, std::int64_t end)
{
    return std::to_string(start) + "-" + std::to_string(end);
}

// The parameter is a position of the zoom slider, not a number of milliseconds. TimeScale turns
// one into the other.
class TimelineAtZoom : public Timeline, public testing::WithParamInterface<int> {};

TEST_P(TimelineAtZoom, EveryEditLandsOnItsFrameInOneStep)
{
    // No edge is a whole number of milliseconds, and the clip is about 200 pixels long.
    const int msPerPixel = TimeScale(GetParam()).MsPerPixel();
    // A frame falls on a whole millisecond only when its number divides by three. 7 leaves a
    // remainder of 1, and 8 + 6 * msPerPixel one of 2 at whatever zoom, so rounding to
    // milliseconds anywhere would show up as a wrong frame.
    const int start = 7;
    const int end = 8 + 6 * msPerPixel;
    // 50 pixels are 50 * msPerPixel milliseconds, and a frame is 100 / 3 of them, which gives 1.5
    // * msPerPixel frames. Level 0 has 2 ms to the pixel: the clip is 7-20 and the travel 3
    // frames. Level 50 has 110 ms: 7-668 and 165 frames.
    const int travel = 3 * msPerPixel / 2; // 50 pixels
    U7TrackClip* clip = Picture(start, end);
    Zoom(GetParam());
    // Two pixels inside each end, where a press takes hold of the edge and not of the clip. Both
    // points stay valid through the gestures below because each of those is undone again.
    const QPoint left(RectOf(clip).left() + 2, Middle(clip).y());
    const QPoint right(RectOf(clip).right() - 2, left.y());

    // Pressing a handle without moving, or dragging straight down by 5 pixels, must not leave an
    // empty step in the undo list.
    ExpectNoEdit([&] {
        Click(left);
        Click(right);
        Drag(Middle(clip), {0, 5});
    });
    ExpectOneStep(Span(start + travel, end + travel), [&] { Drag(Middle(clip), {50, 0}); });
    ExpectOneStep(Span(start + travel, end), [&] { Drag(left, {50, 0}); });
    ExpectOneStep(Span(start, end - travel), [&] { Drag(right, {-50, 0}); });
    // Eighty pixels up changes the clip's track but not its frames, so the layout string reads the
    // same as before. What tells the move from no move here is the undo step that ExpectOneStep
    // asks for.
    ExpectOneStep(Span(start, end), [&] { Drag(Middle(clip), {0, -80}); });

    // One frame more than the travel still lies inside the clip: at level 0 it is frame 11 of
    // 7-20.
    const int cut = start + travel + 1;
    // The cut button works on the selected clip and cuts at the play head, so both are set first.
    Click(Middle(clip));
    draft->Preview(Frame(cut));
    ExpectOneStep(Span(start, cut) + " " + Span(cut, end), [&] { Push("cut"); });
    // Undoing the cut brought the whole clip back; it is looked up and selected again for the next
    // button. The play head is still on the cut, as a click on a clip does not move it.
    Click(Middle(draft->GetClip(0, 0)));
    ExpectOneStep(Span(cut, end), [&] { Push("cutLeft"); });

    Push("mousemode");
    // In mouse mode the click itself cuts, where the pointer is. 3 * travel is frame 9 at level 0
    // while the play head stands at 11, so a cut that followed the play head would give another
    // layout.
    ExpectOneStep(Span(start, 3 * travel) + " " + Span(3 * travel, end), [&] { Click(At(3 * travel, 0)); });
}

INSTANTIATE_TEST_SUITE_P(Levels, TimelineAtZoom, testing::Values(0, 20, 50, 100));

TEST_F(Timeline, TheRulersMajorTicksStandAtTheirTimesAtEveryKindOfZoom)
{
    // The expected x positions are scene pixels, counted with frame 0 at x = 110. At level 0 the
    // first label is at 110 + 83.3, rounded to 193, and the next at 110 + 166.7, rounded to 277.
    struct Ticks {
        int level;
        std::vector<int> xs;
    };
    for (const auto& [level, xs] : {
             // 2 ms to the pixel: a label every 5 frames, 83.3 pixels.
             Ticks{0, {193, 277, 360}},
             // 20 ms: every 2 seconds, 100 pixels.
             Ticks{kHandyLevel, {210, 310}},
             // 110 ms: every 10 seconds, 90.9 pixels.
             Ticks{50, {201, 292, 383}},
         }) {
        Zoom(level);
        Port()->repaint();
        // Below the minor ticks, only the major ones cross the band.
        const QImage band = Port()->grab(QRect(0, 7, Port()->width(), 1)).toImage();
        std::vector<int> seen;
        // Starts beyond x = 110, so the tick at time zero is left out, and stops before the next
        // tick that is not listed: 443, 410 and 474 at the three zooms.
        for (int x = 120; x <= 400; ++x) {
            // The image is indexed by viewport pixels and the expectations are in scene pixels,
            // hence the mapping for each x.
            if (band.pixelColor(panel.GetView()->mapFromScene(QPointF(x, 0)).x(), 0) == Theme::kMutedText)
                seen.push_back(x);
        }
        EXPECT_EQ(seen, xs) << level;
    }
}

TEST_F(Timeline, RowsScrolledUpPassUnderTheRulerAndLeaveItsLabelsOnTheirGround)
{
    Zoom();
    // Each picture goes on a new track, and eight rows are more than 520 pixels can show.
    for (int track = 0; track < 8; ++track)
        Picture(0, 150);
    QScrollBar* rows = panel.GetView()->verticalScrollBar();
    // Without anything to scroll, no clip would get under the ruler and the check below would pass
    // without having tested it.
    ASSERT_GT(rows->maximum(), 0);
    rows->setValue(rows->maximum());
    test::RunEventsFor(std::chrono::milliseconds(100));
    // A clip's frame now lies under the ruler; below the band only the ground and the labels' grey may show.
    const QImage labels = Port()->grab(QRect(130, 12, 200, 16)).toImage();
    QSet<QRgb> seen;
    for (int y = 0; y < labels.height(); ++y)
        for (int x = 0; x < labels.width(); ++x)
            seen.insert(labels.pixel(x, y));
    // Counts distinct colours, not pixels. Greys have nearly equal red and blue and pass; a colour
    // whose red and blue differ by more than 12 must come from a clip that shows through.
    const auto coloured =
        std::ranges::count_if(seen, [](QRgb colour) { return std::abs(qRed(colour) - qBlue(colour)) > 12; });
    EXPECT_EQ(coloured, 0) << "of " << seen.size() << " colours";
}

TEST_F(Timeline, AVideosFilmStripShowsTheFrameAtEachTilesTime)
{
    // Thumbnails 73 pixels wide and 2 apart: at 20 ms to the pixel a tile stands for 1500 ms.
    const U7TrackClip* video = draft.Add(test::MakeVideo("video.mp4", {.size = {292, 160}, .frames = 150}));
    Zoom();
    // 75 pixels at 20 ms are 1500 ms, or 45 frames, so the first three tiles show frames 0, 45 and
    // 90 of the video.
    for (const auto& [tile, frame] : {std::pair(0, 0), {1, 45}, {2, 90}}) {
        // Past the handle, in the rows of the numbers' bars.
        const QRect bars(RectOf(video).topLeft() + QPoint(6 + 75 * tile, 22), QSize(73, 8));
        // Thumbnails may arrive after the first paint, so each try repaints and reads the number
        // drawn into the frame again, until it matches or time runs out.
        EXPECT_TRUE(test::WaitUntil([&, frame = frame] {
            Port()->repaint();
            return test::NumberOf(Port()->grab(bars).toImage()) == frame;
        })) << tile;
    }
}

// The play thread reads a clip's media as it gathers each frame; painting opens none of them meanwhile. A lost file
// that comes back is found on purpose, by the library, and its strip then takes the file's shape.
TEST_F(Timeline, PaintingALostVideoWhileItPlaysOpensNothingAndTheFoundFileGetsItsStrip)
{
    const QString film = test::MakeVideo("video.mp4", {.size = {292, 160}, .frames = 150});
    draft.Add(film);
    U7ProjectManager& projects = U7ProjectManager::Instance();
    // Taken while the project is open, as it is needed to open the same project again after it has
    // been closed.
    const QString folder = draft->GetProjectPath();
    ASSERT_TRUE(projects.SaveProject());
    projects.CloseProject();
    // The file is moved away between closing and opening, so the draft loads without it and marks
    // the clip as lost.
    ASSERT_TRUE(QFile::rename(film, film + ".away"));
    // Hidden, so that nothing is drawn before the file comes back.
    panel.hide();
    // A missing media file is no load error: the draft opens and only the clip carries the loss,
    // which the next lines check.
    ASSERT_EQ(projects.OpenProject(folder, {}), U7Scene::LoadError::None);
    const auto* video = dynamic_cast<const U7VideoClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(video && video->IsMaterialLost());
    // From here on the file is on the disk again while the clip still counts as lost. Any painting
    // that opened the media would succeed and give itself away.
    ASSERT_TRUE(QFile::rename(film + ".away", film));

    ASSERT_TRUE(draft->InitializeOutput(nullptr));
    draft->StartPlay(PlayContent::All);
    panel.show();
    Zoom();
    // At least 200 ms of repainting with the play thread at work, which gives the two plenty of
    // chances to meet.
    for (int round = 0; round < 20; ++round) {
        Port()->repaint();
        QTest::qWait(10);
    }
    // Still lost although its file has been back all along: neither playing nor painting went
    // looking for it.
    EXPECT_TRUE(video->IsMaterialLost());

    // As the library does when it sees the file back.
    MediaLinkManager::GetInstance().RemoveLostMaterial(film);
    // Has to follow the removal from the list of lost media. Only the two together make the clip
    // find its file.
    LocalAssets::Refind(film);
    ASSERT_FALSE(video->IsMaterialLost());
    // Thumbnails 73 pixels wide and 2 apart: at 20 ms to the pixel the second tile shows 1500 ms.
    const QRect bars(RectOf(video).topLeft() + QPoint(6 + 75, 22), QSize(73, 8));
    EXPECT_TRUE(test::WaitUntil([&] {
        Port()->repaint();
        return test::NumberOf(Port()->grab(bars).toImage()) == 45;
    }));
}

TEST_F(Timeline, APieceOfACutVideoBeginsItsFilmStripWithItsOwnFirstFrame)
{
    U7TrackClip* video = draft.Add(test::MakeVideo("video.mp4", {.size = {292, 160}, .frames = 150}));
    Zoom();
    Click(Middle(video));
    // The play head sets the place of the cut. Frame 50 is at 1666 ms, between the tile times 1500
    // and 3000.
    draft->Preview(Frame(50));
    Push("cut");
    ASSERT_EQ(draft.Layout(), "0-50 50-150");
    // The second piece's first tile spans 1500 ms from 1666: rounded down onto that grid it would show frame 45.
    const U7TrackClip* piece = draft->GetClip(0, 1);
    const QRect bars(RectOf(piece).topLeft() + QPoint(6, 22), QSize(73, 8));
    // Kept outside the lambda so that a failure can print the last number read; -1 means that
    // nothing was read yet.
    int shown = -1;
    EXPECT_TRUE(test::WaitUntil([&] {
        Port()->repaint();
        shown = test::NumberOf(Port()->grab(bars).toImage());
        return shown == 50;
    })) << shown;
}

// Wherever the cuts fall on the grid of the tiles' 1500 ms, every piece begins with its own first frame.
TEST_F(Timeline, EachPieceOfAVideoCutInSeveralPlacesBeginsWithItsOwnFirstFrame)
{
    draft.Add(test::MakeVideo("video.mp4", {.size = {292, 160}, .frames = 300}));
    Zoom();
    // Cuts from the right to the left, because each cut leaves the earlier part as clip 0 of the
    // row. Starting with 50 would leave frames 130 and 200 in later clips, outside the one that is
    // passed here.
    for (const int frame : {200, 130, 50})
        draft->CutClip(Frame(frame), {draft->GetClip(0, 0)}, 0);
    ASSERT_EQ(draft.Layout(), "0-50 50-130 130-200 200-300");
    // Rounded down to the 1500 ms grid the three pieces would begin with frames 45, 90 and 180, so
    // each of them would show a wrong strip.
    for (const auto& [index, first] : {std::pair(1, 50), {2, 130}, {3, 200}}) {
        const QRect bars(RectOf(draft->GetClip(0, index)).topLeft() + QPoint(6, 22), QSize(73, 8));
        int shown = -1;
        EXPECT_TRUE(test::WaitUntil([&, first = first] {
            Port()->repaint();
            shown = test::NumberOf(Port()->grab(bars).toImage());
            return shown == first;
        })) << "piece "
            << index << " shows " << shown;
    }
}

// At twice the speed a tile spans 3000 ms of the file, and the piece from frame 50 of the timeline begins at 3332 ms of
// it, in frame 99: rounded down onto the tiles' grid it would show frame 90.
TEST_F(Timeline, APieceOfAFastVideoBeginsWithItsOwnFirstFrame)
{
    U7TrackClip* video = draft.Add(test::MakeVideo("video.mp4", {.size = {292, 160}, .frames = 300}));
    auto* faster = new U7ClipPlaySpeedChangeCommand(draft.Cutter(), video, 1.0f);
    faster->SetPlaySpeed(2.0f);
    ASSERT_TRUE(draft.Run(faster));
    Zoom();
    draft->CutClip(Frame(50), {video}, 0);
    // At double speed the 300 frames take 150 on the timeline, and the cut at 50 splits those.
    ASSERT_EQ(draft.Layout(), "0-50 50-150");
    const QRect bars(RectOf(draft->GetClip(0, 1)).topLeft() + QPoint(6, 22), QSize(73, 8));
    int shown = -1;
    EXPECT_TRUE(test::WaitUntil([&] {
        Port()->repaint();
        shown = test::NumberOf(Port()->grab(bars).toImage());
        // Frame 50 of the timeline is at 1666 ms, cut down to whole milliseconds. Doubled that is
        // 3332 ms, just short of frame 100 at 3333.3.
        return shown == 99;
    })) << shown;
}

// A y of 5 is on the ruler and 60 is in the empty space between it and the row. The last drag
// starts on the play head at about x = 262 and ends at 12, left of time zero, so the time stops at
// 0.
TEST_F(Timeline, PressesAndDragsMoveThePlayHead)
{
    Picture(0, 300);
    Zoom();
    Click({At(61, 0).x(), 5});
    EXPECT_EQ(draft->GetCurTime(), Frame(61));
    Drag({At(61, 0).x(), 5}, {50, 0});
    // 50 pixels at 20 ms are one second, so the play head goes on from 61 to 91.
    EXPECT_EQ(draft->GetCurTime(), Frame(91));
    // Neither of these two clicks moves the play head: x = 50 is over the track headers, and the
    // second one hits the clip.
    Click({50, 5});
    Click(At(200, 0));
    EXPECT_EQ(draft->GetCurTime(), Frame(91));
    Drag({At(91, 0).x(), 60}, {-250, 0});
    EXPECT_EQ(draft->GetCurTime(), Frame(0));
}

TEST_F(Timeline, APressOnTheRulerMovesThePlayHeadAndKeepsTheSelection)
{
    // The property panel beside it follows the same selection: it keeps the clip's page too.
    PropertyWidget properties;
    // Gives Unknown when there is no page or when the page is of another kind, so a comparison
    // fails plainly and no null pointer is followed.
    const auto page = [&properties] {
        const auto* shown = qobject_cast<const PropertyContentWidgetBase*>(properties.CurrentPage());
        return shown ? shown->PageId() : PropertyPageId::Unknown;
    };
    U7TrackClip* clip = Picture(0, 300);
    Zoom();
    Click(Middle(clip));
    ASSERT_EQ(draft->GetSelectTrackClips(), std::vector{clip});
    ASSERT_EQ(page(), PropertyPageId::Video_Base_Base);
    Click({At(61, 0).x(), 5});
    EXPECT_EQ(draft->GetCurTime(), Frame(61));
    EXPECT_EQ(page(), PropertyPageId::Video_Base_Base);
    // A drag along the ruler ends where it is let go.
    Drag({At(100, 0).x(), 20}, {-50, 0});
    EXPECT_EQ(draft->GetCurTime(), Frame(70));
    EXPECT_EQ(draft->GetSelectTrackClips(), std::vector{clip});
    // The draft and the scene's item each keep their own mark of being selected. Both are checked,
    // since one could be lost without the other.
    EXPECT_TRUE(Scene().FindTimeLineItem(clip)->isSelected());
    EXPECT_EQ(page(), PropertyPageId::Video_Base_Base);
    // A press on the empty timeline below it still lets go of the clip, and the panel of it.
    Click({At(150, 0).x(), 60});
    EXPECT_EQ(draft->GetCurTime(), Frame(150));
    EXPECT_TRUE(draft->GetSelectTrackClips().empty());
    EXPECT_FALSE(Scene().FindTimeLineItem(clip)->isSelected());
    EXPECT_EQ(page(), PropertyPageId::Default_Project);
}

TEST_F(Timeline, ZoomControlsAndAltWheel)
{
    Picture(0, 9000);
    // The steps are not of one size: 55 goes to 70 but 50 to 60. At 0 the button must leave the
    // scale where it is.
    for (const auto& [button, from, to] :
         {std::tuple("down", 55, 40), {"up", 55, 70}, {"up", 50, 60}, {"down", 0, 0}}) {
        Zoom(from);
        Push(button);
        EXPECT_EQ(Scene().Scale(), TimeScale(to));
    }
    const auto wheel = [&](QPoint angle, Qt::KeyboardModifiers keys) {
        QWheelEvent event({300, 50}, {}, {}, angle, {}, keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Port(), &event);
    };
    // The last round left the zoom at level 0 and the scroll bar at 0, so one notch of 120 is
    // measured from there.
    wheel({120, 0}, Qt::AltModifier);
    EXPECT_EQ(panel.GetView()->horizontalScrollBar()->value(), 3);
    wheel({0, -120}, Qt::ControlModifier);
    // A notch towards the user with Ctrl moves the slider up by one, which means more milliseconds
    // to the pixel.
    EXPECT_EQ(Slider().value(), 1);
    Push("bestsize");
    // Fitting must bring the whole 9000 frames into sight without making them needlessly small:
    // the clip's right end has to fall in the last quarter of the view.
    EXPECT_LT(RectOf(draft->GetClip(0, 0)).right(), Port()->width());
    EXPECT_GT(RectOf(draft->GetClip(0, 0)).right(), Port()->width() * 3 / 4);
}

TEST_F(Timeline, ToolButtonsShowTheirOwnTip)
{
    QToolButton* cut = panel.findChild<QToolButton*>("toolButton_cut");
    const QPoint at = cut->mapToGlobal(QPoint(5, 5));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), at);
    EXPECT_TRUE(QApplication::sendEvent(cut, &help));
    // The tip is a window of its own, so it is looked for on the screen, 12 pixels right of and 22
    // below the pointer. The pointer to it is used again after the leave event, which must hide
    // the label and not delete it.
    const auto* tip = qobject_cast<QLabel*>(QApplication::topLevelAt(at + QPoint(12, 22)));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->objectName(), "customTip");
    EXPECT_EQ(tip->text(), "分割(Ctrl+B)");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cut, &leave);
    EXPECT_FALSE(tip->isVisible());
}

// Frame 61 is at 2033.3 ms, so a clip that attached to a rounded time would end up a frame off or
// with a gap.
TEST_F(Timeline, AttachesToTheNeighboursExactFrame)
{
    Picture(0, 61);
    U7TrackClip* clip = Picture(93, 124, 0);
    Picture(200, 260, 0);
    Zoom();
    // Attaching is off here: 50 pixels are 30 frames, and 93 becomes 63, two frames short of
    // touching.
    ExpectOneStep("0-61 63-94 200-260", [&] { Drag(Middle(clip), {-50, 0}); });
    Push("autoattach");
    // The same drag with attaching on closes the remaining two frames, about 3 pixels, and the
    // clip starts at 61.
    ExpectOneStep("0-61 61-92 200-260", [&] { Drag(Middle(clip), {-50, 0}); });
    // 123 pixels are 73.8 frames, which puts the clip's end near 198. It attaches with that end to
    // the neighbour at 200, and its 31 frames then start at 169.
    ExpectOneStep("0-61 169-200 200-260", [&] { Drag(Middle(clip), {123, 0}); });
    // A picture dropped a frame after the end of the row starts at that end.
    ASSERT_TRUE(DropFile(picture, At(261, 0)));
    EXPECT_EQ(draft.Layout(), "0-61 93-124 200-260 260-410");
}

TEST_F(Timeline, MovesASelectionWithItsTransition)
{
    U7TrackClip* first = Picture(0, 61);
    U7TrackClip* second = Picture(61, 122, 0);
    U7TrackClip* upper = Picture(10, 71);
    ASSERT_TRUE(draft.AddFade(first));
    Zoom();
    Click(Middle(first));
    // Ctrl adds to the selection. The last point is the joint of the two lower clips, where the
    // click hits the transition and not a clip.
    for (const QPoint& point : {Middle(second), Middle(upper), At(61, 0)})
        Click(point, Qt::ControlModifier);
    ExpectOneStep("30-91 ~ 91-152 | 40-101", [&] {
        Drag(Middle(first), {50, 0});
        EXPECT_EQ(draft->GetSelectTransitions(), std::vector{first->GetTransition(false)});
    });
    // The selection outlives the move and its undo, so one press removes all three clips and the
    // transition, which leaves an empty layout.
    ExpectOneStep("", [&] { Push("remove"); });
    // After the undo the items must be back at their old places in the scene, which the saved
    // draft alone does not show.
    EXPECT_EQ(RectOf(draft->GetClip(0, 1)).left(), At(61, 0).x());
    EXPECT_TRUE(Scene().FindTransitionItem(panel.GetView()->mapToScene(At(61, 0))));
}

TEST_F(Timeline, ShowsATransitionAsSoonAsItComesAndGoes)
{
    Picture(0, 61);
    Picture(61, 122, 0);
    Zoom();
    const QPointF joint = panel.GetView()->mapToScene(At(61, 0));
    // Events run first, so that an update of the scene that was put off to the next turn counts as
    // shown.
    const auto shown = [&] {
        QApplication::processEvents();
        return Scene().FindTransitionItem(joint) != nullptr;
    };
    const U7Material fade(ResourceType::Transition, "渐变", "渐变");
    // Let go 3 pixels left of the joint: a transition does not have to hit the joint exactly to be
    // placed on it.
    timeline::DropMaterial(Scene(), fade, joint - QPointF(3, 0));
    ASSERT_EQ(draft.Layout(), "0-61 ~ 61-122");
    EXPECT_TRUE(shown());
    draft.Undo();
    EXPECT_FALSE(shown());
    draft.Redo();
    EXPECT_TRUE(shown());

    timeline::DropMaterial(Scene(), fade, panel.GetView()->mapToScene(At(200, 0)));
    EXPECT_EQ(Scene().PromptText(), "当前位置无连续片段，无法添加转场");
}

TEST_F(Timeline, ATransitionDroppedOnTheCutOfASplitJoinsTheHalves)
{
    U7TrackClip* clip = Picture(0, 300);
    Zoom();
    Click(Middle(clip));
    draft->Preview(Frame(241));
    Push("cut");
    ASSERT_EQ(draft.Layout(), "0-241 241-300");
    const U7Material fade(ResourceType::Transition, "渐变", "渐变");
    const QPointF cut = panel.GetView()->mapToScene(At(241, 0));
    // 3 pixels are not quite two frames. On either side of the cut, and right on it, the same
    // transition must come about; 30 pixels, or 18 frames, are too far.
    for (const double aside : {-3.0, 0.0, 3.0})
        ExpectOneStep("0-241 ~ 241-300", [&] { timeline::DropMaterial(Scene(), fade, cut + QPointF(aside, 0)); });
    // Further into the last clip there is no cut to join.
    ExpectNoEdit([&] { timeline::DropMaterial(Scene(), fade, cut + QPointF(30, 0)); });
    EXPECT_EQ(Scene().PromptText(), "当前位置无连续片段，无法添加转场");
}

TEST_F(Timeline, ThePlayHeadStaysWithinTheFilm)
{
    Picture(0, 90);
    Zoom();
    // One point is below the rows and one on the ruler, both past the 90 frames of the film, so
    // both ways of setting the time are held to its end.
    for (const QPoint& point : {QPoint(At(200, 0).x(), Port()->height() - 10), QPoint(At(150, 0).x(), 5)}) {
        Click(point);
        EXPECT_EQ(draft->GetCurTime(), Frame(90));
    }
    // 200 pixels are 120 frames, which would bring the play head from 80 to 200.
    Drag({At(80, 0).x(), 5}, {200, 0});
    EXPECT_EQ(draft->GetCurTime(), Frame(90));
    draft->Preview(Frame(30));
    // A file that does not exist is refused as the drag enters, and no drop follows.
    EXPECT_FALSE(DropFile("/nowhere/picture.bmp", At(150, 0)));
    EXPECT_EQ(draft->GetCurTime(), Frame(30));
    // The release that ends a drag from elsewhere comes without a press.
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, At(60, 0) + QPoint(0, 60));
    EXPECT_EQ(draft->GetCurTime(), Frame(30));
}

TEST(TimelineInTheWindow, APressPastTheEndLeavesThePlayHeadAtTheEndAndTheLastFrameShowing)
{
    test::AppEditor editor;
    editor.Add(test::MakeVideo("film.mp4"));
    const TimelineWidget* timeline = editor.window.timelineWidget();
    QWidget* port = timeline->GetView()->viewport();
    // Frame 200 is well past the end of the film, which has 60 frames.
    const double x = timeline->GetScene()->Scale().XOf(Frame(200));
    QTest::mouseClick(port, Qt::LeftButton, {}, {timeline->GetView()->mapFromScene(x, 0).x(), port->height() - 5});
    EXPECT_EQ(editor->GetCurTime(), Frame(60));
    // The time 60 is the end of the film and no frame of it. The monitor has to fall back to frame
    // 59, the last one, and not go blank.
    EXPECT_TRUE(editor.MonitorShows(59));
}

TEST_F(Timeline, ALockedTrackTakesNoEditAlsoAfterReopening)
{
    Picture(0, 60);
    Picture(100, 160);
    Picture(200, 260, 1);
    // Locks the lower track. The lock must be saved with the draft, since the test goes on after
    // opening it again.
    ClickSwitch(33, 0);
    U7ProjectManager& projects = U7ProjectManager::Instance();
    ASSERT_TRUE(projects.SaveProject());
    // Opening the project again replaces the clips, so from here on they are addressed by frame
    // and track and not through pointers.
    projects.OpenProject(projects.GetProjectPath(), {});
    ASSERT_EQ(draft.Layout(), "0-60 | 100-160 200-260");
    Zoom();
    ExpectNoEdit([&] {
        Drag(At(30, 0), {50, 0});
        // Frame 59 is less than two pixels from the end of the clip, so this takes hold of its
        // edge: trimming is refused like moving.
        Drag(At(59, 0), {50, 0});
        // 76 pixels down is over the locked row. The lock keeps clips of other tracks out as well
        // as its own in place.
        Drag(At(130, 1), {0, 76});
        Click(At(230, 1), Qt::ControlModifier);
        // The press that began the refused drag selected the first clip, and the Ctrl+click added
        // the second. The next line drags both towards the locked row.
        EXPECT_EQ(draft->GetSelectTrackClips().size(), 2u);
        Drag(At(130, 1), {0, 76});
    });
    DropFile(picture, At(300, 0));
    EXPECT_EQ(draft.Layout(), "0-60 | 100-160 200-260");
    ClickSwitch(33, 0);
    ExpectOneStep("30-90 | 100-160 200-260", [&] { Drag(At(30, 0), {50, 0}); });
}

TEST_F(Timeline, DropsLandOnTheirFrameAndSoundStaysBelow)
{
    // The name is in capitals, so the file must be known as a video whatever the case of its
    // extension. The format is passed explicitly and need not be told from the name.
    const QString video = test::MakeVideo("VIDEO.MP4", {.options = {"-f", "mp4"}});
    ASSERT_TRUE(DropFile(video, {400, 200}));
    Zoom();
    ASSERT_TRUE(DropFile(video, At(100, 0)));
    ASSERT_TRUE(DropFile(test::MakeSound("sound.wav", 1), At(31, 0)));
    // The first drop on the empty timeline starts at 0 although it was let go at x = 400. The
    // sound was dropped on the video's row but goes on a track of its own below, where it becomes
    // track 0.
    EXPECT_EQ(draft.Layout(), "31-61 | 0-60 100-160");

    EXPECT_FALSE(DropFile("/nowhere/picture.bmp", At(0, 0)));
    QMimeData forged;
    // Text under the application's own drag type that comes from no drag of its library. It has to
    // be refused and not taken for an item.
    forged.setData(DragPayload::kItem, "4096");
    EXPECT_FALSE(Drop(forged, At(0, 0)));
}

TEST_F(Timeline, ADamagedVideoOrSoundFromAFileManagerIsRefusedAsTheImportRefusesIt)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(test::EmptySamples(test::MakeVideo("empty.mp4"))),
                  QUrl::fromLocalFile(test::EmptySamples(test::MakeSound("empty.m4a", 1))),
                  QUrl::fromLocalFile(picture)});
    ASSERT_TRUE(Drop(data, {400, 200}));
    // The drop ends before the box asks for the user's answer: the file manager that the files came from waits for it.
    EXPECT_TRUE(draft.prompts.texts.isEmpty());
    ASSERT_TRUE(test::WaitUntil([&] { return !draft.prompts.texts.isEmpty(); }));
    // The damaged files do not stop the sound one: the picture is placed all the same.
    ASSERT_EQ(draft->GetClips().size(), 1u);
    EXPECT_EQ(draft->GetClip(0, 0)->GetFilepath(), picture);
    // Both damaged files are named in one box, in the order in which they were dropped.
    ASSERT_EQ(draft.prompts.texts.size(), 1);
    EXPECT_TRUE(draft.prompts.texts[0].endsWith("以下文件不受支持或已损坏：\nempty.mp4\nempty.m4a"))
        << draft.prompts.texts[0].toStdString();
}

// The look at a dropped video or sound decodes a frame of it, which a large or slow file makes long: the window goes
// on answering meanwhile, and the files go on the timeline, or are refused, when the look answers.
TEST_F(Timeline, ADropOfFilesSlowToLookAtLeavesTheWindowAnsweringAndRefusesTheDamagedOnesAfter)
{
    const QString video = test::MakeVideo("good.mp4");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(test::EmptySamples(test::MakeVideo("empty.mp4"))), QUrl::fromLocalFile(video)});
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    // The observer runs on the thread that looks at the files and keeps it waiting until the test
    // lets go. The limit of 5 seconds keeps a failed test from hanging.
    MediaFiles::SetCheckObserver([&](const QString&) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return released; });
    });
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(Drop(data, {400, 200}));
    // Two seconds is well below the observer's five, so a drop that waited for the look could not
    // pass.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2)) << "the drop waited for the look";
    bool answered = false;
    // Fires only once the event loop gets a turn, so it shows that the window's thread is free
    // while the look is held up.
    QTimer::singleShot(0, panel.GetView(), [&] { answered = true; });
    EXPECT_TRUE(test::WaitUntil([&] { return answered; }, std::chrono::seconds(2)));
    EXPECT_TRUE(draft->GetClips().empty());
    EXPECT_TRUE(draft.prompts.texts.isEmpty());
    {
        // In a block of its own, so that the mutex is free again before the wait below; the
        // observer needs it to wake up and go on.
        const std::scoped_lock lock(mutex);
        released = true;
        changed.notify_all();
    }
    ASSERT_TRUE(test::WaitUntil([&] { return !draft.prompts.texts.isEmpty(); }));
    // The observer refers to local variables of this test, so it is taken out before they go.
    MediaFiles::SetCheckObserver({});
    ASSERT_EQ(draft.prompts.texts.size(), 1);
    EXPECT_TRUE(draft.prompts.texts[0].endsWith("以下文件不受支持或已损坏：\nempty.mp4"))
        << draft.prompts.texts[0].toStdString();
    ASSERT_EQ(draft->GetClips().size(), 1u);
    EXPECT_EQ(draft->GetClip(0, 0)->GetFilepath(), video);
}

// A draft closed while the files dropped on it are looked at does not hand them to the draft opened next.
TEST_F(Timeline, FilesDroppedOnADraftClosedBeforeTheirLookAnswersGoNowhere)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(test::MakeVideo("good.mp4")),
                  QUrl::fromLocalFile(test::EmptySamples(test::MakeVideo("empty.mp4")))});
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    MediaFiles::SetCheckObserver([&](const QString&) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return released; });
    });
    ASSERT_TRUE(Drop(data, {400, 200}));
    U7ProjectManager& projects = U7ProjectManager::Instance();
    ASSERT_TRUE(projects.SaveProject());
    // Opening the same project again closes the draft that took the drop. The draft object then
    // stands for the newly opened one, which must stay empty.
    projects.OpenProject(projects.GetProjectPath(), {});
    {
        const std::scoped_lock lock(mutex);
        released = true;
        changed.notify_all();
    }
    // The view's own count of running looks has to come back to nothing even though nobody wants
    // their answer any more.
    EXPECT_TRUE(test::WaitUntil([&] { return !panel.GetView()->CheckingDrops(); }));
    MediaFiles::SetCheckObserver({});
    // Gives an answer that is still queued its chance to place a clip or open a box before the
    // test claims that there is none.
    QApplication::processEvents();
    EXPECT_TRUE(draft->GetClips().empty());
    EXPECT_TRUE(draft.prompts.texts.isEmpty());
}

// Files dropped together go on the timeline in the order given, whether or not some of them are looked at first.
TEST_F(Timeline, FilesDroppedTogetherArePlacedInTheirOrderWhateverTheirKinds)
{
    const QString video = test::MakeVideo("first.mp4");
    // Pictures need no look off the thread, so this one could be placed at once and overtake the
    // video before it.
    const QString picture = test::MakePicture("second.png");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(video), QUrl::fromLocalFile(picture)});
    ASSERT_TRUE(Drop(data, {400, 200}));
    ASSERT_TRUE(test::WaitUntil([&] { return !panel.GetView()->CheckingDrops(); }));
    ASSERT_EQ(draft->GetClips().size(), 2u);
    const U7TrackClip* first = draft->GetClip(0, 0);
    const U7TrackClip* second = draft->GetClip(0, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetFilepath().toStdString(), video.toStdString());
    EXPECT_EQ(second->GetFilepath().toStdString(), picture.toStdString());
    // The second file starts exactly where the first ends, so the video's real length was known
    // before the picture was placed.
    EXPECT_EQ(second->GetTrackPos(), first->GetEndPos());
}

TEST_F(Timeline, APictureTooLargeToHoldWholeIsDroppedScaledDown)
{
    // 20000 by 20000 pixels take 1.6 GB at four bytes each, while the file itself is small because
    // it has one colour.
    ASSERT_TRUE(DropFile(test::MakeFlatPng("huge.png", {20000, 20000}, qRgb(200, 60, 40)), {400, 200}));
    ASSERT_EQ(draft->GetClips().size(), 1u);
    EXPECT_GT(draft->GetClip(0, 0)->GetDuration(), U7Time());
}

TEST_F(Timeline, PastesItsOwnClipsAndNothingForeign)
{
    U7TrackClip* first = Picture(0, 61);
    U7TrackClip* second = Picture(61, 122, 0);
    draft->SetTimelineSelection({first, second}, {draft.AddFade(first)}, false);
    Zoom();
    ChooseAt(Middle(first), "红");
    ChooseAt(Middle(first), "复制");
    draft->Preview(Frame(200));
    ExpectOneStep("0-61 ~ 61-122 | 200-261 ~ 261-322", [&] {
        ChooseAt(At(400, 0), "粘贴");
        // The pasted clip keeps the label given to the first one above, so a copy carries more
        // than position and length.
        EXPECT_EQ(draft->GetClips().back()->GetUserLabelColor(), 1);
    });

    // Read before the loop puts other data on the clipboard. The broken payloads are made from
    // this valid one: cut to a third, one byte short, then plain filler and nothing at all.
    const QByteArray whole = ClipboardManager::GetInstance()->pasteableData();
    for (const QByteArray& payload :
         {whole.left(whole.size() / 3), whole.chopped(1), QByteArray(64, '\x7f'), QByteArray()}) {
        // The clipboard takes ownership of the data, so it is allocated anew for each payload and
        // not deleted here.
        auto* data = new QMimeData;
        data->setData("application/x-clip-objects-v2", payload);
        QApplication::clipboard()->setMimeData(data);
        ExpectNoEdit([&] { ChooseAt(At(400, 0), "粘贴"); });
    }
}

TEST_F(Timeline, PastesTheTransitionBetweenCopiedClipsAlsoWhenOnlyTheClipsWereChosen)
{
    U7TrackClip* first = Picture(0, 61);
    U7TrackClip* second = Picture(61, 122, 0);
    ASSERT_TRUE(draft.AddFade(first));
    U7TrackClip* sound = draft.Add(test::MakeSound("sound.wav", 1), Frame(10));
    Zoom();
    Click(Middle(first));
    for (const U7TrackClip* clip : {second, sound})
        Click(Middle(clip), Qt::ControlModifier);
    ASSERT_EQ(draft->GetSelectTrackClips().size(), 3u);
    // The clicks hit clips only. The transition must be copied because both clips that it joins
    // are, not because it was selected.
    ASSERT_TRUE(draft->GetSelectTransitions().empty());
    ChooseAt(Middle(first), "复制");
    draft->Preview(Frame(200));
    // The earliest copied clip starts at 0 and goes to the play head at 200. The others keep their
    // distance from it, so the sound at 10 lands at 210, on a new track of its own.
    ExpectOneStep("10-40 | 210-240 | 0-61 ~ 61-122 | 200-261 ~ 261-322", [&] { ChooseAt(At(400, 0), "粘贴"); });
}

TEST_F(Timeline, LabelsTheSelectionInOneStep)
{
    std::vector<U7TrackClip*> clips;
    // Four clips of 31 frames in one row: 0-31, 40-71, 80-111 and 120-151. The first makes the
    // track and the others join it.
    for (int index = 0; index < 4; ++index)
        clips.push_back(Picture(index * 40, index * 40 + 31, index == 0 ? test::Draft::kNewTrack : 0));
    Zoom();
    draft->SetTimelineSelection({clips[1]}, {}, false);
    ChooseAt(Middle(clips[1]), "绿");
    draft->SetTimelineSelection(clips, {}, false);
    const std::string layout = draft.Layout();
    ExpectOneStep(layout, [&] {
        ChooseAt(Middle(clips[0]), "绿");
        for (const U7TrackClip* clip : clips)
            EXPECT_EQ(clip->GetUserLabelColor(), 4);
    });
    // This clip was green before the step, so the undo must give it back its own colour and not
    // clear it along with the others.
    EXPECT_EQ(clips[1]->GetUserLabelColor(), 4);
    draft->SetTimelineSelection({clips[1]}, {}, false);
    // Choosing the colour that the clip already has changes nothing and must not fill the undo
    // list.
    ExpectNoEdit([&] { ChooseAt(Middle(clips[1]), "绿"); });
}

TEST_F(Timeline, AStylePresetRestylesAGroupedTextOrAddsOne)
{
    auto* styled = dynamic_cast<U7TextClip*>(draft.AddText("标题"));
    draft.Set(styled, {{"fontSize", "77"}});
    ASSERT_TRUE(TextStylePresetStore::Instance().SaveFromClip(styled));
    // Two undos, one for the font size and one for the text itself. The draft is empty again, and
    // the saved preset stays.
    draft.Undo();
    draft.Undo();
    auto* grouped = dynamic_cast<U7TextClip*>(draft.AddText("正文"));
    grouped->SetGroupIndex(0);
    Zoom();
    QMimeData preset;
    // The preset saved last is at the end of the list, and the drag carries just its id.
    preset.setData(DragPayload::kTextStylePreset, TextStylePresetStore::Instance().Presets().back().id.toUtf8());
    const auto size = [](const U7TrackClip* clip) {
        ParamMap parameters;
        clip->GetParameters(parameters, false);
        return parameters["fontSize"] + " " + parameters["text"];
    };
    ExpectOneStep(draft.Layout(), [&] {
        // On a clip only the style is taken over: the size becomes 77 and the text stays as it
        // was. A failed assertion here leaves the lambda only, so the checks of ExpectOneStep
        // still run.
        ASSERT_TRUE(Drop(preset, Middle(grouped)));
        EXPECT_EQ(size(grouped), "77 正文");
    });
    // Below the rows: on a new track at the bottom.
    ExpectOneStep("60-135 | 0-75", [&] {
        ASSERT_TRUE(Drop(preset, At(60, 0) + QPoint(0, 60)));
        // Dropped beside the clips, the preset makes a new text of 75 frames with the preset's own
        // words, starting at the frame under the pointer.
        EXPECT_EQ(size(draft->GetClip(0, 0)), "77 标题");
    });
}

TEST_F(Timeline, HeaderSwitchesFlipTheirTrackOnly)
{
    draft.Add(test::MakeSound("sound.wav", 1));
    Picture(0, 30);
    Zoom();
    const auto state = [&](int track) {
        const U7Track& each = *draft->GetTrack(track);
        return std::tuple(each.GetEnable(), each.GetEnableVideo(), each.GetEnableAudio());
    };
    // The sound track has no picture switch where the picture track has one.
    for (const auto& [x, track, after] : {std::tuple(59, 0, std::tuple(true, true, true)),
                                          {85, 0, {true, true, false}},
                                          {59, 1, {true, false, true}},
                                          {85, 1, {true, false, false}},
                                          {33, 1, {false, false, false}}}) {
        // The switches are not set back between rounds, so each expected state builds on the one
        // before.
        ClickSwitch(x, track);
        EXPECT_EQ(state(track), after) << x << " " << track;
    }
    // The sound track still has the state of the second round, so none of the clicks on the other
    // header reached it.
    EXPECT_EQ(state(0), std::tuple(true, true, false));
}

TEST_F(Timeline, ClosesGaps)
{
    Picture(10, 41);
    Picture(100, 131, 0);
    Zoom();
    draft->Preview(Frame(0));
    // The play head at 0 is in the gap before the first clip, and that is the one closed, although
    // the menu was opened over the gap at 70. The second clip is not pulled along.
    ExpectOneStep("0-31 100-131", [&] { ChooseAt(At(70, 0), "闭合空隙"); });
    // The batch command closes both gaps, so the second clip follows the first without a space: 31
    // + 31 is 62.
    ExpectOneStep("0-31 31-62", [&] { ChooseAt(At(70, 0), "批量闭合空隙"); });
}

TEST_F(Timeline, DragsAKeyframeNoFurtherThanTheLastFrame)
{
    U7TrackClip* clip = Picture(0, 100);
    draft.Run(new U7AnimPropKeyCommand(draft.Cutter(), clip, clip->GetAnimProperty(U7TrackClip::kRotationId), Frame(31),
                                       true));
    Zoom();
    // Selects the clip well away from the keyframe at 31, so this click does not take hold of the
    // keyframe.
    Click(At(80, 0));
    // 50 pixels are 30 frames, from 31 to 61. 400 pixels would lead to 271, but the clip ends at
    // 100 and its last frame is 99.
    for (const auto& [pixels, frame] : {std::pair(50, 61), {400, 99}}) {
        ExpectOneStep("0-100", [&, by = pixels, to = frame] {
            Drag({At(31, 0).x(), RectOf(clip).center().y()}, {by, 0});
            // Exactly one time is expected, so the keyframe was moved and not copied.
            EXPECT_EQ(clip->GetKeyTimes(), std::vector{Frame(to)});
        });
    }
}

TEST_F(Timeline, MarksAndBeats)
{
    // Makes a short burst every half second that fades before the next one, so 12 seconds hold 24
    // clear beats for the detection.
    U7TrackClip* clip = draft.Add(test::MakeSound("beats.wav", 12, "aevalsrc='sin(2000*t)*exp(-40*mod(t,0.5))'"));
    const ClipMarks& marks = *Scene().FindTimeLineItem(clip)->Marks();
    Zoom();
    // Nothing is selected yet, so cutting only asks the user to choose a clip first.
    Push("cut");
    EXPECT_EQ(Scene().PromptText(), "请先选择需要分割的剪辑");
    Click(Middle(clip));
    draft->Preview(Frame(40));
    Push("dadian");
    // Sends the play head away from the new mark, so that the click on the mark further down has
    // to bring it back to 40.
    draft->Preview(Frame(0));
    const QPoint pin(At(40, 0).x(), RectOf(clip).top() + 2);
    // The pointer passes over the clip first and then goes to the mark, as the tip comes up on
    // reaching it.
    for (const QPoint& point : {Middle(clip), pin}) {
        QMouseEvent move(QEvent::MouseMove, point, Port()->mapToGlobal(point), Qt::NoButton, {}, {});
        QApplication::sendEvent(Port(), &move);
    }
    EXPECT_TRUE(QToolTip::text().startsWith("类型：手动标记\n")) << QToolTip::text().toStdString();
    // What the view does once the pointer has rested.
    QHelpEvent rest(QEvent::ToolTip, pin, Port()->mapToGlobal(pin));
    QApplication::sendEvent(Port(), &rest);
    QTest::qWait(500);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith("类型：手动标记\n")) << QToolTip::text().toStdString();
    Click(pin);
    EXPECT_EQ(draft->GetCurTime(), Frame(40));
    ChooseAt(pin, "删除标记");
    EXPECT_TRUE(marks.Pins().empty());

    ChooseAt(Middle(clip), "节奏一");
    // Fewer than the 24 beats in the sound are asked for, so the check does not hang on the exact
    // result of the detection.
    EXPECT_TRUE(test::WaitUntil([&] { return marks.Pins().size() >= 10; }));
}

TEST_F(Timeline, SplitsAVideoAtItsShotsInOneStep)
{
    const test::ModelServer server;
    // No model is installed in this test, so choosing the entry downloads it first and then
    // splits, all before ChooseAt returns.
    server.Serve(U7ShotSplitModelStore::kModelFile, test::MakeStandInModel(U7ShotSplitModelStore::kModelFile));
    U7TrackClip* video = draft.Add(test::MakeThreeShotVideo("shots.mp4"));
    ExpectOneStep("0-60 60-120 120-180", [&] { ChooseAt(Middle(video), "智能镜头分离"); });
    EXPECT_TRUE(U7ShotSplitModelStore::ModelsReady());
}

// A model installed before this run is loaded to tell whether it is one, which takes a while: that happens off the
// window's thread, which beats on meanwhile, and the split follows.
TEST_F(Timeline, AShotSplitWhoseModelIsStillToBeLookedAtDoesNotHoldUpTheWindow)
{
    test::InstallModel(U7ShotSplitModelStore::kModelFile, test::MakeStandInModel(U7ShotSplitModelStore::kModelFile));
    U7TrackClip* video = draft.Add(test::MakeThreeShotVideo("shots.mp4"));
    // The load takes longer than the one second allowed for the heartbeat's gap below, so a load
    // on the window's thread would fail the test.
    U7LocalAi::SetTestLoadDelay(std::chrono::seconds(2));
    // Nothing is downloaded, and the box does not say that something is.
    QStringList boxTexts;
    test::WhenDialogOpens("ProgressDialog", [&](QWidget& box) {
        for (const QLabel* label : box.findChildren<QLabel*>())
            boxTexts << label->text();
    });
    const test::Heartbeat beat;
    ExpectOneStep("0-60 60-120 120-180", [&] { ChooseAt(Middle(video), "智能镜头分离"); });
    // The delay is set on the class and not on an object, so it would slow down later tests if it
    // stayed.
    U7LocalAi::SetTestLoadDelay({});
    EXPECT_TRUE(boxTexts.contains("正在准备镜头检测模型...")) << boxTexts.join(" | ").toStdString();
    EXPECT_FALSE(boxTexts.join(' ').contains("下载")) << boxTexts.join(" | ").toStdString();
    EXPECT_LT(beat.LongestGap(), std::chrono::seconds(1));
    EXPECT_TRUE(Scene().PromptText().isEmpty()) << Scene().PromptText().toStdString();
    EXPECT_EQ(U7ShotSplitModelStore::Instance().ReadyIfKnown(), true);
}

// A model looked at and found to be none is downloaded behind the same box, which then says that it downloads.
TEST_F(Timeline, AShotModelFoundNoModelWhenLookedAtIsDownloadedAndTheBoxSaysSo)
{
    const char* name = U7ShotSplitModelStore::kModelFile;
    const test::ModelServer server;
    server.Serve(name, test::MakeStandInModel(name));
    server.Script(name, {.hold = true});
    // 21 MiB is above the smallest size accepted for a model, 20971520 bytes, so the size alone
    // does not give the file away and it has to be loaded to be found out.
    test::InstallModel(name, test::WriteFile(test::ScratchPath("no model.onnx"), QByteArray(21 * 1024 * 1024, 'x')));
    U7TrackClip* video = draft.Add(test::MakeThreeShotVideo("shots.mp4"));
    QStringList opened;
    QStringList downloading;
    test::WhenDialogOpens("ProgressDialog", [&](QWidget& box) {
        for (const QLabel* label : box.findChildren<QLabel*>())
            opened << label->text();
        // The labels are read a second time only after the request has reached the server. As the
        // answer is held until Release, the box is then sure to be in its download phase.
        EXPECT_TRUE(test::WaitUntil([&] { return server.Requests(name).size() == 1; }));
        for (const QLabel* label : box.findChildren<QLabel*>())
            downloading << label->text();
        server.Release(name);
    });
    ExpectOneStep("0-60 60-120 120-180", [&] { ChooseAt(Middle(video), "智能镜头分离"); });
    EXPECT_TRUE(opened.contains("正在准备镜头检测模型...")) << opened.join(" | ").toStdString();
    EXPECT_TRUE(downloading.contains("正在下载镜头检测模型...")) << downloading.join(" | ").toStdString();
    EXPECT_EQ(U7ShotSplitModelStore::Instance().ReadyIfKnown(), true);
}

// A clip whose cloud copy has gone is fetched again before its shots are looked for: the window goes on meanwhile, the
// user's input waits, and the split comes, once, when the file has.
TEST_F(Timeline, AShotSplitWaitsForItsCloudMediaWithoutHoldingUpTheWindow)
{
    // The models' address is their own.
    const test::CloudService service;
    const test::ModelServer models;
    models.Serve(U7ShotSplitModelStore::kModelFile, test::MakeStandInModel(U7ShotSplitModelStore::kModelFile));
    const U7Material cloud(ResourceType::Video,
                           service.ServeFile("/files/shots.mp4", test::MakeThreeShotVideo("shots.mp4")), "shots",
                           ResourceSubType::Network);
    std::optional<QString> copy;
    CloudMediaManager::GetInstance().FetchLocalFile(&cloud, &panel, [&](const QString& path) { copy = path; });
    // This first fetch puts the copy into the cache. Removing it later makes the clip one whose
    // copy was once there and has gone.
    ASSERT_TRUE(test::WaitUntil([&] { return copy.has_value(); }));
    // Placed as it is, as a draft made before its media were copied into drafts holds it.
    const U7Material cached(ResourceType::Video, cloud.GetOriginalFilePath(), "shots", ResourceSubType::Network);
    // A material that holds the cloud address leads to the cached copy by itself, so the clip
    // added below relies on the file that is then removed.
    ASSERT_EQ(cached.GetFilePath(), *copy);
    U7CommandManager::Instance()->CallCommand(new U7AddClipCommand(&U7Cutter::Instance(), &cached, -1, true, {}));
    U7TrackClip* video = U7Cutter::Instance().GetTrack(0)->GetClip(1);
    ASSERT_TRUE(video);
    ASSERT_TRUE(QFile::remove(*copy));
    // Held only after the first fetch, so that it is the second one that keeps the split waiting.
    service.Script("/files/shots.mp4", {.hold = true});

    const test::Heartbeat beat;
    ExpectOneStep("0-60 60-120 120-180", [&] {
        ChooseAt(Middle(video), "智能镜头分离");
        test::RunEventsFor(std::chrono::milliseconds(600));
        // The menu command has returned and 600 ms have passed, and the video is still whole: the
        // split waits for the file without keeping its caller.
        EXPECT_EQ(draft.Layout(), "0-180");
        EXPECT_TRUE(UserInputHold::Active());
        EXPECT_LT(beat.LongestGap(), std::chrono::milliseconds(300));
        service.Release("/files/shots.mp4");
        EXPECT_TRUE(test::WaitUntil([&] { return draft.Layout() != "0-180"; })) << Scene().PromptText().toStdString();
    });
    EXPECT_FALSE(UserInputHold::Active());
    // One request for the first fetch and one for the fetch that the split needed, and no repeats.
    EXPECT_EQ(service.Requests("/files/shots.mp4").size(), 2);
}

TEST_F(Timeline, AShotSplitWhoseModelCannotBeHadSaysSoAndChangesNothing)
{
    const test::ModelServer server;
    // The reply is 24 characters long, the number given in the expected message. A server's error
    // page must not be taken for a model just because it arrived.
    server.ServeBytes(U7ShotSplitModelStore::kModelFile, "<html>maintenance</html>");
    U7TrackClip* video = draft.Add(test::MakeThreeShotVideo("shots.mp4", 1));
    const std::string before = draft.Saved();
    ChooseAt(Middle(video), "智能镜头分离");
    EXPECT_EQ(Scene().PromptText(),
              "下载的模型文件无效，请稍后重试。（transnetv2.onnx：只有 24 字节，这个模型至少有 20971520 字节）");
    EXPECT_EQ(draft.Saved(), before);
    // The refused file is not kept as the model, so a later split would download again.
    EXPECT_FALSE(U7ShotSplitModelStore::ModelsReady());
}

TEST_F(Timeline, ACancelledShotModelDownloadHasStoppedWhenTheSplitGivesUpAndTheNextOneAsksAnew)
{
    const test::ModelServer server;
    server.ServeBytes(U7ShotSplitModelStore::kModelFile, "<html>maintenance</html>");
    server.Script(U7ShotSplitModelStore::kModelFile, {.hold = true});
    U7TrackClip* video = draft.Add(test::MakeThreeShotVideo("shots.mp4", 1));
    const std::string before = draft.Saved();
    // Cancelled once the download has reached the server, which a busy machine may take a while to do.
    test::WhenDialogOpens("ProgressDialog", [&](QWidget& box) {
        EXPECT_TRUE(test::WaitUntil([&] { return server.Requests(U7ShotSplitModelStore::kModelFile).size() == 1; }));
        // The box's push button cancels. The server still holds its reply at this moment, so the
        // download cannot have finished by itself.
        QTest::mouseClick(box.findChild<QPushButton*>(), Qt::LeftButton);
    });
    const test::Heartbeat beat;
    ChooseAt(Middle(video), "智能镜头分离");
    // Checked right after the command returns: giving up must wait until the download has really
    // ended, or the next one would meet it still running.
    EXPECT_FALSE(U7ShotSplitModelStore::Instance().IsDownloading());
    // A cancel is the user's own choice, so nothing is reported.
    EXPECT_TRUE(Scene().PromptText().isEmpty()) << Scene().PromptText().toStdString();
    EXPECT_LT(beat.LongestGap(), std::chrono::milliseconds(500));
    EXPECT_EQ(draft.Saved(), before);

    // The next split downloads again, and says what that download met rather than the cancel's words.
    server.Release(U7ShotSplitModelStore::kModelFile);
    ChooseAt(Middle(video), "智能镜头分离");
    // The second request shows that the split started a new download and did not take up the
    // cancelled one.
    EXPECT_EQ(server.Requests(U7ShotSplitModelStore::kModelFile).size(), 2);
    EXPECT_TRUE(Scene().PromptText().contains("transnetv2.onnx：只有 24 字节")) << Scene().PromptText().toStdString();
}

TEST_F(Timeline, ChangesSpeedAndReverses)
{
    // The reversed copy is made by the ffmpeg program.
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    auto* video = dynamic_cast<U7VideoClip*>(draft.Add(test::MakeVideo("video.mp4")));
    Click(Middle(video));
    // A video of 60 frames at double speed takes 30.
    ExpectOneStep("0-30", [&] {
        Push("changeSpeed");
        test::ChooseFromOpenMenu("2x");
    });
    ChooseAt(Middle(video), "倒放");
    ASSERT_TRUE(video->IsReversePlay());
    // The first frame of the reversed file carries number 59, the last one of the 60.
    EXPECT_EQ(test::NumberOf(test::DecodeFrames(video->GetReverseMediaPath()).front()), 59);
    ChooseAt(Middle(video), "倒放");
    EXPECT_FALSE(video->IsReversePlay());
    EXPECT_EQ(Scene().PromptText(), "倒放已取消");
}

/// A saved draft whose one video clip was then linked to a cloud medium, which the service gives only when the test
/// lets it go.
class CloudVideoTimeline : private WithCloudService, public Timeline {
protected:
    static constexpr char kPath[] = "/files/cloud.mp4";
    using WithCloudService::service;

    // Uses EXPECT throughout, because ASSERT returns from its function and cannot be used in a
    // constructor. The derived tests start with an empty undo list and a clip whose medium is not
    // there yet.
    CloudVideoTimeline()
    {
        const QString file = test::MakeVideo("video.mp4");
        video = dynamic_cast<U7VideoClip*>(draft.Add(file));
        EXPECT_TRUE(U7ProjectManager::Instance().SaveProject());
        // Held before the clip is linked, so that a request is kept waiting however soon the link
        // leads to one.
        service.Script(kPath, {.hold = true});
        const U7Material cloud(ResourceType::Video, service.ServeFile(kPath, file), "cloud", ResourceSubType::Network);
        EXPECT_TRUE(draft->RelinkClipFile(video, cloud));
        U7CommandManager::Instance()->ClearAllCommands();
    }

    /// Returns once the download has asked for the medium.
    void Reverse()
    {
        ChooseAt(Middle(video), "倒放");
        ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(kPath).isEmpty(); }));
    }
    /// Lets the medium come, and returns once its copy is there and whatever waited for it has had its turn.
    void LetTheMediumCome()
    {
        service.Release(kPath);
        // The copy's being there says only that the download is over. The half second after it
        // lets whoever waited for the file act on it, or shows that nobody does.
        ASSERT_TRUE(test::WaitUntil([&] { return QFileInfo::exists(CachedCopy()); }));
        test::RunEventsFor(std::chrono::milliseconds(500));
    }
    // Looks the copy up by its address at each call, so it can be asked both before and after the
    // file has come.
    QString CachedCopy() const { return CloudMediaManager::GetInstance().GetLocalFile(service.Url(kPath)); }
    /// Whether the clip menu opens for a press there; one that opens is closed again.
    bool MenuOpensAt(const QPoint& point)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, Port()->mapToGlobal(point));
        QApplication::sendEvent(Port(), &event);
        QWidget* const menu = QApplication::activePopupWidget();
        if (menu)
            menu->close();
        // The pointer is only tested, not followed, so it does not matter what closing did to the
        // menu.
        return menu;
    }

    // Points to a clip of the draft and is good only while that draft is open. After opening it
    // again the clip must be looked up anew.
    U7VideoClip* video;
    ShownProgressBoxes boxes;
};

// As while any edit waits for what it needs: the window paints, but the user starts no other edit, neither of this
// clip nor of another, until the reversal has been made.
TEST_F(CloudVideoTimeline, WhileTheMediumComesNoOtherEditStartsAndTheReversalIsMadeOnce)
{
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    auto* other = dynamic_cast<U7VideoClip*>(draft.Add(test::MakeVideo("other.mp4")));
    ASSERT_TRUE(other);
    U7CommandManager::Instance()->ClearAllCommands();
    const test::Heartbeat beat;
    Reverse();
    test::RunEventsFor(std::chrono::milliseconds(100));
    // A press on the clip that waits and one on an unrelated clip are both refused, and neither
    // refusal ends the hold.
    for (const U7VideoClip* pressed : {video, other}) {
        EXPECT_FALSE(MenuOpensAt(Middle(pressed)));
        EXPECT_TRUE(UserInputHold::Active());
    }
    EXPECT_LT(beat.LongestGap(), std::chrono::milliseconds(300));
    EXPECT_FALSE(video->IsReversePlay());
    LetTheMediumCome();
    EXPECT_FALSE(UserInputHold::Active());
    EXPECT_TRUE(video->IsReversePlay());
    EXPECT_FALSE(other->IsReversePlay());
    EXPECT_EQ(boxes.count, 1) << "the reversed copy was made more than once";
    EXPECT_EQ(Scene().PromptText(), "倒放已完成");
    EXPECT_TRUE(draft.prompts.texts.isEmpty()) << draft.prompts.texts.join('\n').toStdString();
    draft.Undo();
    EXPECT_FALSE(video->IsReversePlay());
    // One undo takes back the reversal and leaves nothing, so the wait itself added no step.
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
}

/// Records whether the user's input was held when each box showed: a box that shows under the hold takes no answer.
class HoldAtBoxes : public test::ScriptedPrompts {
public:
    QList<bool> held;

protected:
    int ShowMessage(QWidget* parent, const Message& message) override
    {
        // Recorded before the message is handed on to the scripted answer, so it is the state at
        // the moment the box appears.
        held.append(UserInputHold::Active());
        return ScriptedPrompts::ShowMessage(parent, message);
    }
};

// However the wait ends, the user's input comes back, before any box that tells of it.
TEST_F(CloudVideoTimeline, TheInputComesBackWhenTheMediumIsNoVideoOrTheClipHasGone)
{
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    HoldAtBoxes prompts;
    Reverse();
    // What comes is no video: its reversal cannot be made.
    service.Serve(kPath, "not a video");
    LetTheMediumCome();
    EXPECT_FALSE(UserInputHold::Active());
    EXPECT_FALSE(video->IsReversePlay());
    // Exactly one box came, and by then the input was free again, so the user could answer it.
    EXPECT_EQ(prompts.held, QList<bool>{false});
    const int shown = boxes.count;

    // With the copy gone, the second reversal has to wait for the medium again, which gives the
    // test time to remove the clip.
    ASSERT_TRUE(QFile::remove(CachedCopy()));
    service.Script(kPath, {.hold = true});
    Reverse();
    draft->RemoveClip({video}, {});
    LetTheMediumCome();
    EXPECT_FALSE(UserInputHold::Active());
    // For a clip that has gone there is neither a progress box nor a message; the wait just ends.
    EXPECT_EQ(boxes.count, shown);
    EXPECT_EQ(prompts.held.size(), 1);
}

TEST_F(CloudVideoTimeline, AClipWhoseDraftClosedWhileItsMediumCameIsNotReversedWhenTheDraftIsOpenedAgain)
{
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    const QString id = video->GetIDString();
    Reverse();
    auto& drafts = U7ProjectManager::Instance();
    ASSERT_EQ(drafts.OpenProject(drafts.GetProjectPath(), {}), U7Scene::LoadError::None);
    // Closing the draft ends the wait at once, before the medium has come.
    EXPECT_FALSE(UserInputHold::Active());
    LetTheMediumCome();
    auto* reopened = dynamic_cast<U7VideoClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(reopened);
    // The clip has the same id as the one that waited, so a late answer that went by the id would
    // find it and reverse it.
    ASSERT_EQ(reopened->GetIDString(), id);
    EXPECT_FALSE(reopened->IsReversePlay());
    EXPECT_EQ(boxes.count, 0);
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());

    // Nothing of the closed draft's wait is left to hold the clip's next reversal back.
    ChooseAt(Middle(reopened), "倒放");
    EXPECT_TRUE(reopened->IsReversePlay());
    EXPECT_EQ(boxes.count, 1);
}

TEST_F(Timeline, SaysWhyItRefusesWhatWouldRunTheDraftPastTheLongestOne)
{
    // Two stills, each shown for that many seconds.
    const auto stills = [](const QString& name, int seconds) {
        // Two frames at one frame per so many seconds: 2 * 19800 s are 11 hours and 2 * 181800 s
        // are 101, without encoding more than two pictures.
        return test::MakeVideo(
            name, {.frames = 2, .rate = QString("1/%1").arg(seconds), .options = {"-video_track_timescale", "1"}});
    };
    U7TrackClip* elevenHours = draft.Add(stills("11h.mp4", 19800));
    ASSERT_TRUE(elevenHours);
    Click(At(10, 0));
    ASSERT_EQ(draft->GetSelectTrackClip(), elevenHours);
    const QString told = "草稿最长 100 小时，此操作会超出，未执行";
    // At a tenth of the speed 11 hours become 110, beyond the limit of 100.
    ExpectNoEdit([&] {
        Push("changeSpeed");
        test::ChooseFromOpenMenu("0.1x");
    });
    EXPECT_EQ(Scene().PromptText(), told);
    // Only the media panel takes the file.
    Scene().onPrompt({});
    const std::string before = draft.Layout();
    // The drop is accepted, since the length is known only after the look at the file. The refusal
    // then shows in the unchanged layout and in the prompt.
    EXPECT_TRUE(DropFile(stills("101h.mp4", 181800), At(10, 0)));
    EXPECT_EQ(draft.Layout(), before);
    EXPECT_EQ(Scene().PromptText(), told);
}

TEST_F(Timeline, ASpeedFromTheMenuThatRunsIntoTheNextClipMovesItToATrackOfItsOwnAtOnce)
{
    U7TrackClip* first = draft.Add(test::MakeVideo("video.mp4"));
    draft.Add(test::MakeVideo("video.mp4"), first->GetEndPos(), 0);
    Click(Middle(first));
    // At a quarter of the speed 60 frames become 240 and would cover the clip at 60-120. The
    // slowed clip goes up to a new track, and both changes are one undo step.
    ExpectOneStep("60-120 | 0-240", [&] {
        Push("changeSpeed");
        test::ChooseFromOpenMenu("0.25x");
    });
}

TEST_F(Timeline, ReplacesATemplatesSlotFromItsStrip)
{
    const QString file = test::ScratchPath("template.tpl");
    draft.Add(test::MakeVideo("video.mp4"));
    U7TemplateScene saving(file);
    // Saving goes step by step until it reports that it is finished. The assertion leaves the test
    // on a failure, so the loop cannot go on without end.
    for (int step = 0; step != U7TemplateScene::kFinished; step = saving.StepSaveTemplate(false))
        ASSERT_NE(step, U7TemplateScene::kFailed);
    draft.Undo();
    ASSERT_TRUE(draft.Run(new U7ImportTemplateCommand(draft.Cutter(), file)));
    const auto* clip = dynamic_cast<U7TemplateClip*>(draft->GetClip(0, 0));

    // The strip with the template's slots is looked for only after the clip has been selected.
    Click(RectOf(clip).center());
    const QGraphicsItem* strip = Scene().FindTimeLineItem(clip)->childItems().front();
    ASSERT_TRUE(strip->isVisible());
    // The top left quarter of the slot's picture, below the bars across its top.
    const auto cell = [&] {
        Port()->repaint();
        // The point is given in the strip's own coordinates and mapped through the scene, so it
        // does not depend on where the clip lies.
        const QPoint at = panel.GetView()->mapFromScene(strip->mapToScene(27, 28));
        return Port()->grab(QRect(at, QSize(1, 1))).toImage().pixelColor(0, 0);
    };
    const auto near = [](const QColor& seen, QRgb expected) {
        // Adds up the differences of the three channels and allows less than 60, as scaling and
        // encoding shift colours a little.
        return std::abs(seen.red() - qRed(expected)) + std::abs(seen.green() - qGreen(expected)) +
                   std::abs(seen.blue() - qBlue(expected)) <
               60;
    };
    ASSERT_TRUE(near(cell(), test::kTopLeft)) << cell().name().toStdString();
    constexpr QRgb kMagenta = qRgb(230, 20, 230);
    // The answer to the file dialog has to be ready before the click below, which asks for a file.
    draft.prompts.files = {{test::MakeFlatPng("magenta.png", {160, 90}, kMagenta)}};
    Click(panel.GetView()->mapFromScene(strip->mapToScene(55, 41)));
    ASSERT_TRUE(test::WaitUntil([&] { return clip->HasReplaced(0, 0); }));
    EXPECT_TRUE(near(cell(), kMagenta)) << cell().name().toStdString();

    // Undone, the cell shows the slot's own picture again, as the monitor does.
    draft.Undo();
    EXPECT_FALSE(clip->HasReplaced(0, 0));
    EXPECT_TRUE(near(cell(), test::kTopLeft)) << cell().name().toStdString();
    draft.Redo();
    EXPECT_TRUE(near(cell(), kMagenta)) << cell().name().toStdString();
}

TEST_F(Timeline, DrawsFilmStripAndWaveformAndEmptiesWithTheDraft)
{
    const U7TrackClip* video = draft.Add(test::MakeVideo("video.mp4", {.sound = "sine=440"}));
    const auto shows = [&](const QRect& area, const QColor& color) {
        const QImage shot = Port()->grab(area).toImage();
        // One counter walks the picture row by row: the remainder is the column and the quotient
        // the row. The first pixel close enough ends the search.
        for (int pixel = 0; pixel < shot.width() * shot.height(); ++pixel) {
            const QColor seen = shot.pixelColor(pixel % shot.width(), pixel / shot.width());
            if (std::abs(seen.red() - color.red()) + std::abs(seen.green() - color.green()) +
                    std::abs(seen.blue() - color.blue()) <
                70)
                return true;
        }
        return false;
    };
    // Kept as a plain rectangle, because after the project is closed the clip and its item are
    // gone and RectOf could not be asked.
    const QRect strip = RectOf(video).adjusted(20, 20, -20, -12);
    EXPECT_TRUE(test::WaitUntil([&] { return shows(strip, test::kTopRight); }));
    EXPECT_TRUE(test::WaitUntil([&] { return shows(RectOf(video).adjusted(20, 62, -20, 0), Qt::white); }));
    U7ProjectManager::Instance().CloseProject();
    // Not awaited, unlike the checks above: the closed draft must be off the screen by the very
    // next paint.
    EXPECT_FALSE(shows(strip, test::kTopRight));
}

} // namespace

// A cloud video from the library whose file comes after the cache has stopped waiting for it is drawn at the file's
// length once the file has come.
TEST_F(Timeline, ACloudVideoAddedBeforeItsFileCameIsDrawnAtTheFilesLength)
{
    const test::LateLibraryFile late(ResourceType::Video, test::MakeVideo("film.mp4", {.frames = 180}), "film");
    Zoom();
    std::optional<bool> added;
    draft->FetchAndAddClip(late.material, [&](bool result) { added = result; });
    // The answer comes while the file is still held back, so the clip is added without its real
    // length being known.
    ASSERT_TRUE(test::WaitUntil([&] { return added.has_value(); }));
    ASSERT_TRUE(*added);
    const auto* video = dynamic_cast<const U7VideoClip*>(draft->GetClip(0, 0));
    ASSERT_TRUE(video && video->AwaitsMedia());

    late.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !video->IsMaterialLost(); }));
    // The difference of two positions takes out the 110 pixels before time zero. 180 frames are 6
    // seconds, or 300 pixels at this zoom.
    const auto width = [&](int frames) {
        return qRound(Scene().Scale().XOf(Frame(frames)) - Scene().Scale().XOf(Frame(0)));
    };
    // One pixel of slack, because the clip's left and right ends are rounded separately from the
    // expected width.
    EXPECT_TRUE(test::WaitUntil([&] { return std::abs(RectOf(video).width() - width(180)) <= 1; }))
        << RectOf(video).width() << " pixels for " << width(180);
}
