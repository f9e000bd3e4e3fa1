/*
 * Drives the normal speed page, the curve speed page and the curve editor through clicks, drags
 * and typed keys, then checks what reaches the clip, the labels and the saved draft. The undo
 * checks share one pattern: take draft.Saved() as a baseline, act, undo, and compare, so an edit
 * that leaves no step or one too many shows up as a difference. Drags are also checked halfway,
 * where the saved draft must still equal the baseline. The last two tests use a bare editor of a
 * fixed size, so that its pixel columns can be worked out by hand.
 */
#include "VideoPageFixture.h"

#include "clipmodel/U7AnimPropertyInterface.h"
#include "clips/U7VideoClip.h"
#include "clips/VisualPropertyId.h"
#include "editing/KeyPlace.h"
#include "editing/U7CommandManager.h"
#include "kit/Translations.h"
#include "properties/PropertyBatchApply.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/speed/SpeedCurveEditorWidget.h"
#include "properties/speed/VideoSpeedPropertyCurveSub.h"
#include "properties/speed/VideoSpeedPropertyNormalSub.h"
#include "properties/speed/VideoSpeedPropertySub.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/NumberBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using enum PropertyPageId;

namespace {

// The helpers look widgets up again at each call, so they hold no pointer to a page that a change
// of selection may have replaced.
class SpeedPages : public test::VideoPanel {
protected:
    U7VideoClip* AddVideo() { return static_cast<U7VideoClip*>(draft.Add(Video())); }
    /// Ten seconds: long enough for the shown lengths, in whole seconds, to tell curves apart.
    U7VideoClip* AddLongVideo()
    {
        // Static, so the file is made once per test run and shared by the tests that need the long
        // clip.
        static const QString file = test::MakeVideo("long.mp4", {.size = {96, 54}, .frames = 300});
        return static_cast<U7VideoClip*>(draft.Add(file));
    }
    VideoSpeedPropertyCurveSub* ShowCurve(U7TrackClip* clip)
    {
        auto* page = qobject_cast<VideoSpeedPropertyCurveSub*>(panel.changeToPage(Video_Curve_Speed, clip));
        Settle();
        return page;
    }
    SpeedCurveEditorWidget* Editor() { return Find<SpeedCurveEditorWidget>({}); }
    void Pick(const char* preset)
    {
        // The object name belongs to the tile; the click has to land on the label inside it.
        QTest::mouseClick(Find<QWidget>(preset)->findChild<ClickableLabel*>(), Qt::LeftButton);
        // A tile takes no second click within 300 ms.
        QTest::qWait(320);
        Settle();
    }
    /// Where the editor draws a point of the clip's present curve.
    QPoint PointOnScreen(double x, double y) { return Editor()->normToScreen({x, y}).toPoint(); }
    static SpeedCurvePoints Curve(const U7VideoClip* clip)
    {
        SpeedCurveType type{};
        SpeedCurvePoints points;
        clip->GetCurveData(type, points);
        return points;
    }
    static SpeedCurveType CurveType(const U7VideoClip* clip)
    {
        SpeedCurveType type{};
        SpeedCurvePoints points;
        clip->GetCurveData(type, points);
        return type;
    }
    QString Label(const QString& name) { return Find<QLabel>(name)->text(); }
    // Applies each speed to its clip alone, then clears the command history, so that a test's
    // first undo takes back its own edit and not this setup. There must be at least as many speeds
    // as clips.
    static void SetSpeeds(const std::vector<U7TrackClip*>& clips, const std::vector<float>& speeds)
    {
        for (std::size_t i = 0; i < clips.size(); ++i)
            PropertyBatchApply::ApplyPlaySpeed({clips[i]}, speeds[i]);
        U7CommandManager::Instance()->ClearAllCommands();
    }
    static float Speed(const U7TrackClip* clip) { return static_cast<const U7VideoClip*>(clip)->GetPlaySpeed(); }
    QString SpeedShown() { return Find<NumberBox>("speedBox")->GetEdit()->text(); }
    void Arrow(const char* which)
    {
        QTest::mouseClick(Find<NumberBox>("speedBox")->findChild<QPushButton*>(which), Qt::LeftButton);
        Settle();
    }
};

// The curve page.

TEST_F(SpeedPages, APresetIsOneStepOfTheEnginesOwnSamplingAndNoneRemovesTheCurve)
{
    U7VideoClip* video = AddVideo();
    ASSERT_TRUE(ShowCurve(video));
    const std::string before = draft.Saved();
    EXPECT_TRUE(Find<QWidget>("curvePanel")->isHidden());

    Pick("Montage.png");
    EXPECT_EQ(CurveType(video), SpeedCurveType::Montage);
    EXPECT_EQ(Curve(video), SpeedCurve::DefaultPoints(SpeedCurveType::Montage));
    // One time per hundredth of the clip, as a reopened draft samples it: the length is the same after reopening.
    EXPECT_EQ(video->GetPlaySpeedCurveTimes().size(), 100U);
    EXPECT_FALSE(Find<QWidget>("curvePanel")->isHidden());
    EXPECT_EQ(Label("currentDuration"), video->GetDuration().toString2());
    EXPECT_EQ(Label("sourceDuration"), U7Time(video->GetRawDuration()).toString2());
    const std::string montage = draft.Saved();

    Pick("None.png");
    EXPECT_TRUE(video->GetPlaySpeedCurveTimes().empty());
    EXPECT_TRUE(Find<QWidget>("curvePanel")->isHidden());
    // Undoing the removal has to bring back the curve and show its panel again; the second undo
    // takes back the preset itself.
    draft.Undo();
    EXPECT_EQ(draft.Saved(), montage);
    EXPECT_FALSE(Find<QWidget>("curvePanel")->isHidden());
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_TRUE(Find<QWidget>("curvePanel")->isHidden());

    // The same preset again changes nothing and leaves no step.
    draft.Redo();
    // The redo has put Montage back. If this second pick pushed a step, the single undo below
    // would stop at the Montage state instead of reaching the baseline.
    Pick("Montage.png");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

// Showing a page fills its widgets from the clip, and that filling must not be taken for an edit.
// The saved text, the length and the dirty flag are each checked, after leaving the clip, coming
// back to it and moving the time.
TEST_F(SpeedPages, SelectingAClipWithACurveWritesNothing)
{
    U7VideoClip* video = AddVideo();
    U7VideoClip* other = AddVideo();
    ASSERT_TRUE(ShowCurve(video));
    Pick("HeroMoment.png");
    const std::string saved = draft.Saved();
    const U7Time length = video->GetDuration();
    draft->SelectTrackClip({other});
    Settle();
    draft->SelectTrackClip({video});
    ASSERT_TRUE(ShowCurve(video));
    // Emitted by hand, so the page handles a play head move without any playback.
    Q_EMIT draft->updateTime(test::Frame(5));
    Settle();
    EXPECT_EQ(draft.Saved(), saved);
    EXPECT_EQ(video->GetDuration(), length);
    EXPECT_FALSE(video->IsSpeedCurveDirty());
}

// The Customize preset starts as a flat line at height 0.5, which the editor samples as speed 1.0,
// so applying it must not change the number of frames.
TEST_F(SpeedPages, TheEvenCustomCurveKeepsTheClipsLength)
{
    U7VideoClip* video = AddLongVideo();
    const U7Time length = video->GetDuration();
    ASSERT_TRUE(ShowCurve(video));
    Pick("Customize.png");
    EXPECT_EQ(video->GetDuration().frameNum(), length.frameNum());
    EXPECT_EQ(Label("currentDuration"), Label("sourceDuration"));
}

TEST_F(SpeedPages, ADragOfAPointIsOneStepAndOnlyShowsItsLengthOnTheWay)
{
    U7VideoClip* video = AddLongVideo();
    ASSERT_TRUE(ShowCurve(video));
    Pick("Customize.png");
    const std::string customize = draft.Saved();
    const QString length = Label("currentDuration");

    SpeedCurveEditorWidget* editor = Editor();
    const QPoint from = PointOnScreen(0.5, 0.5);
    const QPoint to = PointOnScreen(0.5, 0.8);
    QTest::mousePress(editor, Qt::LeftButton, {}, from);
    QTest::mouseMove(editor, PointOnScreen(0.5, 0.7));
    QTest::mouseMove(editor, to);
    // While the button is down the label already shows the coming length, but the draft is written
    // on release. Writing at each move would leave a step for each one.
    EXPECT_EQ(draft.Saved(), customize) << "a step of the drag re-times nothing";
    EXPECT_NE(Label("currentDuration"), length);
    QTest::mouseRelease(editor, Qt::LeftButton, {}, to);
    Settle();

    const SpeedCurvePoints dragged = Curve(video);
    ASSERT_EQ(dragged.size(), 1U);
    // Customize has points at 0, 0.25, 0.5, 0.75 and 1, so index 2 is the middle one. Raising it
    // from 0.5 to 0.8 speeds up the middle, hence the shorter clip below.
    EXPECT_NEAR(dragged[0][2].y(), 0.8, 0.01);
    EXPECT_LT(video->GetDuration(), U7Time(video->GetRawDuration()));
    EXPECT_EQ(Label("currentDuration"), video->GetDuration().toString2());
    draft.Undo();
    EXPECT_EQ(draft.Saved(), customize);
    EXPECT_EQ(Label("currentDuration"), length);

    // Reset gives the preset's own points back, as one step.
    draft.Redo();
    // The redo has restored the dragged curve, so reset has something to change and its own undo
    // must lead back to the dragged points.
    QTest::mouseClick(Find<QPushButton>("reset"), Qt::LeftButton);
    EXPECT_EQ(Curve(video), SpeedCurve::DefaultPoints(SpeedCurveType::Customize));
    draft.Undo();
    EXPECT_EQ(Curve(video), dragged);
}

TEST_F(SpeedPages, PullingAPointsHalfSplitsThePieceAndRemovingTheJoinMergesIt)
{
    U7VideoClip* video = AddVideo();
    ASSERT_TRUE(ShowCurve(video));
    Pick("Customize.png");
    SpeedCurveEditorWidget* editor = Editor();
    // The right half of the middle point: the pieces meet there and the right one starts higher.
    const QPoint right = PointOnScreen(0.5, 0.5) + QPoint(6, 0);
    // Six pixels right of the centre takes hold of the right half, not the whole point. Screen y
    // grows downwards, so minus 60 pulls it up.
    test::DragBetween(editor, right, right + QPoint(0, -60));
    Settle();
    ASSERT_EQ(Curve(video).size(), 2U);
    // After a split the last point of one piece and the first of the next share their x, while
    // their heights may differ: the speed jumps there but no time is lost.
    EXPECT_DOUBLE_EQ(Curve(video)[0].back().x(), Curve(video)[1].front().x());
    EXPECT_GT(Curve(video)[1].front().y(), 0.6);

    // The join selected, "-" removes it and the pieces are one again.
    auto* button = Find<QPushButton>("point");
    EXPECT_EQ(button->text(), "-");
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
    ASSERT_EQ(Curve(video).size(), 1U);
    // The five points of Customize less the removed middle one. The join was stored once in each
    // piece, so both copies must be gone.
    EXPECT_EQ(Curve(video)[0].size(), 4U);
    EXPECT_EQ(button->text(), "+");
}

TEST_F(SpeedPages, ThePointButtonAddsAtTheTimeLineAndCannotRemoveTheEnds)
{
    U7VideoClip* video = AddVideo();
    ASSERT_TRUE(ShowCurve(video));
    Pick("FlashIn.png");
    SpeedCurveEditorWidget* editor = Editor();
    // One button serves both ways: it reads "-" when a point is selected and "+" when the time
    // line stands clear of the points.
    auto* button = Find<QPushButton>("point");
    // Height 0.1 is well below the curve, so the click moves the time line to 0.8 without taking
    // hold of a point.
    QTest::mouseClick(editor, Qt::LeftButton, {}, PointOnScreen(0.8, 0.1));
    Settle();
    EXPECT_EQ(button->text(), "+");
    const std::string before = draft.Saved();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(Curve(video)[0].size(), 5U);
    // FlashIn has four points, and 0.8 falls between the third and the last, so the new point gets
    // index 3 and the last moves to index 4.
    EXPECT_NEAR(Curve(video)[0][3].x(), 0.8, 0.01);
    EXPECT_EQ(button->text(), "-");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    // The end points bound the curve, so with the time line on either of them the button can
    // neither add nor remove.
    for (const double end : {0.0, 1.0}) {
        QTest::mouseClick(editor, Qt::LeftButton, {}, PointOnScreen(end, end == 0 ? 0.7 : 0.5));
        Settle();
        EXPECT_FALSE(button->isEnabled()) << end;
    }
}

TEST_F(SpeedPages, TheTimeLineAndThePlayHeadFollowEachOther)
{
    U7VideoClip* video = AddVideo();
    ASSERT_TRUE(ShowCurve(video));
    Pick("Customize.png");
    EXPECT_EQ(Editor()->CurTime(), 0) << "a new curve finds the play head at the clip's start";
    const auto& times = video->GetPlaySpeedCurveTimes();
    // The curve has 100 times, one per hundredth of the clip, so index 50 belongs to share 0.5 and
    // index 25 to share 0.25. The value serves directly as a draft time, with no offset for the
    // clip's start.
    const U7Time middle(times[50]);
    draft->Preview(middle);
    Q_EMIT draft->updateTime(middle);
    EXPECT_NEAR(Editor()->CurTime(), 0.5, 0.02);

    QTest::mouseClick(Editor(), Qt::LeftButton, {}, PointOnScreen(0.25, 0.1));
    Settle();
    // The click moves the play head, which then reports its time back to the editor. Were that
    // echo converted into a share again and applied, the line could slip off the spot that was
    // clicked.
    EXPECT_NEAR(draft->GetCurTime().toNormalTime(), times[25], 40);
    EXPECT_NEAR(Editor()->CurTime(), 0.25, 0.01) << "the play head's echo leaves the line where it was put";
}

TEST_F(SpeedPages, RemovingOrClosingWithTheCurvePageShowingIsSafe)
{
    // Three ways for the bound clip to go away: removed by a command, undone together with its
    // preset (the first undo takes the curve, the second the clip), or lost with the whole draft.
    const std::function<void(test::AppDraft&, PropertyWidget&)> steps[] = {
        [](test::AppDraft& d, PropertyWidget&) { d->RemoveClip(d->GetSelectTrackClips(), {}); },
        [](test::AppDraft& d, PropertyWidget&) {
            d.Undo();
            d.Undo();
        },
        [](test::AppDraft& d, PropertyWidget&) {
            d->Reset();
            Q_EMIT d->sceneLoaded();
        },
    };
    for (const auto& step : steps) {
        U7VideoClip* video = AddVideo();
        draft->SelectTrackClip({video});
        // Guarded, because a step may delete the page as well; the pointer then turns null and the
        // checks below are skipped.
        QPointer<VideoSpeedPropertyCurveSub> page = ShowCurve(video);
        ASSERT_TRUE(page);
        Pick("BulletTime.png");
        step(draft, panel);
        Q_EMIT draft->updateTime(test::Frame(2));
        Settle();
        if (!page)
            continue;
        EXPECT_EQ(page->GetBindClip(), nullptr);
        // A page that survived has no clip, yet its buttons can still be clicked. These calls have
        // no expectation of their own: they pass by not crashing.
        QTest::mouseClick(page->findChild<QWidget*>("Montage.png")->findChild<ClickableLabel*>(), Qt::LeftButton);
        QTest::mouseClick(page->findChild<QPushButton*>("reset"), Qt::LeftButton);
        page->UpdateClipProperty(nullptr);
    }
}

// The normal speed page and the tab.

TEST_F(SpeedPages, ArrowsAndDragsOverSeveralClipsAreOneStepThatGivesEachItsOwnSpeed)
{
    U7TrackClip* first = AddVideo();
    U7TrackClip* second = AddVideo();
    // Two different speeds put the box in its mixed state.
    SetSpeeds({first, second}, {2.0F, 1.0F});
    draft->SelectTrackClip({first, second});
    ASSERT_TRUE(panel.changeToPage(Video_Speed, nullptr));
    EXPECT_TRUE(Find<NumberBox>("speedBox")->IsMixed());
    const std::string before = draft.Saved();

    // With mixed speeds the arrow steps from 1.0 for both clips, not from each clip's own speed:
    // 2.0 and 1.0 both become 1.1.
    Arrow("upBtn");
    EXPECT_FLOAT_EQ(Speed(first), 1.1F);
    EXPECT_FLOAT_EQ(Speed(second), 1.1F);
    EXPECT_EQ(SpeedShown(), "1.1");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    auto* slider = Find<QSlider>("speedSlider");
    const int y = slider->height() / 2;
    // A third of the way along the slider lies above 2.0, the faster of the two speeds, so both
    // clips have to change.
    test::DragBetween(slider, {slider->width() / 11, y}, {slider->width() / 3, y});
    Settle();
    EXPECT_GT(Speed(first), 2.0F);
    EXPECT_FLOAT_EQ(Speed(first), Speed(second));
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    // The single step must keep a separate old speed for each clip; restoring one common value
    // would fail here.
    EXPECT_FLOAT_EQ(Speed(first), 2.0F);
    EXPECT_FLOAT_EQ(Speed(second), 1.0F);

    // The curve works on one clip: the tab does not offer it, and a page made before lets its clip go.
    EXPECT_EQ(panel.changeToPage(Video_Curve_Speed, nullptr), nullptr);
}

TEST_F(SpeedPages, ATypedSpeedIsOneStepOnceTypingEnds)
{
    U7TrackClip* clip = AddVideo();
    draft->SelectTrackClip({clip});
    ASSERT_TRUE(panel.changeToPage(Video_Speed, clip));
    QLineEdit* edit = Find<NumberBox>("speedBox")->GetEdit();
    const std::string before = draft.Saved();
    // Each row ends the typing with a key that commits. "20" lies beyond the range and is held at
    // 10.0, and 0.25 reaches the clip whole although the box shows one decimal.
    for (const auto& [typed, end, speed] : {std::tuple{"2", Qt::Key_Return, 2.0F},
                                            {"2.0", Qt::Key_Tab, 2.0F},
                                            {"0.25", Qt::Key_Enter, 0.25F},
                                            {"20", Qt::Key_Return, 10.0F}}) {
        // Each row starts anew: the last undo has put the speed back to 1.0, and selecting the
        // text makes the typed characters replace it.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        EXPECT_FLOAT_EQ(Speed(clip), 1.0F) << typed << " is applied while it is typed";
        QTest::keyClick(edit, end);
        Settle();
        EXPECT_FLOAT_EQ(Speed(clip), speed) << typed;
        EXPECT_EQ(SpeedShown(), QString::number(speed, 'f', 1)) << typed;
        draft.Undo();
        EXPECT_EQ(draft.Saved(), before) << typed;
    }
}

TEST_F(SpeedPages, TypingThatMakesNoNumberLeavesTheSpeedAndTheBoxAsTheyWere)
{
    U7TrackClip* clip = AddVideo();
    draft->SelectTrackClip({clip});
    ASSERT_TRUE(panel.changeToPage(Video_Speed, clip));
    QLineEdit* edit = Find<NumberBox>("speedBox")->GetEdit();
    const std::string before = draft.Saved();
    for (const auto& [typed, end] : {std::pair{".", Qt::Key_Return}, {"", Qt::Key_Tab}}) {
        edit->setFocus();
        edit->selectAll();
        // Needed for the empty row: typing no characters would leave the selected "1.0" in place,
        // and nothing would be tested.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, end);
        Settle();
        EXPECT_EQ(SpeedShown(), "1.0") << '"' << typed << '"';
        EXPECT_EQ(draft.Saved(), before) << '"' << typed << '"';
    }
}

// One row of the table below: a clip is added for each speed, the arrow named is clicked once, and
// every clip must end at the same speed.
struct SpeedCase {
    const char* name;
    std::vector<float> speeds;
    const char* arrow;
    const char* shown;
    float after;
};

class SpeedShowing : public SpeedPages, public testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedShowing, ShowsOneDecimalOrMixedAndStepsByATenthWithinTheRange)
{
    const SpeedCase& c = GetParam();
    std::vector<U7TrackClip*> clips;
    for (std::size_t i = 0; i < c.speeds.size(); ++i)
        clips.push_back(AddVideo());
    SetSpeeds(clips, c.speeds);
    draft->SelectTrackClip(clips);
    ASSERT_TRUE(panel.changeToPage(Video_Speed, clips.front()));
    // The mixed text is shown translated, so the expected text goes through Tr as well.
    EXPECT_EQ(SpeedShown(), Tr(c.shown));
    Arrow(c.arrow);
    for (const U7TrackClip* clip : clips)
        EXPECT_NEAR(Speed(clip), c.after, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(SpeedPages, SpeedShowing,
                         testing::Values(SpeedCase{"Near", {1.0F, 1.04F}, "upBtn", "1.0", 1.1F},
                                         SpeedCase{"Apart", {1.0F, 1.06F}, "downBtn", "多个值", 0.9F},
                                         SpeedCase{"Top", {9.95F}, "upBtn", "9.9", 10.0F},
                                         SpeedCase{"Bottom", {0.15F}, "downBtn", "0.2", 0.1F}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpeedPages, UndoingADragBringsBackTheKeyframesThatTheSpeedSqueezedTogether)
{
    U7VideoClip* video = AddVideo();
    U7AnimPropertyInterface* opacity = video->GetAnimProperty(VisualPropertyId::Transparent);
    // Frames 10 and 13 are far enough apart for 2x, where they fall near 5 and 6, but at 10x they
    // give 1 and 1.3, the same frame.
    for (const int frame : {10, 13}) {
        opacity->AddKey(frame, KeyPlace(*video, test::Frame(frame)).clipTimeMs);
        opacity->SetKeyChannelValue(frame, 0, frame * 5);
    }
    // Keeps the making of the keys out of the history, so the one undo below concerns the drag
    // alone.
    U7CommandManager::Instance()->ClearAllCommands();
    draft->SelectTrackClip({video});
    ASSERT_TRUE(panel.changeToPage(Video_Speed, video));
    const std::string before = draft.Saved();

    // Over 10x and back to 2x: at 10x both keys would lie on frame 1.
    auto* slider = Find<QSlider>("speedSlider");
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, {slider->width() / 11, y});
    QTest::mouseMove(slider, {slider->width() - 2, y});
    EXPECT_EQ(draft.Saved(), before) << "a step of the drag re-times nothing";
    QTest::mouseMove(slider, {slider->width() / 5, y});
    QTest::mouseRelease(slider, Qt::LeftButton, {}, {slider->width() / 5, y});
    Settle();
    EXPECT_GT(Speed(video), 1.5F);
    // Both keys survive because the pass over 10x was never written; re-timing at each move would
    // have merged them for good.
    EXPECT_EQ(opacity->GetKeyCount(), 2U);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(SpeedPages, ACurvePageMadeForOneClipLetsItGoWhenSeveralAreSelected)
{
    U7VideoClip* video = AddVideo();
    U7VideoClip* other = AddVideo();
    VideoSpeedPropertyCurveSub* page = ShowCurve(video);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetBindClip(), video);
    draft->SelectTrackClip({video, other});
    Settle();
    EXPECT_EQ(page->GetBindClip(), nullptr);
    // The page is still there but bound to nothing, so the preset must not reach the clip it was
    // made for.
    QTest::mouseClick(page->findChild<QWidget*>("Montage.png")->findChild<ClickableLabel*>(), Qt::LeftButton);
    EXPECT_EQ(CurveType(video), SpeedCurveType::None);

    // The tab offers the curve again for one clip, with the page that it made, now on that clip.
    auto* tab = panel.findChild<VideoSpeedPropertySub*>();
    ASSERT_TRUE(tab && tab->isAncestorOf(page));
    // The curve page is the last sub page of the tab. The list is read anew at each call, so the
    // button is the present one.
    const auto curveButton = [tab] { return tab->SubPages().back().button; };
    EXPECT_TRUE(curveButton()->isHidden());
    draft->SelectTrackClip({other});
    Settle();
    EXPECT_FALSE(curveButton()->isHidden());
    // The page is made once and bound again, not replaced, so pointers to it stay good across
    // selections.
    EXPECT_EQ(ShowCurve(other), page);
    EXPECT_EQ(page->GetBindClip(), other);
}

TEST(SpeedCurveEditor, SamplesOneSpeedPerColumnAndAgainAfterAResize)
{
    test::AppSession session;
    SpeedCurveEditorWidget editor;
    editor.resize(408, 240);
    ASSERT_TRUE(test::ShowActive(editor));
    int finals = 0;
    // Adds 1 for a final change and 0 for a passing one, so the count ignores changes reported on
    // the way.
    QObject::connect(&editor, &SpeedCurveEditorWidget::curveChanged, [&](bool final) { finals += final; });
    editor.SetControlPoints(SpeedCurveType::Customize, SpeedCurve::DefaultPoints(SpeedCurveType::Customize), true);
    EXPECT_EQ(finals, 1);
    ASSERT_EQ(editor.GetCurveSample().size(), 1U);
    // This refers into the editor's own sample, so it is not used after the resize; the later
    // check fetches the sample again.
    const std::vector<double>& speeds = editor.GetCurveSample().front().speeds;
    // A column each across the 400 pixels of the graph; the inner points' columns are not counted twice.
    EXPECT_EQ(speeds.size(), 400U - 3);
    EXPECT_TRUE(std::ranges::all_of(speeds, [](double speed) { return speed == 1.0; }));
    // The heights 0 and 1 stand for the ends of the speed range, and the flat curve at 0.5 gave
    // 1.0 above.
    EXPECT_DOUBLE_EQ(SpeedCurveEditorWidget::SpeedOf(0), 0.1);
    EXPECT_DOUBLE_EQ(SpeedCurveEditorWidget::SpeedOf(1), 10);

    editor.resize(328, 240);
    // The resize has to be delivered and the editor painted before the new width shows in the
    // sample: 328 less 8 leaves 320 columns.
    QCoreApplication::processEvents();
    editor.repaint();
    EXPECT_EQ(editor.GetCurveSample().front().speeds.size(), 320U - 3);

    // A time on no inner point, and a curve of none: adding does nothing.
    editor.SetCurTime(0.25);
    editor.AddControlPoint();
    // Index 1 is the Customize point at 0.25, exactly where the time line was put.
    EXPECT_EQ(editor.SelectedPoint(), 1) << "a point lies there already";
    editor.SetControlPoints(SpeedCurveType::None, {}, true);
    editor.AddControlPoint();
    SpeedCurveType type{};
    SpeedCurvePoints pieces;
    editor.GetCurveData(type, pieces);
    EXPECT_TRUE(pieces.empty());
    // The earlier curve stays available after None has replaced it. The samples are not wanted
    // here, so they go into a vector that lives until the end of this statement.
    editor.GetPreCurveData(type, pieces, *std::make_unique<std::vector<SpeedCurveSampleData>>());
    EXPECT_EQ(type, SpeedCurveType::Customize);
}

TEST(SpeedCurveEditor, TheTimeLineGoesToTheShareOfTheGraphUnderThePointer)
{
    test::AppSession session;
    SpeedCurveEditorWidget editor;
    // The graph: 400 pixels wide from x = 4.
    editor.resize(408, 240);
    ASSERT_TRUE(test::ShowActive(editor));
    // The share is (x - 4) / 400, so 104 gives 0.25 and 304 gives 0.75. Clicks beyond the graph,
    // at 500 and -20, are held at 1 and 0. No curve is set, so the time line has to work without
    // one.
    for (const auto& [x, time] : {std::pair(4, 0.0), {104, 0.25}, {304, 0.75}, {404, 1.0}, {500, 1.0}, {-20, 0.0}}) {
        QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(x, 120));
        EXPECT_DOUBLE_EQ(editor.CurTime(), time) << x;
        // The way back: 0.25 * 400 + 4 is 104 again, while the clicks outside come back as the
        // edges 4 and 404.
        EXPECT_EQ(editor.normToScreen({time, 0.5}).x(), std::clamp(x, 4, 404)) << x;
    }
}

} // namespace
