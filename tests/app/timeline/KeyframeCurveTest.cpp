/*
 * Drives the timeline's keyframe curve panel with synthetic mouse, wheel and key events, then
 * checks the clip's keys, the selection, the play head and the undo stack. A shared fixture holds
 * one keyed picture clip; points are worked out in the panel's own coordinates and mapped to the
 * viewport, or found by colour in a grab of it. Edits run as lambdas inside ExpectOneStep, which
 * undoes them, so checks of the edited state stand within the lambda and the next step starts from
 * the old keys. The layout numbers and colours must match what the panel draws. The last tests use
 * a whole editor window and an English timeline instead.
 */
#include "clipmodel/U7AnimPropertyInterface.h"
#include "editing/KeyPlace.h"
#include "editing/U7CommandManager.h"
#include "session/U7ProjectManager.h"
#include "support/AppEditor.h"
#include "support/AppSession.h"
#include "support/Media.h"
#include "support/OpenMenu.h"
#include "support/Wait.h"
#include "timeline/TimelineScene.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelineWidget.h"
#include "timeline/curves/KeyframeCurveOps.h"
#include "timeline/curves/TimelineKeyframeCurveItem.h"
#include "timeline/items/TimelineItem.h"

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using test::Frame;

namespace {

/// 20 ms to the pixel: five pixels are three frames.
constexpr int kHandyLevel = 29;
constexpr int kScaleX = U7TrackClip::kScaleXId;
constexpr int kRotation = U7TrackClip::kRotationId;
/// Item y of the middle of the first row, and of the top of the graph with one row.
constexpr int kFirstRowY = 32;
// With one row: 22 pixels of title and one row of 20. Each further row shown pushes the toolbar
// and the graph down by 20, so this and kGraphTop hold only for a clip with a single row.
constexpr int kToolbarTop = 42;
// The toolbar's 42 plus its height of 24.
constexpr int kGraphTop = 66;

// The colours are compared exactly, so pixels blended at a shape's edge do not count, and a change
// of the panel's palette has to be repeated here.
const QColor kSelectedKey(0, 220, 255);
const QColor kHandle(255, 196, 0);
const QColor kButton(58, 58, 58);
const QColor kCheckedButton(0, 150, 190);

/// A picture of 100 frames whose scale X has keys 1.0 at frame 10 and 3.0 at frame 60.
class KeyframeCurve : public testing::Test {
protected:
    // The panel must be on screen before anything is mapped or grabbed. The clip starts at frame
    // 0, so a key's offset in the clip is also its frame on the timeline.
    KeyframeCurve()
    {
        panel.resize(1200, 560);
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        clip = draft.Add(test::MakePicture("picture.png"));
        draft->SetClipDuration(clip, Frame(0), Frame(100), false, true);
        SetKey(kScaleX, 10, 1.0);
        SetKey(kScaleX, 60, 3.0);
        Zoom(kHandyLevel);
    }

    // Adds a key to a property of the fixture's clip, or of the owner if one is given, and sets
    // its channel 0. The undo stack is cleared so that the preparation cannot be taken for a step
    // of the gesture under test, and the scene is laid out again to show the key.
    void SetKey(int id, int offset, double value, U7TrackClip* owner = nullptr)
    {
        owner = owner ? owner : clip;
        U7AnimPropertyInterface* property = owner->GetAnimProperty(id);
        property->AddKey(offset, KeyPlace(*owner, Frame(offset)).clipTimeMs);
        property->SetKeyChannelValue(offset, 0, value);
        U7CommandManager::Instance()->ClearAllCommands();
        Scene().Layout();
    }

    // The clip's scale X property, not to be confused with Scene().Scale(), which turns times into
    // widths.
    U7AnimPropertyInterface& Scale() const { return *clip->GetAnimProperty(kScaleX); }
    TimelineScene& Scene() const { return *panel.GetScene(); }
    // Null while no panel is open. It is asked for afresh at each use, since the panel's item
    // comes and goes during a test.
    TimelineKeyframeCurveItem* Curve() const { return Scene().KeyframeCurve(); }
    QWidget* Port() const { return panel.GetView()->viewport(); }

    void Zoom(int level)
    {
        // The zoom takes effect first and the scroll bar goes back to 0 last, so that a scroll
        // made by zooming does not remain.
        panel.findChild<QSlider*>("horizontalSlider")->setValue(level);
        QApplication::processEvents();
        panel.GetView()->horizontalScrollBar()->setValue(0);
    }

    /// Opens the panel as Alt+K does, on the selected clip with the key at the play head.
    void Open(int playhead = 10)
    {
        // The panel opens for the selected clip, and a key under the play head becomes the
        // selected one. The call below is a toggle, so the panel must be closed before Open is
        // called.
        draft->SetTimelineSelection({clip}, {}, false);
        draft->Preview(Frame(playhead));
        panel.toggleKeyframeCurve();
        ASSERT_TRUE(Curve());
    }

    /// A point of the panel, in the viewport.
    QPoint Map(const QPointF& point) const { return panel.GetView()->mapFromScene(Curve()->mapToScene(point)); }
    // The x of a frame within the panel, whose left edge is the clip's. At kHandyLevel frame 60 is
    // 2000 ms, so 100 pixels.
    double XOf(int frame) const { return Scene().Scale().WidthOf(Frame(frame)); }
    // Rows are 20 pixels apart: row 0 has its middle at y 32, row 1 at 52.
    QPoint RowKey(int frame, int row = 0) const { return Map({XOf(frame), kFirstRowY + 20.0 * row}); }

