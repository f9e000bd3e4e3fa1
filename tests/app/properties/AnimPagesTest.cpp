/*
 * Exercises the animation pages of the property panel through typed lengths, slider drags, key
 * presses and card clicks, and checks what the draft stores afterwards. Most tests take the same
 * path: a clip is added, given parameters, selected and shown on a page; draft.Saved() is kept as
 * the baseline; one gesture is made, its result read, and a single draft.Undo() has to bring the
 * baseline back. The baseline must therefore be taken after the set-up and just before the
 * gesture. The fixture builds the clips and turns clip times into points on the slider, and two
 * parameterised suites derived from it repeat one gesture over a table of cases.
 */
#include "VideoPageFixture.h"
#include "editing/U7CommandManager.h"
#include "foundation/NumberText.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "properties/pages/AnimPresetPage.h"
#include "properties/pages/ClipAnimDurationBar.h"
#include "properties/pages/ClipAnimPropertySub.h"
#include "properties/pages/TextAnimCycleBar.h"
#include "properties/text/TextAnimPropertySub.h"
#include "shell/controls/AnimPresetCard.h"
#include "support/AppInput.h"
#include "text/U7TextClip.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QTimer>

using enum PropertyPageId;

namespace {

class AnimPages : public test::VideoPanel {
protected:
    // The slot needs at least one registered plug-in, because front() on an empty list is
    // undefined. The QString can be passed to Click() as it is.
    static QString FirstTextAnim(TextAnimSlot slot)
    {
        return U7TextAnimPluginManager::GetInstance()->GetPluginList(slot).front();
    }
    // Has the same need for a non-empty list, but returns a std::string, ready to be put in a
    // ParamMap.
    static std::string FirstClipAnim(ClipAnimSlot slot)
    {
        return U7ClipAnimPluginManager::GetInstance()->GetPluginList(slot).front().toStdString();
    }
    /// A video with the given animations, on show at the enter page.
    U7TrackClip* AnimatedVideo(bool enter, bool exit) { return Animated(false, enter, exit); }
    /// A video or a text with the given animations, on show at the page of the first.
    U7TrackClip* Animated(bool text, bool enter, bool exit)
    {
        U7TrackClip* clip = text ? draft.AddText("a") : draft.Add(Video());
        // Text animations use the same parameter names behind a prefix: "enter_anim" for a video
        // is "text_enter_anim" for a text.
        const std::string prefix = text ? "text_" : "";
        ParamMap parameters;
        if (enter)
            parameters[prefix + "enter_anim"] =
                text ? FirstTextAnim(TextAnimSlot::Enter).toStdString() : FirstClipAnim(ClipAnimSlot::In);
        if (exit)
            parameters[prefix + "exit_anim"] =
                text ? FirstTextAnim(TextAnimSlot::Exit).toStdString() : FirstClipAnim(ClipAnimSlot::Out);
        draft.Set(clip, parameters);
        draft->SelectTrackClip({clip});
        // The enter page wins when both animations are asked for; without an enter animation the
        // exit page is opened. A test that needs the exit page of a clip with both has to change
        // to it afterwards.
        const PropertyPageId page =
            text ? (enter ? Text_Anim_In : Text_Anim_Out) : (enter ? Video_Anim_In : Video_Anim_Out);
        // This has to be EXPECT_TRUE, since the ASSERT macros return without a value and can't be
        // used in a function that returns a clip.
        EXPECT_TRUE(panel.changeToPage(page, clip));
        return clip;
    }
    /// A text with a loop animation, on show at the loop page.
    U7TextClip* LoopingText(const ParamMap& more = {})
    {
        // The cast is unchecked and relies on AddText() having made a U7TextClip.
        auto* text = static_cast<U7TextClip*>(draft.AddText("a"));
        // The caller's parameters are copied first and the loop animation is written over them, so
        // a "text_loop_anim" in more has no effect.
        ParamMap parameters = more;
        parameters["text_loop_anim"] = FirstTextAnim(TextAnimSlot::Loop).toStdString();
        draft.Set(text, parameters);
        draft->SelectTrackClip({text});
        EXPECT_TRUE(panel.changeToPage(Text_Anim_Loop, text));
        return text;
    }
    // Replaces the number in a box as a user would. The box is a composite widget that must exist
    // and hold a QLineEdit, which receives the keys.
    void TypeBox(const QString& box, const QString& text)
    {
        auto* edit = Find<QWidget>(box)->findChild<QLineEdit*>();
        edit->setFocus();
        // With the old text selected, the first key replaces it; otherwise "0.7" would be inserted
        // into what the box already shows.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Return commits the number. Callers read the stored value straight afterwards, so the
        // commit has to be finished when this returns.
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Looked up on each call and not kept, so a test may change pages between two calls.
    QWidget* Slider() { return Find<QWidget>("durationSlider"); }
    /// Where on the slider's track a time of the clip lies.
    QPoint At(const U7TrackClip* clip, double seconds)
    {
        // The track starts 10 px inside the widget and ends 10 px before its right edge. These
        // margins must agree with the slider's own, or the presses miss the handles.
        const double width = Slider()->width() - 20;
        // On a slider 220 px wide, 1 s of a 4 s clip lies at 10 + 200 * 1 / 4 = 60 px. The clip
        // must have a length above zero.
        return {qRound(10 + width * seconds / clip->ClipDurationSec()), Slider()->height() / 2};
    }
};

// An empty stored makes the test expect the longest cycle, which depends on the clip and so can't
// be written in the table.
struct CycleCase {
    const char* typed;
    const char* stored;
};

class EveryCycle : public AnimPages, public testing::WithParamInterface<CycleCase> {};

// A loop's cycle is a multiple of 0.1 s, at least 0.1 s and at most what the clip leaves.
TEST_P(EveryCycle, IsRoundedToATenthWithinItsLimits)
{
    U7TextClip* text = LoopingText();
    // The limit is the lower of 10 s and what the clip reports. It is written with six decimals
    // because the comparison below is between strings, and it is cast to double because std::min
    // needs both arguments of one type.
    const std::string longest =
        QString::number(std::min(10.0, double(text->MaxTextLoopCycleSec())), 'f', 6).toStdString();
    // Taken after LoopingText(), whose own parameter change would otherwise lie between the
    // baseline and the typed value.
    const std::string before = draft.Saved();
    TypeBox("cycleBox", GetParam().typed);
    EXPECT_EQ(Stored(text, "text_loop_cycle"), std::string(GetParam().stored).empty() ? longest : GetParam().stored);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

// 0.04 would round to 0 and has to be raised to 0.1; 2.26 is 22.6 tenths and goes to 23, thus 2.3;
// 99 lies beyond the 10 s cap.
INSTANTIATE_TEST_SUITE_P(AnimPages, EveryCycle,
                         testing::Values(CycleCase{"0.04", "0.100000"}, CycleCase{"2.26", "2.300000"},
                                         CycleCase{"99", ""}));

// The slider's steps are tenths up to what the clip leaves beside its enter and exit; a drag is one step.
TEST_F(AnimPages, TheCycleSliderReachesTheLongestCycleAndADragUndoesToThePress)
{
    const std::string anims[] = {FirstTextAnim(TextAnimSlot::Enter).toStdString(),
                                 FirstTextAnim(TextAnimSlot::Exit).toStdString()};
    // Enter and exit take 0.5 s each, so the loop has 1 s less of the clip to fill. LoopingText()
    // adds the loop animation itself.
    U7TextClip* text = LoopingText({{"text_enter_anim", anims[0]},
                                    {"text_exit_anim", anims[1]},
                                    {"text_enter_anim_duration", "0.500000"},
                                    {"text_exit_anim_duration", "0.500000"},
                                    {"text_loop_cycle", "0.500000"}});
    // The loop page has a cycle bar in place of the duration bar; the handle tests check the
    // reverse on the enter and exit pages.
    EXPECT_EQ(Find<QWidget>("durationBar"), nullptr);
    auto* slider = Find<QSlider>("cycleSlider");
    ASSERT_TRUE(slider);
    const double longest = std::min(10.0, double(text->MaxTextLoopCycleSec()));
    // Position 0 stands for 0.1 s, so position p means (p + 1) / 10 s. A longest cycle of 2.0 s
    // gives a maximum of 19, and the stored 0.5 s is position 4.
    EXPECT_EQ(slider->maximum(), qRound(longest * 10) - 1);
    EXPECT_EQ(slider->value(), 4);
    const std::string before = draft.Saved();
    const int y = slider->height() / 2;
    // The drag passes an intermediate point before it reaches the right edge, so the value changes
    // more than once while the button is down. The one undo below must go back past all of it, to
    // the value before the press.
    QTest::mousePress(slider, Qt::LeftButton, {}, {slider->width() / 2, y});
    QTest::mouseMove(slider, {slider->width() * 3 / 4, y});
    QTest::mouseMove(slider, {slider->width(), y});
    QTest::mouseRelease(slider, Qt::LeftButton, {}, {slider->width(), y});
    EXPECT_EQ(Stored(text, "text_loop_cycle"), NumberText::Fixed(longest));
    EXPECT_EQ(Find<QWidget>("cycleBox")->findChild<QLineEdit*>()->text(), QString::number(longest, 'f', 1));
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    // The undo has to reach the widget as well as the draft.
    EXPECT_EQ(Find<QSlider>("cycleSlider")->value(), 4);
    // A key has no release to wait for: it is a step of its own.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageUp);
    // PageUp raises the position by pageStep(), and the extra 1 turns a position into tenths. With
    // a page step of 10, position 4 becomes 14, which is 1.5 s.
    EXPECT_EQ(Stored(text, "text_loop_cycle"), NumberText::Fixed((4 + slider->pageStep() + 1) / 10.0));
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    // Without the loop animation the bar goes.
    draft.Set(text, {{"text_loop_anim", "none"}});
    // The bar is hidden, not deleted. isHidden() reads the widget's own flag, so the result
    // doesn't depend on whether its window is on show.
    EXPECT_TRUE(Find<QWidget>("cycleBar")->isHidden());
}

// The animation is chosen by its card here, which is a step of its own. The baseline follows that
// click, so the undo takes back just the typed length. 0.456 is 45.6 hundredths and is stored as
// 46, a finer grid than the tenths of a loop's cycle.
TEST_F(AnimPages, AnEnterDurationIsRoundedToAHundredthAndIsOneStep)
{
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    ASSERT_TRUE(panel.changeToPage(Video_Anim_In, video));
    Click(U7ClipAnimPluginManager::GetInstance()->GetPluginList(ClipAnimSlot::In).front());
    const std::string before = draft.Saved();
    TypeBox("enterBox", "0.456");
    EXPECT_EQ(Stored(video, "enter_anim_duration"), "0.460000");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(AnimPages, TheEnterPageAlsoSetsTheExitLengthWhereThereIsOne)
{
    U7TrackClip* video = draft.Add(Video());
    const auto& registry = *U7ClipAnimPluginManager::GetInstance();
    draft.Set(video, {{"enter_anim", registry.GetPluginList(ClipAnimSlot::In).front().toStdString()}});
    draft->SelectTrackClip({video});
    ASSERT_TRUE(panel.changeToPage(Video_Anim_In, video));
    EXPECT_TRUE(qobject_cast<ClipAnimPresetPage*>(panel.CurrentPage()));
    EXPECT_TRUE(Find<QWidget>("exitBox")->isHidden());
    // The page is already open and is not asked for again: the exit box has to appear in answer to
    // the parameter change alone.
    draft.Set(video, {{"exit_anim", registry.GetPluginList(ClipAnimSlot::Out).front().toStdString()}});
    ASSERT_FALSE(Find<QWidget>("exitBox")->isHidden());
    // Kept to prove that typing an exit length leaves the enter length as it was.
    const std::string enter = Stored(video, "enter_anim_duration");
    const std::string before = draft.Saved();
    TypeBox("exitBox", "0.7");
    EXPECT_EQ(Stored(video, "exit_anim_duration"), "0.700000");
    EXPECT_EQ(Stored(video, "enter_anim_duration"), enter);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

// enter tells which handle is dragged, key is the parameter it must write and otherKey the one
// that must stay. name becomes part of the test's name.
struct HandleCase {
    const char* name;
    bool text;
    bool enter;
    const char* key;
    const char* otherKey;
    /// The bar of the other side's page, which moves both handles too.
    PropertyPageId page = Video_Anim_In;
};

class EveryHandle : public AnimPages, public testing::WithParamInterface<HandleCase> {};

// Each handle of the slider sets its own side's length, and a whole drag undoes in one step.
TEST_P(EveryHandle, ADragWritesItsLengthAsOneStep)
{
    U7TrackClip* video = Animated(GetParam().text, true, true);
    // Video_Anim_In also serves as "stay where Animated() went": the text cases that keep this
    // default remain on the text's enter page.
    if (GetParam().page != Video_Anim_In)
        ASSERT_TRUE(panel.changeToPage(GetParam().page, video));
    // Both handles start 0.5 s from their own end of the clip, so the same distances serve either
    // side.
    draft.Set(video, {{GetParam().key, "0.500000"}, {GetParam().otherKey, "0.500000"}});
    EXPECT_EQ(Find<QWidget>("cycleBar"), nullptr);
    const double length = video->ClipDurationSec();
    const std::string other = Stored(video, GetParam().otherKey);
    const std::string before = draft.Saved();
    // An enter length is measured from the clip's start and an exit length from its end. On a 4 s
    // clip, an exit of 0.5 s puts the handle at 3.5 s, and dragging it to 3.0 s makes the length
    // 1.0 s.
    const QPoint from = At(video, GetParam().enter ? 0.5 : length - 0.5);
    const QPoint to = At(video, GetParam().enter ? 1.0 : length - 1.0);
    QTest::mousePress(Slider(), Qt::LeftButton, {}, from);
    // This stop on the way gives the drag a value that must not become an undo step of its own.
    QTest::mouseMove(Slider(), At(video, GetParam().enter ? 0.8 : length - 0.8));
    QTest::mouseMove(Slider(), to);
    QTest::mouseRelease(Slider(), Qt::LeftButton, {}, to);
    // The mouse lands on whole pixels, each worth a small part of a second, so the target is met
    // only approximately.
    EXPECT_NEAR(std::stod(Stored(video, GetParam().key)), 1.0, 0.02);
    EXPECT_EQ(Stored(video, GetParam().otherKey), other);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

// A press on a handle, beside its middle, takes hold of it: let go there, it changes nothing and leaves no step.
TEST_P(EveryHandle, APressOnItIsNoEdit)
{
    U7TrackClip* video = Animated(GetParam().text, true, true);
    if (GetParam().page != Video_Anim_In)
        ASSERT_TRUE(panel.changeToPage(GetParam().page, video));
    draft.Set(video, {{GetParam().key, "0.500000"}, {GetParam().otherKey, "0.500000"}});
    // The set-up leaves commands behind. Without clearing them, CanUndo() would be true whatever
    // the press did.
    U7CommandManager::Instance()->ClearAllCommands();
    const std::string before = draft.Saved();
    // Three pixels off the middle is enough to tell holding the handle from jumping to the
    // pointer, which would change the length.
    const QPoint taken = At(video, GetParam().enter ? 0.5 : video->ClipDurationSec() - 0.5) + QPoint(3, 1);
    QTest::mousePress(Slider(), Qt::LeftButton, {}, taken);
    // A move without any travel still sends the slider a move event, and that must not write
    // either.
    QTest::mouseMove(Slider(), taken);
    QTest::mouseRelease(Slider(), Qt::LeftButton, {}, taken);
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
}

// The last two cases drag the enter handle while the exit page is on show. GoogleTest needs the
// names from the lambda to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AnimPages, EveryHandle,
    testing::Values(HandleCase{"Enter", false, true, "enter_anim_duration", "exit_anim_duration"},
                    HandleCase{"Exit", false, false, "exit_anim_duration", "enter_anim_duration"},
                    HandleCase{"TextEnter", true, true, "text_enter_anim_duration", "text_exit_anim_duration"},
                    HandleCase{"TextExit", true, false, "text_exit_anim_duration", "text_enter_anim_duration"},
                    HandleCase{"EnterOnTheExitPage", false, true, "enter_anim_duration", "exit_anim_duration",
                               Video_Anim_Out},
                    HandleCase{"TextEnterOnTheExitPage", true, true, "text_enter_anim_duration",
                               "text_exit_anim_duration", Text_Anim_Out}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimPages, TheHandlesCannotCross)
{
    U7TrackClip* video = AnimatedVideo(true, true);
    draft.Set(video, {{"enter_anim_duration", "0.500000"}, {"exit_anim_duration", "1.000000"}});
    const double length = video->ClipDurationSec();
    // Pulls the enter handle to the far right edge. It has to stop at the exit handle, 1.0 s
    // before the end; on a 4 s clip that is an enter length of 3.0 s.
    test::DragBetween(Slider(), At(video, 0.5), {Slider()->width(), Slider()->height() / 2});
    // Rounding to a hundredth can be off by 0.005 s, hence a tolerance just above it.
    EXPECT_NEAR(video->GetEnterAnimDuration(), length - 1.0, 0.006);
    EXPECT_EQ(Stored(video, "exit_anim_duration"), "1.000000");
    // Both handles now stand at the same time, so the press is made 0.2 s to the right of it,
    // within the exit part. Whatever the drag to the left edge moves, the two lengths together
    // must still fit in the clip.
    test::DragBetween(Slider(), At(video, length - 1.0 + 0.2), {0, Slider()->height() / 2});
    EXPECT_LE(video->GetEnterAnimDuration() + video->GetExitAnimDuration(), length + 0.006);
}

// Only the side that the clip has is drawn, boxed and moved.
TEST_F(AnimPages, AClipWithOneAnimationShowsOneHandle)
{
    U7TrackClip* video = AnimatedVideo(true, false);
    draft.Set(video, {{"enter_anim_duration", "0.500000"}});
    EXPECT_FALSE(Find<QWidget>("enterBox")->isHidden());
    EXPECT_TRUE(Find<QWidget>("exitBox")->isHidden());
    // The points from At() are used directly as pixels of the grabbed image, which holds at a
    // device pixel ratio of 1.
    const QImage drawn = Slider()->grab().toImage();
    // A handle is recognised by its brightness: a grey value above 235 of 255 is nearly white. The
    // track and its fill have to stay darker than that for the check to work.
    const auto isHandle = [&](QPoint at) { return qGray(drawn.pixel(at)) > 235; };
    const QPoint enterAt = At(video, 0.5);
    EXPECT_TRUE(isHandle(enterAt));
    // An exit handle without a length would stand at the very end of the clip.
    EXPECT_FALSE(isHandle(At(video, video->ClipDurationSec())));
    // A press far from the enter handle still moves it, as it is the only one.
    const std::string exit = Stored(video, "exit_anim_duration");
    test::DragBetween(Slider(), At(video, video->ClipDurationSec() - 0.1), At(video, 1.0));
    EXPECT_EQ(Stored(video, "enter_anim_duration"), "1.000000");
    EXPECT_EQ(Stored(video, "exit_anim_duration"), exit);
}

// A card gives its animation's own length only as far as the clip leaves room, in the same step; "none" clears the
// animation and leaves the length alone; a typed length is a step even where it changes nothing.
TEST_F(AnimPages, ACardGivesItsOwnLengthWhereTheClipLeavesRoom)
{
    // The file is made once per test process. Its 15 frames last the half second to which the
    // card's length is cut below.
    static const QString half = test::MakeVideo("half.mp4", {.frames = 15});
    U7TrackClip* video = draft.Add(half);
    draft->SelectTrackClip({video});
    ASSERT_TRUE(panel.changeToPage(Video_Anim_In, video));
    // Guards the premise: if the animation's own length were 0.5 s or less, the stored 0.5 would
    // not show that the clip's limit was applied.
    ASSERT_GT(U7ClipAnimPluginManager::GetInstance()->GetPlugin("mosaic_in")->duration, 0.5F);
    const std::string before = draft.Saved();
    Click("mosaic_in");
    EXPECT_EQ(Stored(video, "enter_anim"), "mosaic_in");
    EXPECT_EQ(Stored(video, "enter_anim_duration"), "0.500000");
    // One undo must take back both the animation and the length that came with it.
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    Click("mosaic_in");
    const std::string chosen = draft.Saved();
    // 0.5 is already stored, so the typing changes no value. If it left no step, the undo would
    // take back the card's choice instead, and the comparison with chosen would fail.
    TypeBox("enterBox", "0.5");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), chosen);

    Click("none");
    // The parameter holds the word "none" and is not removed; HasEnterAnim() has to read that word
    // as no animation.
    EXPECT_EQ(Stored(video, "enter_anim"), "none");
    EXPECT_FALSE(video->HasEnterAnim());
    EXPECT_EQ(Stored(video, "enter_anim_duration"), "0.500000");
    EXPECT_TRUE(Find<QWidget>("durationBar")->isHidden());
    EXPECT_TRUE(Find<AnimPresetCard>("none")->isSelected());
}

// An animation whose plug-in is gone matches no card: "none" is marked, and the bar still shows its length.
TEST_F(AnimPages, AnAnimationThatNoCardOffersMarksNoneAndKeepsItsLength)
{
    U7TrackClip* video = draft.Add(Video());
    draft.Set(video, {{"enter_anim", "gone_in"}, {"enter_anim_duration", "0.700000"}});
    draft->SelectTrackClip({video});
    ASSERT_TRUE(panel.changeToPage(Video_Anim_In, video));
    EXPECT_TRUE(Find<AnimPresetCard>("none")->isSelected());
    // Checks that an unknown name does not fall back to the first real card.
    EXPECT_FALSE(Find<AnimPresetCard>(QString::fromStdString(FirstClipAnim(ClipAnimSlot::In)))->isSelected());
    ASSERT_FALSE(Find<QWidget>("durationBar")->isHidden());
    // The box shows two decimals of the six that are stored.
    EXPECT_EQ(Find<QWidget>("enterBox")->findChild<QLineEdit*>()->text(), "0.70");
}

// A click on the marked card changes nothing and shows where its animation starts, on a picture's page and a text's.
TEST_F(AnimPages, TheMarkedCardOnlyShowsWhereItsAnimationStarts)
{
    // With an exit animation alone the exit page opens, and the card clicked below is already the
    // marked one.
    U7TrackClip* video = AnimatedVideo(false, true);
    draft.Set(video, {{"exit_anim_duration", "1.000000"}});
    std::string before = draft.Saved();
    Click(QString::fromStdString(FirstClipAnim(ClipAnimSlot::Out)));
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(draft->GetCurTime(), video->GetExitAnimPreviewTime());
    // If the preview time were 0, the equality above would hold even when the click moved nothing.
    EXPECT_GT(draft->GetCurTime().getFrameNo(), 0);

    U7TextClip* text = LoopingText();
    before = draft.Saved();
    Click(FirstTextAnim(TextAnimSlot::Loop));
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(draft->GetCurTime(), text->GetTextAnimPreviewTime(TextAnimSlot::Loop));
}

// The exit page is made when first shown, for the clip that the tab holds; removing the clip drops it from both.
TEST_F(AnimPages, TheAnimationTabMakesItsExitPageForItsClipAndDropsItFromBoth)
{
    U7TrackClip* video = AnimatedVideo(true, true);
    auto* enter = qobject_cast<ClipAnimPresetPage*>(panel.CurrentPage());
    ASSERT_TRUE(enter);
    // The tab is two levels above its page. The cast gives null if that nesting changes, and the
    // next line reports it.
    auto* tab = qobject_cast<ClipAnimPropertySub*>(enter->parentWidget()->parentWidget());
    ASSERT_TRUE(tab);
    // Counted before the exit page is asked for, to show that the tab starts with one page.
    EXPECT_EQ(tab->findChildren<ClipAnimPresetPage*>().size(), 1);
    ASSERT_TRUE(panel.changeToPage(Video_Anim_Out, video));
    auto* exit = qobject_cast<ClipAnimPresetPage*>(panel.CurrentPage());
    ASSERT_TRUE(exit && exit != enter);
    // The test never binds the new page itself; the tab has to hand over its clip.
    EXPECT_EQ(exit->GetBindClips(), std::vector{video});
    // The exit page shows the enter box too, because the clip has both animations.
    EXPECT_FALSE(Find<QWidget>("enterBox")->isHidden());
    TypeBox("exitBox", "0.6");
    EXPECT_EQ(Stored(video, "exit_anim_duration"), "0.600000");
    draft->RemoveClip(draft->GetSelectTrackClips(), {});
    // The signal is sent by hand so that the pages also go through a time update after their clip
    // has left the draft.
    Q_EMIT draft->updateTime(test::Frame(2));
    Settle();
    EXPECT_TRUE(enter->GetBindClips().empty());
    EXPECT_TRUE(exit->GetBindClips().empty());
}

TEST_F(AnimPages, ATextPageFoldsItsCardsAndKeepsItsBar)
{
    U7TrackClip* text = draft.AddText("a");
    draft.Set(text, {{"text_enter_anim", FirstTextAnim(TextAnimSlot::Enter).toStdString()}});
    draft->SelectTrackClip({text});
    ASSERT_TRUE(panel.changeToPage(Text_Anim_In, text));
    EXPECT_TRUE(qobject_cast<TextAnimPresetPage*>(panel.CurrentPage()));
    EXPECT_EQ(Find<QLabel>("typeTitle")->text(), "入场类型");
    // The same widget is checked after both presses: folding hides and shows the cards and must
    // not remake them.
    auto* cards = Find<QWidget>("scrollArea");
    ASSERT_TRUE(cards);
    Press("typeFold");
    EXPECT_TRUE(cards->isHidden());
    EXPECT_FALSE(Find<QWidget>("durationBar")->isHidden());
    Press("typeFold");
    EXPECT_FALSE(cards->isHidden());
}

// The tab makes its exit and loop pages when first shown, for the text it holds; a clip of another kind is none.
TEST_F(AnimPages, TheTextTabMakesItsPagesForItsTextAndDropsItFromAll)
{
    U7TrackClip* text = Animated(true, true, false);
    auto* enter = qobject_cast<TextAnimPresetPage*>(panel.CurrentPage());
    ASSERT_TRUE(enter);
    auto* tab = qobject_cast<TextAnimPropertySub*>(enter->parentWidget()->parentWidget());
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->findChildren<TextAnimPresetPage*>().size(), 1);
    ASSERT_TRUE(panel.changeToPage(Text_Anim_Loop, text));
    auto* loop = qobject_cast<TextAnimPresetPage*>(panel.CurrentPage());
    ASSERT_TRUE(loop && loop != enter);
    EXPECT_EQ(loop->GetBindClips(), std::vector{text});
    // The text has an enter animation but no loop, so the new page has to mark "none" for its own
    // slot.
    EXPECT_TRUE(Find<AnimPresetCard>("none")->isSelected());
    tab->BindTrackClip(draft.Add(Video()));
    EXPECT_TRUE(enter->GetBindClips().empty());
    // The text is bound again before it is removed; otherwise the enter page would be empty
    // already and the check below would prove nothing.
    tab->BindTrackClip(text);
    draft->RemoveClip({text}, {});
    Q_EMIT draft->updateTime(test::Frame(2));
    Settle();
    EXPECT_TRUE(enter->GetBindClips().empty());
    EXPECT_TRUE(loop->GetBindClips().empty());
}

// A text along a path has no animations: choosing one asks first, and turns the path off in the same step.
TEST_F(AnimPages, AnAnimationOnAPathTextTurnsThePathOffOnlyWhenTheUserAgrees)
{
    U7TrackClip* text = draft.AddText("a");
    draft.Set(text, {{"path_enabled", "1"}});
    draft->SelectTrackClip({text});
    ASSERT_TRUE(panel.changeToPage(Text_Anim_In, text));
    const std::string before = draft.Saved();
    const QString anim = FirstTextAnim(TextAnimSlot::Enter);
    // Escape comes first because a refusal must leave the draft untouched, so Return then starts
    // from the same baseline.
    for (const Qt::Key answer : {Qt::Key_Escape, Qt::Key_Return}) {
        // Click() does not return while the modal question is open. The answer must therefore come
        // from a timer that fires in the dialog's own event loop.
        QTimer answering;
        QObject::connect(&answering, &QTimer::timeout, [&] {
            // The timer repeats every 5 ms, since the dialog may not be open at the first timeout.
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                // Stopped before the key is sent, so that one question gets one answer.
                answering.stop();
                QTest::keyClick(dialog, answer);
            }
        });
        answering.start(5);
        Click(anim);
        Settle();
        if (answer == Qt::Key_Escape)
            EXPECT_EQ(draft.Saved(), before);
    }
    EXPECT_EQ(Stored(text, "text_enter_anim"), anim.toStdString());
    EXPECT_EQ(Stored(text, "path_enabled"), "0");
    EXPECT_TRUE(Find<AnimPresetCard>(anim)->isSelected());
    // The animation and the path switch were written together, so one undo has to restore both.
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

} // namespace