    /// The middle of the pixels of that colour in the graph, as the screen shows it.
    std::optional<QPoint> FindInGraph(const QColor& color) const
    {
        // The graph is 120 pixels high. Averaging gives the centre of one shape only: two shapes
        // of the same colour would yield a point between them, so callers need exactly one
        // selected key or one handle in view.
        const QRect graph(Map({0, kGraphTop}), Map({Curve()->boundingRect().width(), kGraphTop + 120.0}));
        const QImage shot = Port()->grab(graph).toImage();
        QPoint sum;
        int count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (shot.pixelColor(x, y) == color) {
                    sum += QPoint(x, y);
                    ++count;
                }
            }
        }
        // The mean is relative to the grabbed rectangle, hence the shift back to viewport
        // coordinates.
        return count > 0 ? std::optional(graph.topLeft() + sum / count) : std::nullopt;
    }

    /// The toolbar's buttons from left to right, as the screen shows them.
    std::vector<QPoint> Buttons() const
    {
        // A line one pixel high, 4 pixels below the toolbar's top, is enough to tell the buttons
        // apart as runs of their two background colours. It has to cross them where nothing else
        // is painted, or one button would be counted as several.
        const int y = Map({0, kToolbarTop + 4.0}).y();
        const QImage shot = Port()->grab(QRect(0, y, Port()->width(), 1)).toImage();
        std::vector<QPoint> centres;
        int start = -1;
        // Runs one step past the last pixel, where the invalid colour ends a button that reaches
        // the right edge.
        for (int x = 0; x <= shot.width(); ++x) {
            const QColor seen = x < shot.width() ? shot.pixelColor(x, 0) : QColor();
            const bool onButton = seen == kButton || seen == kCheckedButton;
            if (onButton && start < 0)
                start = x;
            if (!onButton && start >= 0) {
                // A run over x 100 to 119 ends at x 120 and gives the centre 109. The 7 pixels
                // added to y bring the click down to 11 below the toolbar's top.
                centres.emplace_back((start + x - 1) / 2, y + 7);
                start = -1;
            }
        }
        return centres;
    }

    /// A plain press, then moves with those keys held.
    void Drag(const QPoint& from, const QPoint& by, Qt::KeyboardModifiers keys = {})
    {
        // The modifiers are left out of the press, so they act on the drag and not on what the
        // press selects.
        QTest::mousePress(Port(), Qt::LeftButton, {}, from);
        // Two moves: halfway, then exactly at the end. A level drag strays one pixel down on the
        // way, so {40, 0} goes through (20, 1) to (40, 0), while {0, -20} goes through (0, -10).
        for (const QPoint& point : {from + by / 2 + QPoint(0, by.y() ? 0 : 1), from + by}) {
            // Built by hand because QTest::mouseMove takes neither a held button nor modifiers.
            QMouseEvent move(QEvent::MouseMove, point, Port()->mapToGlobal(point), Qt::NoButton, Qt::LeftButton, keys);
            QApplication::sendEvent(Port(), &move);
        }
        QTest::mouseRelease(Port(), Qt::LeftButton, keys, from + by);
    }

    // QTest's press and release do not bring about a context menu event, so it is sent separately.
    // The menu is still open when this returns, and the caller then chooses from it.
    void RightClick(const QPoint& point)
    {
        QTest::mousePress(Port(), Qt::RightButton, {}, point);
        QTest::mouseRelease(Port(), Qt::RightButton, {}, point);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, Port()->mapToGlobal(point));
        QApplication::sendEvent(Port(), &event);
    }

    /// Checks that the gesture is one undo step, which undo takes back whole.
    void ExpectOneStep(const std::function<void()>& gesture)
    {
        // The whole saved draft is compared, so a side effect on another clip or property would
        // show as well. One undo must both restore it and empty the stack; a gesture recorded as
        // two commands fails at the second CanUndo.
        const std::string before = draft.Saved();
        U7CommandManager::Instance()->ClearAllCommands();
        gesture();
        EXPECT_NE(draft.Saved(), before);
        EXPECT_TRUE(U7CommandManager::Instance()->CanUndo());
        draft.Undo();
        EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
        EXPECT_EQ(draft.Saved(), before);
    }

    void ExpectNoEdit(const std::function<void()>& gesture)
    {
        // Both checks are needed: a command that changes nothing leaves the saved draft equal but
        // would still give the user an empty undo step. Moving the play head or the selection is
        // not an edit here.
        const std::string before = draft.Saved();
        U7CommandManager::Instance()->ClearAllCommands();
        gesture();
        EXPECT_EQ(draft.Saved(), before);
        EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
    }

    // Declared before the panel, so the draft exists when the panel is built and outlives it when
    // the fixture is destroyed.
    test::AppDraft draft;
    TimelineWidget panel;
    U7TrackClip* clip = nullptr;
};

TEST_F(KeyframeCurve, OpensAboveItsClipFromTheClipMenuAndClosesAgain)
{
    // Where the clip lies with no panel above it, to be compared again after the panel has been
    // hidden.
    const QPointF alone = Scene().FindTimeLineItem(clip)->scenePos();
    // 50 pixels are frame 30, well between the keys at about 17 and 100 pixels, so the click meets
    // the clip's body and brings up the clip's menu, not that of a key.
    const QPoint body = panel.GetView()->mapFromScene(alone + QPointF(50, 40));
    RightClick(body);
    test::ChooseFromOpenMenu("显示关键帧曲线");
    ASSERT_TRUE(Curve());
    EXPECT_EQ(Curve()->ClipId(), clip->GetIDString());

    // The panel takes room in the clip's row, at the clip's own x.
    const TimelineItem& item = *Scene().FindTimeLineItem(clip);
    EXPECT_EQ(Curve()->x(), item.x());
    // A gap of 4 pixels stays between the panel's bottom and the clip.
    EXPECT_EQ(item.y() - Curve()->y(), Curve()->PanelHeight() + 4);
    // The panel's least width: the clip's 100 frames take only about 167 pixels at this zoom.
    EXPECT_EQ(Curve()->boundingRect().width(), 480);
    EXPECT_TRUE(Scene().IsKeyframeCurveShownFor(clip->GetIDString()));

    RightClick(RowKey(10));
    test::ChooseFromOpenMenu("隐藏关键帧曲线");
    EXPECT_FALSE(Curve());
    EXPECT_EQ(Scene().FindTimeLineItem(clip)->scenePos(), alone);

    // The close button, at the top right of the panel.
    Open();
    // The title row is 22 high, so y 11 is its middle.
    QTest::mouseClick(Port(), Qt::LeftButton, {}, Map({Curve()->boundingRect().width() - 14, 11}));
    EXPECT_TRUE(test::WaitUntil([&] { return !Curve(); }));
}

TEST_F(KeyframeCurve, ItsTitleRowStaysBelowTheRulerWhileTheRowsScrollItUnder)
{
    const QString picture = test::MakePicture("other.png");
    for (int track = 0; track < 8; ++track)
        draft.Add(picture);
    // The panel of the top track, which scrolling down moves toward the ruler.
    clip = draft.Add(picture);
    // From here the fixture's helpers work on this new clip. It needs a key of its own, as a clip
    // without keys gets no panel.
    draft->SetClipDuration(clip, Frame(0), Frame(100), false, true);
    SetKey(kScaleX, 10, 1.0);
    QScrollBar* rows = panel.GetView()->verticalScrollBar();
    rows->setValue(0);
    Open();
    // The ruler covers the top 30 pixels of the track area.
    constexpr int kRulerBottom = 30;
    const int width = static_cast<int>(Curve()->boundingRect().width());
    // The panel has to begin clear of the ruler, so that the scroll values worked out below are
    // positive.
    ASSERT_GE(Map({0, 0}).y(), kRulerBottom);

    // With 15 pixels under the ruler, part of the title row's 22 would still show if it scrolled
    // along; with 60 it would be gone entirely, and the one row too.
    for (const int under : {15, 60}) {
        SCOPED_TRACE(under);
        rows->setValue(0);
        // Scrolls the panel's top to that many pixels above the ruler's lower edge. A top at y 100
        // with 15 under gives 100 - 30 + 15 = 85, which leaves the top at 15.
        rows->setValue(Map({0, 0}).y() - kRulerBottom + under);
        // A scroll bar clamps its value, so this proves that there were enough rows to scroll that
        // far.
        ASSERT_EQ(Map({0, 0}).y(), kRulerBottom - under);
        test::RunEventsFor(std::chrono::milliseconds(50));
        // The close button of the title row, right under the ruler, closes the panel.
        const QPoint close(Map({width - 14.0, 0}).x(), kRulerBottom + 11);
        // With 15 under, this point is 26 pixels below the panel's top, outside a title row that
        // had not moved, so only one held under the ruler can take the click.
        QTest::mouseClick(Port(), Qt::LeftButton, {}, close);
        EXPECT_TRUE(test::WaitUntil([&] { return !Curve(); }));
        // If the click failed, the panel is closed here, or the toggle in Open would close it
        // instead of opening it for the next round.
        if (Curve())
            panel.toggleKeyframeCurve();
        rows->setValue(0);
        Open();
    }
}

TEST_F(KeyframeCurve, AClipWithoutKeysOffersNoPanel)
{
    // This clip never gets a key, so selecting it and toggling must do nothing. With no clip
    // selected at all, the user is prompted to select one.
    U7TrackClip* plain = draft.Add(test::MakePicture("plain.png"));
    Scene().Layout();
    draft->SetTimelineSelection({plain}, {}, false);
    panel.toggleKeyframeCurve();
    EXPECT_FALSE(Curve());
    draft->SetTimelineSelection({}, {}, false);
    panel.toggleKeyframeCurve();
    EXPECT_EQ(Scene().PromptText(), "请先选中一个片段");
}

// A zoom level of the slider, a sideways drag in pixels, and the frame on which the key from frame
// 10 must end.
struct RowDrag {
    int level;
    int pixels;
    int frame;
};

class KeyframeCurveAtZoom : public KeyframeCurve, public testing::WithParamInterface<RowDrag> {};

TEST_P(KeyframeCurveAtZoom, ARowKeyMovesWholeFramesInOneStepAndStopsBeforeItsNeighbour)
{
    // The fixture's constructor has already zoomed to kHandyLevel; this replaces it before any
    // point is worked out.
    Zoom(GetParam().level);
    Open();
    // A press without travel selects and seeks, and records nothing.
    draft->Preview(Frame(0));
    // The play head was put at 0 first, so its arrival at frame 60 can only come from this click.
    ExpectNoEdit([&] { QTest::mouseClick(Port(), Qt::LeftButton, {}, RowKey(60)); });
    EXPECT_EQ(draft->GetCurTime(), Frame(60));
    EXPECT_EQ(Curve()->SelectedOffsets(), std::vector{60});

    ExpectOneStep([&] {
        // Upward travel does not change the value of a key dragged in its row, whatever the keys held.
        Drag(RowKey(10), {GetParam().pixels, -30}, Qt::ShiftModifier);
        // Checked within the gesture, because ExpectOneStep undoes the move as soon as the lambda
        // returns.
        EXPECT_EQ(Scale().GetKeyTimes(), (std::vector{GetParam().frame, 60}));
        EXPECT_EQ(Scale().GetKeyChannelValue(GetParam().frame, 0), 1.0);
        EXPECT_EQ(Curve()->SelectedOffsets(), std::vector{GetParam().frame});
    });
}

// At kHandyLevel 40 pixels are 800 ms or 24 frames, so the key goes from 10 to 34; 300 pixels
// would be 180 frames, but it stops at 59, one before its neighbour. At level 0 the same 40 pixels
// are 2 frames, and the long drag to the left stops at the clip's start. At level 50 just 6 pixels
// are 20 frames.
INSTANTIATE_TEST_SUITE_P(Levels, KeyframeCurveAtZoom,
                         testing::Values(RowDrag{0, 40, 12}, RowDrag{0, -500, 0}, RowDrag{kHandyLevel, 40, 34},
                                         RowDrag{kHandyLevel, 300, 59}, RowDrag{50, 6, 30}, RowDrag{50, 60, 59}));

TEST_F(KeyframeCurve, AGraphKeyTakesItsValueFromThePointerAndShiftHoldsItsTime)
{
    Open();
    // Opening with the play head at frame 10 has selected that key alone, so the colour marks a
    // single point.
    const std::optional<QPoint> key = FindInGraph(kSelectedKey);
    ASSERT_TRUE(key);
    ExpectOneStep([&] {
        // The range is 0.8 to 3.2 over 100 pixels, so 20 pixels up are 0.48.
        Drag(*key, {2, -20}, Qt::ShiftModifier);
        // The 2 pixels sideways are 40 ms, more than a frame, so without Shift the key would have
        // left frame 10.
        EXPECT_EQ(Scale().GetKeyTimes(), (std::vector{10, 60}));
        // The key started at 1.0, and 1.0 + 0.48 = 1.48.
        EXPECT_NEAR(Scale().GetKeyChannelValue(10, 0), 1.48, 1e-6);
    });
    ExpectOneStep([&] {
        // Undo has put the key back, so the point found earlier still meets it. 25 pixels are 500
        // ms or 15 frames: from 10 to 25.
        Drag(*key, {25, 0});
        EXPECT_EQ(Scale().GetKeyTimes(), (std::vector{25, 60}));
    });
}

TEST_F(KeyframeCurve, AHandleDragTurnsTheTangentAndAltBreaksIt)
{
    Open();
    const std::optional<QPoint> handle = FindInGraph(kHandle);
    ASSERT_TRUE(handle);
    // Taken before the drag, to tell that the slope grew and is not merely positive.
    const AnimChannelTangent before = Scale().GetKeyTangent(10, 0);
    ExpectOneStep([&] {
        Drag(*handle, {0, -30});
        const AnimChannelTangent after = Scale().GetKeyTangent(10, 0);
        EXPECT_GT(after.outSlope, before.outSlope);
        // While the key is not broken its two sides share one slope, so turning the out side turns
        // the in side with it.
        EXPECT_EQ(after.inSlope, after.outSlope);
        EXPECT_FALSE(Scale().GetKeyMeta(10).broken);
    });
    ExpectOneStep([&] {
        // The same drag with Alt moves one side only: the key becomes broken and the slopes part.
        Drag(*handle, {0, -30}, Qt::AltModifier);
        EXPECT_TRUE(Scale().GetKeyMeta(10).broken);
        EXPECT_NE(Scale().GetKeyTangent(10, 0).inSlope, Scale().GetKeyTangent(10, 0).outSlope);
    });
}

TEST_F(KeyframeCurve, ADoubleClickInsertsAKeyThatKeepsTheCurve)
{
    Open();
    // Read before the insertion: the new key must take the value the curve already has at frame
    // 35, whatever the height of the double click.
    const double value = Scale().EvaluateChannel(35, 0);
    ExpectOneStep([&] {
        QTest::mouseDClick(Port(), Qt::LeftButton, {}, Map({XOf(35), kGraphTop + 100.0}));
        EXPECT_EQ(Scale().GetKeyTimes(), (std::vector{10, 35, 60}));
        EXPECT_NEAR(Scale().GetKeyChannelValue(35, 0), value, 1e-6);
        EXPECT_EQ(Curve()->SelectedOffsets(), std::vector{35});
    });
    // Beyond the clip's end the panel is still 480 wide, but nothing is inserted there.
    ExpectNoEdit([&] { QTest::mouseDClick(Port(), Qt::LeftButton, {}, Map({XOf(100) + 40, kGraphTop + 100.0})); });
}

TEST_F(KeyframeCurve, ADoubleClickOnAKeyTypesItsValue)
{
    Open();
    // Arms the answer to the next value dialog. It must be called before the double click, which
    // does not return until the dialog has closed. The inner lambda copies the value and the
    // choice, since they are gone by the time it runs.
    const auto answer = [](double value, bool ok) {
        test::WhenDialogOpens("QInputDialog", [=](QWidget& dialog) {
            auto& input = static_cast<QInputDialog&>(dialog);
            EXPECT_EQ(input.windowTitle(), "关键帧数值");
            // Holds on each of the three openings: the first change has been undone, the second
            // was cancelled.
            EXPECT_EQ(input.doubleValue(), 3.0);
            EXPECT_EQ(input.doubleDecimals(), 2);
            input.setDoubleValue(value);
            ok ? input.accept() : input.reject();
        });
    };
    ExpectOneStep([&] {
        answer(2.5, true);
        QTest::mouseDClick(Port(), Qt::LeftButton, {}, RowKey(60));
        EXPECT_EQ(Scale().GetKeyChannelValue(60, 0), 2.5);
    });
    ExpectNoEdit([&] {
        answer(2.5, false);
        QTest::mouseDClick(Port(), Qt::LeftButton, {}, RowKey(60));
        // Typed unchanged: no step either.
        answer(3.0, true);
        QTest::mouseDClick(Port(), Qt::LeftButton, {}, RowKey(60));
    });
}

TEST_F(KeyframeCurve, TheDeleteKeyTakesThePanelsKeysOnlyWhileThePanelHasIt)
{
    Open();
    // The click selects key 60 and directs the delete command at the panel. The layout checked
    // below shows that the clip itself survives.
    QTest::mouseClick(Port(), Qt::LeftButton, {}, RowKey(60));
    ExpectOneStep([&] {
        panel.removeItem();
        EXPECT_EQ(Scale().GetKeyTimes(), std::vector{10});
        EXPECT_EQ(draft.Layout(), "0-100");
    });

    // A key is selected in the panel once more before the clip is clicked, so the test shows that
    // the later click decides what is deleted, not the mere presence of a selected key.
    QTest::mouseClick(Port(), Qt::LeftButton, {}, RowKey(60));
    QTest::mouseClick(Port(), Qt::LeftButton, {},
                      panel.GetView()->mapFromScene(Scene().FindTimeLineItem(clip)->scenePos() + QPointF(50, 40)));
    panel.removeItem();
    // An empty layout: the clip itself went, and its panel has to follow.
    EXPECT_EQ(draft.Layout(), "");
    EXPECT_TRUE(test::WaitUntil([&] { return !Curve(); }));
}

TEST_F(KeyframeCurve, TheToolbarStepsThroughKeysTogglesThemAndSetsPresets)
{
    // The play head starts before the first key, so that the next button has both keys ahead of
    // it.
    Open(0);
    // The buttons are looked up on the screen at each press, so the index stays right if the
    // toolbar was drawn anew. The count is checked before indexing.
    const auto press = [&](std::size_t index, bool twice = false) {
        const std::vector<QPoint> buttons = Buttons();
        // Five presets, then previous, toggle and next key.
        ASSERT_EQ(buttons.size(), 8u);
        QTest::mouseClick(Port(), Qt::LeftButton, {}, buttons[index]);
        if (twice) {
            // As the window system tells a double click: its second press comes as the double click.
            QTest::mouseDClick(Port(), Qt::LeftButton, {}, buttons[index]);
            QTest::mouseRelease(Port(), Qt::LeftButton, {}, buttons[index]);
        }
    };
    // Indices from left to right; the presets take 0 to 4.
    enum { kEaseIn = 1, kPrevious = 5, kToggle = 6, kNext = 7 };
    ExpectNoEdit([&] {
        press(kNext);
        EXPECT_EQ(draft->GetCurTime(), Frame(10));
        draft->Preview(Frame(0));
        // Both clicks of a double click count.
        press(kNext, true);
        EXPECT_EQ(draft->GetCurTime(), Frame(60));
        press(kPrevious);
        EXPECT_EQ(draft->GetCurTime(), Frame(10));
        EXPECT_EQ(Curve()->SelectedOffsets(), std::vector{10});
    });
    ExpectOneStep([&] {
        // Applies to key 10, which the step back has just selected.
        press(kEaseIn);
        EXPECT_EQ(Scale().GetSegmentPreset(10), AnimEasePreset::EaseIn);
    });
    ExpectOneStep([&] {
        // The play head is on key 10, so the toggle removes that key; at frame 30 below, where
        // there is none, it adds one.
        press(kToggle);
        EXPECT_EQ(Scale().GetKeyTimes(), std::vector{60});
    });
    draft->Preview(Frame(30));
    ExpectOneStep([&] {
        press(kToggle);
        EXPECT_EQ(Scale().GetKeyTimes(), (std::vector{10, 30, 60}));
    });
}

TEST_F(KeyframeCurve, ShiftWheelZoomsTheValuesUnderThePointer)
{
    Open();
    const std::optional<QPoint> key = FindInGraph(kSelectedKey);
    ASSERT_TRUE(key);
    // One notch of the wheel, with the pointer exactly on the key: the zoom has to keep the value
    // under the pointer in place.
    QWheelEvent wheel(*key, Port()->mapToGlobal(*key), {}, {0, 120}, Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(Port(), &wheel);
    // A fit button has joined the toolbar, and the key under the pointer has stayed there.
    EXPECT_EQ(Buttons().size(), 9u);
    // One pixel of rounding is allowed.
    EXPECT_LE((*FindInGraph(kSelectedKey) - *key).manhattanLength(), 1);
    // 20 pixels are now 0.8 of what they were.
    Drag(*key, {0, -20}, Qt::ShiftModifier);
    // The 2.4 shown over 100 pixels shrink to 1.92, so 20 pixels are 0.384 and the key ends at
    // 1.384.
    EXPECT_NEAR(Scale().GetKeyChannelValue(10, 0), 1.0 + 0.48 * 0.8, 1e-6);
}

TEST_F(KeyframeCurve, SixOfSevenRowsShowAndTheWheelScrollsThem)
{
    // Together with the fixture's scale X and the property below these make seven rows, since
    // position takes two, one for X and one for Y.
    for (const int id : {U7TrackClip::kPositionId, kRotation, U7TrackClip::kScaleYId, 4})
        SetKey(id, 20, 0.5);
    // Only the last row's property has a key at 25.
    SetKey(6, 25, 0.5);
    // The key under the play head makes the last row the current one, although it would lie below
    // the six that fit.
    Open(25);
    // Title, six rows, toolbar, graph and bottom margin: 292. The seventh row adds no height.
    EXPECT_EQ(Curve()->PanelHeight(), 22 + 6 * 20 + 24 + 120 + 6);
    // Whether the row in that slot has the current row's background. At x 300 the row is past the
    // clip's end at about 167 pixels, so no key covers the sampled pixel.
    const auto current = [&](int slot) {
        const QPoint point = Map({300, kFirstRowY + 20.0 * slot});
        return Port()->grab(QRect(point, QSize(1, 1))).toImage().pixelColor(0, 0) == QColor(46, 62, 72);
    };
    // The row was scrolled into the last slot.
    EXPECT_TRUE(current(5));
    const QPoint rows = Map({300, kFirstRowY});
    // A notch up, without Shift, over the rows scrolls them and not the values.
    QWheelEvent wheel(rows, Port()->mapToGlobal(rows), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Port(), &wheel);
    // The current row has left the view at the bottom. Slot 4 is checked too, as the row would be
    // there had the list moved the other way.
    EXPECT_FALSE(current(5));
    EXPECT_FALSE(current(4));
}

TEST_F(KeyframeCurve, TheKeyMenuSetsPresetsOnTheSelectedKeys)
{
    Open();
    ExpectOneStep([&] {
        RightClick(RowKey(10));
        test::ChooseFromOpenMenu("缓出");
        EXPECT_EQ(KeyframeCurveOps::CurrentPreset({clip->GetIDString(), {{kScaleX, 10}}}), AnimEasePreset::EaseOut);
    });
    ExpectOneStep([&] {
        // Key 10 was the selected one, yet only 60 is deleted: a right click on an unselected key
        // makes it the menu's target.
        RightClick(RowKey(60));
        test::ChooseFromOpenMenu("删除关键帧");
        EXPECT_EQ(Scale().GetKeyTimes(), std::vector{10});
    });
}

TEST_F(KeyframeCurve, TheKeysShownInTheKeyMenuWorkWhileItIsOpen)
{
    // Alt+K on the clip's key icon opens the panel on that key.
    draft->SetTimelineSelection({clip}, {}, false);
    Scene().Layout();
    const TimelineItem& item = *Scene().FindTimeLineItem(clip);
    // The right click lands on the key drawn on the clip itself, at half the item's height; no
    // panel is open yet.
    RightClick(panel.GetView()->mapFromScene(item.mapToScene(XOf(60), item.boundingRect().center().y())));
    ASSERT_TRUE(QApplication::activePopupWidget());
    // Sent to the popup, which has the keyboard while it is open. The shortcut must close the menu
    // as well as do its work.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_K, Qt::AltModifier);
    EXPECT_FALSE(QApplication::activePopupWidget());
    ASSERT_TRUE(Curve());
    EXPECT_EQ(Curve()->SelectedOffsets(), std::vector{60});

    ExpectOneStep([&] {
        RightClick(RowKey(60));
        ASSERT_TRUE(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Delete);
        EXPECT_FALSE(QApplication::activePopupWidget());
        EXPECT_EQ(Scale().GetKeyTimes(), std::vector{10});
    });
}

TEST_F(KeyframeCurve, FollowsTheSelectionAndGoesWithItsClip)
{
    U7TrackClip* other = draft.Add(test::MakePicture("other.png"), Frame(0));
    // Without a key the other clip could not take over the panel.
    SetKey(kRotation, 5, 45, other);
    Open();
    QTest::mouseClick(Port(), Qt::LeftButton, {},
                      panel.GetView()->mapFromScene(Scene().FindTimeLineItem(other)->scenePos() + QPointF(30, 40)));
    EXPECT_TRUE(test::WaitUntil([&] { return Curve()->ClipId() == other->GetIDString(); }));

    draft->RemoveClip({other}, {});
    EXPECT_FALSE(Curve());
    // Opens on the fixture's own clip again, to see that closing the project takes the panel along
    // too.
    Open();
    U7ProjectManager::Instance().CloseProject();
    EXPECT_FALSE(Curve());
}

TEST_F(KeyframeCurve, EditsOfATargetAreOneStepOrNone)
{
    SetKey(kRotation, 10, 30);
    const QString id = clip->GetIDString();
    // Three keys of two properties, with scale X named twice and not in a row.
    const KeyframeCurveTarget both{id, {{kScaleX, 10}, {kRotation, 10}, {kScaleX, 60}}};
    // Each property appears once, in the order in which it is first named.
    EXPECT_EQ(KeyframeCurveOps::UniquePropIds(both), (std::vector{kScaleX, kRotation}));

    ExpectOneStep([&] { EXPECT_TRUE(KeyframeCurveOps::DeleteKeys(both)); });
    ExpectOneStep([&] { EXPECT_TRUE(KeyframeCurveOps::ApplyTangent(both, KeyframeTangentAction::Break)); });
    // Outside ExpectOneStep, so this time the break stays and repeating it below has nothing left
    // to change.
    ASSERT_TRUE(KeyframeCurveOps::ApplyTangent(both, KeyframeTangentAction::Break));
    ExpectNoEdit([&] {
        EXPECT_FALSE(KeyframeCurveOps::ApplyTangent(both, KeyframeTangentAction::Break));
        // Rotation has a single key, which has no segment.
        EXPECT_FALSE(KeyframeCurveOps::ApplyPreset({id, {{kRotation, 10}}}, AnimEasePreset::Hold));
        // An unknown clip or an empty list of keys is refused with false, and no empty command is
        // recorded.
        EXPECT_FALSE(KeyframeCurveOps::DeleteKeys({"no such clip", {{kScaleX, 10}}}));
        EXPECT_FALSE(KeyframeCurveOps::DeleteKeys({id, {}}));
    });
    ASSERT_TRUE(KeyframeCurveOps::ApplyPreset({id, {{kScaleX, 10}}}, AnimEasePreset::EaseIn));
    // Rotation's lone key has no segment and so no say in the preset; where no key has one, the
    // answer is Custom.
    EXPECT_EQ(KeyframeCurveOps::CurrentPreset({id, {{kScaleX, 10}, {kRotation, 10}}}), AnimEasePreset::EaseIn);
    EXPECT_EQ(KeyframeCurveOps::CurrentPreset({id, {{kRotation, 10}}}), AnimEasePreset::Custom);
}

TEST_F(KeyframeCurve, EachTangentEntryShapesTheKeyAsItsNameSays)
{
    using enum KeyframeTangentAction;
    using Mode = AnimTangentMode;
    // One menu entry and the state it must leave on the key; the mode is expected on both of its
    // sides.
    struct Case {
        KeyframeTangentAction action;
        bool broken;
        Mode mode;
        /// Only where the entry sets them.
        std::optional<float> slope;
    };
    // Each starts from a broken key whose sides are free, with slopes 0.01 in and 0.03 out.
    for (const Case& each : {Case{Auto, false, Mode::Auto, {}},
                             {Smooth, false, Mode::Free, 0.02f},
                             {Break, true, Mode::Free, {}},
                             {Flat, false, Mode::Free, 0.0f},
                             {Linear, true, Mode::Linear, {}}}) {
        // Set anew in each round, since the entry before has changed the key. It is broken first,
        // so that its two sides can hold different slopes.
        ASSERT_TRUE(Scale().SetKeyBroken(10, true));
        ASSERT_TRUE(Scale().SetKeyTangent(10, 0, {.inSlope = 0.01f, .outSlope = 0.03f}));
        // Smooth joins the sides at the mean of their slopes, (0.01 + 0.03) / 2 = 0.02, and Flat
        // at 0. For the entries without a slope only the modes and the break are checked.
        KeyframeCurveOps::ApplyTangent({clip->GetIDString(), {{kScaleX, 10}}}, each.action);
        const AnimCurveKeyMeta meta = Scale().GetKeyMeta(10);
        const AnimChannelTangent tangent = Scale().GetKeyTangent(10, 0);
        const int row = static_cast<int>(each.action);
        EXPECT_EQ(meta.broken, each.broken) << row;
        EXPECT_EQ(meta.inMode, each.mode) << row;
        EXPECT_EQ(meta.outMode, each.mode) << row;
        if (each.slope) {
            EXPECT_FLOAT_EQ(tangent.inSlope, *each.slope) << row;
            EXPECT_FLOAT_EQ(tangent.outSlope, *each.slope) << row;
        }
    }
}

TEST_F(KeyframeCurve, NamesAChannelByItsPropertyAndClip)
{
    U7TrackClip* text = draft.AddText("abc");
    // The same id has different names on different clips: 4 is the opacity of a picture but the
    // font size of a text. Ids unknown for the clip, or given without a clip, fall back to a
    // numbered name. The axis is added only where there are two channels.
    for (const auto& [owner, id, channels, name] : {
             std::tuple(clip, 0, 2, "位置 X"),
             {clip, 21, 2, "蒙版位置 X"},
             {clip, 31, 1, "参数 31"},
             {clip, 4, 1, "不透明度"},
             {text, 4, 1, "字号"},
             {text, 31, 1, "不透明度"},
             {static_cast<U7TrackClip*>(nullptr), 4, 1, "参数 4"},
         })
        EXPECT_EQ(KeyframeCurveOps::PropertyName(owner, id, 0, channels), name) << id;
    EXPECT_EQ(KeyframeCurveOps::PropertyName(clip, 0, 1, 2), "位置 Y");
}

} // namespace

namespace {

TEST(KeyframeCurveInTheEditor, AltKShowsThePanelAndDeleteTakesItsKeys)
{
    // A whole editor window, so that the keys travel through its own shortcuts instead of direct
    // calls to the panel.
    test::AppEditor editor;
    U7TrackClip* clip = editor.Add(test::MakePicture("picture.png"));
    U7AnimPropertyInterface& scale = *clip->GetAnimProperty(kScaleX);
    for (const int key : {10, 60})
        scale.AddKey(key, KeyPlace(*clip, Frame(key)).clipTimeMs);
    TimelineWidget& timeline = *editor.window.timelineWidget();
    TimelineScene& scene = *timeline.GetScene();
    scene.Layout();
    QGraphicsView& view = *timeline.GetView();
    const auto click = [&](const QPointF& point) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(point));
    };
    click(scene.FindTimeLineItem(clip)->scenePos() + QPointF(30, 40));
    editor->Preview(Frame(10));

    editor.Press(Qt::Key_K, Qt::AltModifier);
    ASSERT_TRUE(scene.KeyframeCurve());
    // The panel scrolls itself into view as it opens, which a busy machine may finish after the key press.
    const auto keyAt60 = [&] {
        return scene.KeyframeCurve()->mapToScene(scene.Scale().WidthOf(Frame(60)), kFirstRowY);
    };
    // The point is worked out again on each try, as it moves while the view scrolls; a click made
    // too early would miss the key.
    ASSERT_TRUE(test::WaitUntil([&] { return view.viewport()->rect().contains(view.mapFromScene(keyAt60())); }));
    click(keyAt60());
    ASSERT_EQ(scene.KeyframeCurve()->SelectedOffsets(), std::vector{60});
    editor.Press(Qt::Key_Delete);
    EXPECT_EQ(scale.GetKeyTimes(), std::vector{10});
    // The clip keeps its full length: Delete took the key and not the clip.
    EXPECT_EQ(editor.Layout(), "0-150");

    editor.Press(Qt::Key_K, Qt::AltModifier);
    EXPECT_FALSE(scene.KeyframeCurve());
}

} // namespace

/// The English timeline with a short picture clip keyed twice in its scale, its curve panel open at the first key.
struct EnglishCurvePanel {
    /// Whether the panel is on screen with its curve.
    bool Opened()
    {
        // Everything is set up here and not in a constructor, so that a window which never appears
        // can be reported as false and end the test.
        panel.resize(1200, 560);
        panel.show();
        if (!QTest::qWaitForWindowExposed(&panel))
            return false;
        U7TrackClip* clip = draft.Add(test::MakePicture("picture.png"));
        draft->SetClipDuration(clip, Frame(0), Frame(100), false, true);
        for (const int offset : {10, 60})
            clip->GetAnimProperty(kScaleX)->AddKey(offset, KeyPlace(*clip, Frame(offset)).clipTimeMs);
        // A short clip, whose panel has its least width.
        panel.findChild<QSlider*>("horizontalSlider")->setValue(kHandyLevel);
        draft->SetTimelineSelection({clip}, {}, false);
        draft->Preview(Frame(10));
        panel.toggleKeyframeCurve();
        // Taken once, as the tests do not close the panel while they use it.
        curve = panel.GetScene()->KeyframeCurve();
        // Lets the panel be laid out and painted before a test grabs its pixels.
        QApplication::processEvents();
        return curve;
    }

    // Comes before the panel, so that the language is set when the panel is built.
    test::AppDraft draft{test::Language::English};
    TimelineWidget panel;
    TimelineKeyframeCurveItem* curve = nullptr;
};

TEST(KeyframeCurveInEnglish, TheToolbarLeavesTheRowsNameAndValueWholeBesideItsButtons)
{
    EnglishCurvePanel curvePanel;
    ASSERT_TRUE(curvePanel.Opened());
    TimelineWidget& panel = curvePanel.panel;
    TimelineKeyframeCurveItem* curve = curvePanel.curve;

    const QPoint left = panel.GetView()->mapFromScene(curve->mapToScene(QPointF(0, kToolbarTop + 4)));
    const QImage band = panel.GetView()->viewport()->grab(QRect(0, left.y(), panel.width(), 1)).toImage();
    // Stays -1 if no button colour is met, which the assertion after the loop catches. The scan
    // starts at the panel's left edge and stops at the first button.
    int firstButton = -1;
    for (int x = left.x(); x < band.width() && firstButton < 0; ++x)
        if (band.pixelColor(x, 0) == kButton || band.pixelColor(x, 0) == kCheckedButton)
            firstButton = x;
    ASSERT_GT(firstButton, 0);
    QFont font;
    font.setPixelSize(11);
    const int shown = QFontMetrics(font).horizontalAdvance(QString("Scale X   1.00"));
    // The room left of the buttons must hold the text and 16 pixels more.
    EXPECT_GE(firstButton - left.x(), shown + 16);
}

TEST(KeyframeCurveInEnglish, TheValueDialogIsWideEnoughForItsWholeTitle)
{
    EnglishCurvePanel curvePanel;
    ASSERT_TRUE(curvePanel.Opened());
    TimelineWidget& panel = curvePanel.panel;
    TimelineKeyframeCurveItem* curve = curvePanel.curve;
    // Without this flag the test would pass if no dialog ever came, as the checks inside would
    // simply not run.
    bool opened = false;
    // Armed before the double click, because the dialog keeps that call from returning.
    test::WhenDialogOpens("QInputDialog", [&](QWidget& dialog) {
        opened = true;
        EXPECT_EQ(dialog.windowTitle(), "Keyframe value");
        // The height of the window manager's title bar, over the dialog or, where the window system has not told the
        // dialog its frame, over the panel: the same manager draws both alike.
        const auto barOver = [](const QWidget& window) { return window.geometry().y() - window.frameGeometry().y(); };
        int bar = 0;
        if (test::WaitUntil([&] { return barOver(dialog) > 0; }, std::chrono::seconds(10)))
            bar = barOver(dialog);
        else
            bar = barOver(panel);
        // The dialog is closed whatever is found, or the double click would never return.
        if (bar > 0) {
            // The title bar writes in 8 point bold sans, beside its icon and three buttons, each with its margins:
            // about six times the bar's height.
            QFont titleBar("sans");
            titleBar.setPointSize(8);
            titleBar.setBold(true);
            // With a title bar 24 pixels high the dialog must be at least 144 pixels wider than
            // its title.
            EXPECT_GE(dialog.width(), QFontMetrics(titleBar).horizontalAdvance(dialog.windowTitle()) + 6 * bar);
        } else {
            ADD_FAILURE() << "the window manager drew a frame neither round the dialog nor round the panel";
        }
        // Rejected, so no value is changed and the double click can return.
        static_cast<QDialog&>(dialog).reject();
    });
    const QPointF key(panel.GetScene()->Scale().WidthOf(Frame(60)), kFirstRowY);
    QTest::mouseDClick(panel.GetView()->viewport(), Qt::LeftButton, {},
                       panel.GetView()->mapFromScene(curve->mapToScene(key)));
    EXPECT_TRUE(opened);
}
