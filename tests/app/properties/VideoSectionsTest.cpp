/*
 * Exercises the sections shown for selected video clips: background fill, drop shadow and custom
 * attributes. Tests set up one or two clips, select them, work the widgets and compare the stored
 * values. With two clips the widgets show what both share, and an edit is written to both. Where a
 * test keeps the saved draft and compares it after one undo, it proves that the edit was a single
 * step and left nothing behind. Attribute dialogs are answered by a timer that has to be running
 * before the click that opens them.
 */
#include "VideoPageFixture.h"

#include "clips/U7BackgroundFill.h"
#include "clips/U7VideoPropertyInterface.h"
#include "clips/VisualPropertyId.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "editing/commands/U7ClipCustomAttrCommand.h"
#include "properties/video/AddCustomizeAttrDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

namespace {

using Sections = test::VideoPanel;
using namespace VisualPropertyId;

TEST_F(Sections, BackgroundFillWritesEveryClipAndShowsWhatTheyShare)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    draft.Set(first, {{"bg_fill_enabled", "1"}});
    draft->SelectTrackClip({first, second});
    auto* enabled = Find<QCheckBox>("backgroundFillSwitch");
    // Only the first clip has the fill on, so the switch stands half-ticked, and the fill's rows
    // haven't been built: Find gives null for them.
    EXPECT_EQ(enabled->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(Find<QWidget>("bgFillType"));
    // From the half-ticked state a click turns the fill on for both clips, not off.
    QTest::mouseClick(enabled, Qt::LeftButton);
    EXPECT_EQ(Stored(second, "bg_fill_enabled"), "1");
    ASSERT_TRUE(Find<QWidget>("blurLevel40")->isVisible());

    // Now one clip is at 40 and the other at 70, so the row reads as mixed. The reset writes 40 to
    // both, and the button for 40 is ticked again because they agree.
    draft.Set(second, {{"bg_fill_blur_level", "70"}});
    EXPECT_TRUE(IsMixed("bgFillBlur"));
    Click("bgFillBlurReset");
    for (const U7TrackClip* clip : {first, second})
        EXPECT_EQ(Stored(clip, "bg_fill_blur_level"), "40");
    EXPECT_TRUE(Find<QPushButton>("blurLevel40")->isChecked());

    auto* type = Find<QComboBox>("bgFillType");
    type->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // has to send it.
    Q_EMIT type->activated(1);
    Click("bgFillColour#FF3B30");
    // The colour is stored in lower case, although the button's name has capitals.
    EXPECT_EQ(Stored(first, "bg_fill_color"), "#ff3b30");
    draft.prompts.colors = {QColor(10, 20, 30)};
    Click("bgFillCustomColour");
    // The queued colour answers the colour prompt: 10, 20 and 30 are 0a, 14 and 1e in hexadecimal.
    EXPECT_EQ(Stored(second, "bg_fill_color"), "#0a141e");
    draft.Undo();
    EXPECT_EQ(Stored(second, "bg_fill_color"), "#ff3b30");
}

TEST_F(Sections, AnInnerShadowTakesItsAngleAndColourInOneStep)
{
    U7TrackClip* video = draft.Add(Video());
    draft.Set(video, {{"drop_shadow_enabled", "1"}});
    draft->SelectTrackClip({video});
    const std::string before = draft.Saved();
    // This one click sets the kind, an angle of -45 and a light blue. All three have to go in a
    // single step, or the undo below would leave some of them behind.
    Click("shadowInner");
    const auto* shadow = dynamic_cast<U7VideoPropertyInterface*>(video);
    EXPECT_EQ(shadow->GetDropShadowKind(0), U7VideoPropertyInterface::DropShadowKind::Inner);
    EXPECT_EQ(shadow->GetDropShadowAngle(0), -45);
    EXPECT_EQ(shadow->GetDropShadowColor(0), QColor(173, 216, 230));
    EXPECT_EQ(Shown("shadowAngle"), "-45");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    // A transparent choice is stored opaque.
    draft.prompts.colors = {QColor(1, 2, 3, 0)};
    Click("shadowColour");
    EXPECT_EQ(shadow->GetDropShadowColor(0), QColor(1, 2, 3, 255));
}

TEST_F(Sections, TheShadowsAngleIsABoxAndADialAndItsOtherNumbersHaveSliders)
{
    U7TrackClip* video = draft.Add(Video());
    draft.Set(video, {{"drop_shadow_enabled", "1"}});
    draft->SelectTrackClip({video});
    // Only the first entry spells out std::pair. It fixes the element type of the list, and the
    // braces after it are converted to that type.
    for (const auto& [row, slider] :
         {std::pair{"shadowAngle", false}, {"shadowDistance", true}, {"shadowBlur", true}, {"shadowOpacity", true}})
        EXPECT_EQ(SliderOf(row) != nullptr, slider) << row;
    EXPECT_EQ(Find<QWidget>("shadowDial")->parentWidget(), Find("shadowAngle"));
    EXPECT_EQ(Find("shadowAngle")->findChild<NumberField*>()->GetLabel()->text(), "°");
    // The box alone still writes, within the angle's bounds.
    Type("shadowAngle", "200");
    // 200 is held at the upper bound of 180. It is neither refused nor turned round to -160.
    EXPECT_EQ(Animated(video, DropShadowAngle), "180");
}

TEST_F(Sections, TheShadowsTypesStayHiddenAndOneChosenSetsItsThreeNumbersInOneStep)
{
    U7TrackClip* video = draft.Add(Video());
    draft.Set(video, {{"drop_shadow_enabled", "1"}});
    draft->SelectTrackClip({video});
    ASSERT_TRUE(Find<QWidget>("shadowTypes"));
    // isHidden tells of the row itself, whatever its parents do. With the distance row visible on
    // the next line, this shows that just the types are put away and not the whole section.
    EXPECT_TRUE(Find<QWidget>("shadowTypes")->isHidden());
    EXPECT_TRUE(Find<QWidget>("shadowDistance")->isVisible());
    const std::string before = draft.Saved();
    // click() works on a hidden button, whereas a simulated mouse click needs a widget on screen.
    Find<QPushButton>("shadowType2")->click();
    // Type 2 brings distance 4, blur 5 and opacity 60. With the type itself that makes four
    // properties, and one undo must take back all of them.
    for (const auto& [id, value] :
         {std::pair{DropShadowType, "2"}, {DropShadowDistance, "4"}, {DropShadowBlur, "5"}, {DropShadowOpacity, "60"}})
        EXPECT_EQ(Animated(video, id), value) << id;
    EXPECT_EQ(Shown("shadowDistance"), "4");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(Sections, TickingTheShadowOpensItsSettings)
{
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    // Until the shadow has been ticked its rows don't exist at all, so there is no widget to ask
    // whether it is visible.
    EXPECT_FALSE(Find<QWidget>("shadowDistance"));
    Click("dropShadowSwitch");
    EXPECT_EQ(Stored(video, "drop_shadow_enabled"), "1");
    EXPECT_TRUE(Find<QWidget>("shadowDistance")->isVisible());
    EXPECT_EQ(Shown("shadowDistance"), "10");
}

TEST_F(Sections, TheShadowsRowsShowExactlyWhileItsSwitchIsOn)
{
    U7TrackClip* on = draft.Add(Video());
    U7TrackClip* unset = draft.Add(Video());
    draft.Set(on, {{"drop_shadow_enabled", "1"}});
    // The rows may be missing or built but hidden, depending on what was selected before. Both
    // count as not shown, and the null check keeps isVisible from being called on nothing.
    const auto rowsShown = [&] {
        const QWidget* distance = Find<QWidget>("shadowDistance");
        return distance && distance->isVisible();
    };
    draft->SelectTrackClip({on});
    EXPECT_TRUE(rowsShown());
    EXPECT_TRUE(Find<QWidget>("shadowOuter")->isVisible());
    EXPECT_FALSE(Find<QWidget>("dropShadowFold")->isVisible());
    for (const auto& clips : {std::vector{unset}, std::vector{on, unset}}) {
        draft->SelectTrackClip(clips);
        // Not ticked covers two states: plain off for the unset clip alone, and half-ticked for
        // the pair.
        EXPECT_NE(Find<QCheckBox>("dropShadowSwitch")->checkState(), Qt::Checked);
        EXPECT_FALSE(rowsShown()) << clips.size();
        EXPECT_FALSE(Find<QWidget>("shadowOuter")->isVisible()) << clips.size();
    }
    // Ticked, then unticked, over the two.
    Click("dropShadowSwitch");
    EXPECT_TRUE(rowsShown());
    Click("dropShadowSwitch");
    EXPECT_EQ(Stored(on, "drop_shadow_enabled"), "0");
    EXPECT_FALSE(rowsShown());
    // The first click put both clips on and the second put both off. The undo takes back just the
    // second, so the shadow is on for both and its rows return.
    draft.Undo();
    EXPECT_TRUE(rowsShown());
}

TEST_F(Sections, TheFillsRowsShowExactlyWhileItsSwitchIsOn)
{
    U7TrackClip* on = draft.Add(Video());
    U7TrackClip* unset = draft.Add(Video());
    draft.Set(on, {{"bg_fill_enabled", "1"}});
    const auto shown = [&](const char* name) {
        const QWidget* widget = Find<QWidget>(name);
        return widget && widget->isVisible();
    };
    const auto rowsShown = [&] { return shown("bgFillType"); };
    draft->SelectTrackClip({on});
    EXPECT_TRUE(rowsShown());
    EXPECT_TRUE(shown("blurLevel40"));
    EXPECT_FALSE(shown("backgroundFillFold"));
    // The rows were already built for the first selection, so this checks that they are hidden
    // again, not merely that they were never made.
    for (const auto& clips : {std::vector{unset}, std::vector{on, unset}}) {
        draft->SelectTrackClip(clips);
        EXPECT_NE(Find<QCheckBox>("backgroundFillSwitch")->checkState(), Qt::Checked);
        EXPECT_FALSE(rowsShown()) << clips.size();
        EXPECT_FALSE(shown("blurLevel40")) << clips.size();
    }
    // Ticked, then unticked, over the two.
    Click("backgroundFillSwitch");
    EXPECT_TRUE(rowsShown());
    Click("backgroundFillSwitch");
    EXPECT_EQ(Stored(on, "bg_fill_enabled"), "0");
    EXPECT_FALSE(rowsShown());
    // As the clicks took the pair from mixed to on and then to off, one undo leads back to on,
    // with the rows in view, and not to the mixed state.
    draft.Undo();
    EXPECT_TRUE(rowsShown());
}

// Sets the angle at the draft's current time through the command, without the panel. That is an
// undo step of its own, so a test keeps its saved text only after calling this.
void SetAngle(test::AppDraft& draft, U7TrackClip* clip, const std::string& angle)
{
    draft.Run(new U7AnimPropChangeCommand(draft.Cutter(), clip, clip->GetAnimProperty(DropShadowAngle),
                                          draft->GetCurTime(), angle));
}

TEST_F(Sections, ADialDragOverTwoClipsShowsLiveAndIsOneStepBackToEachOwnAngle)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    SetAngle(draft, first, "30");
    SetAngle(draft, second, "60");
    for (U7TrackClip* clip : {first, second})
        draft.Set(clip, {{"drop_shadow_enabled", "1"}});
    draft->SelectTrackClip({first, second});
    const std::string before = draft.Saved();
    auto* dial = Find<QWidget>("shadowDial");
    // The dial is 28 pixels wide: straight up from its centre is 90 degrees, left is 180.
    QTest::mousePress(dial, Qt::LeftButton, {}, {14, 2});
    // The angle is on the clip as soon as the dial is pressed, before any release, so the change
    // can be followed while dragging.
    EXPECT_EQ(Animated(first, DropShadowAngle), "90");
    QTest::mouseMove(dial, {2, 14});
    QTest::mouseRelease(dial, Qt::LeftButton, {}, {2, 14});
    for (U7TrackClip* clip : {first, second})
        EXPECT_EQ(Animated(clip, DropShadowAngle), "180");
    // The press and the move both wrote to both clips, yet one undo must restore 30 to the first
    // and 60 to the second, not one angle for the two.
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(Sections, AClickOnWhatTheClipsHaveAlreadyChangesNothing)
{
    U7TrackClip* video = draft.Add(Video());
    draft.Set(video, {{"bg_fill_enabled", "1"}, {"drop_shadow_enabled", "1"}});
    SetAngle(draft, video, "30");
    // Set last and by itself, so that the closing undo has a known step to take back: the type
    // from 2 to 0.
    draft.Set(video, {{"bg_fill_type", "2"}});
    draft->SelectTrackClip({video});
    const std::string before = draft.Saved();

    // The outer kind again keeps the chosen angle.
    Click("shadowOuter");
    EXPECT_EQ(Animated(video, DropShadowAngle), "30");
    auto* pattern = Find<QPushButton>(U7BackgroundFillPatterns().front().id);
    // The first pattern is ticked although none was chosen. A click on it must neither untick it
    // nor write it to the clip as a choice.
    ASSERT_TRUE(pattern->isChecked());
    Click(pattern->objectName());
    EXPECT_TRUE(pattern->isChecked());
    EXPECT_EQ(draft.Saved(), before);
    // No empty step was left: undo takes back the last real one.
    draft.Undo();
    EXPECT_EQ(Stored(video, "bg_fill_type"), "0");
}

/// Fills the dialog that the add button opens, once it shows, and confirms it if it can.
void AnswerAttributeDialog(const QString& name, int type, const QString& options, bool* couldConfirm = nullptr)
{
    // Asks again until the dialog shows.
    auto* poll = new QTimer;
    // Call this before the click that opens the dialog: the click doesn't return until the dialog
    // closes, and meanwhile the timer fires in the dialog's own event loop. If no dialog opens, it
    // keeps asking and answers the next one.
    poll->start(10);
    // The captures are copies, since this function has returned by the time the timer fires. The
    // flag that couldConfirm points to must live until the dialog has closed.
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<AddCustomizeAttrDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Deletion is deferred because the timer is the sender of the signal being handled here.
        poll->deleteLater();
        dialog->findChild<QLineEdit*>("nameEdit")->setText(name);
        dialog->findChild<QComboBox*>("typeCombo")->setCurrentIndex(type);
        dialog->findChild<QLineEdit*>("enumOptionsEdit")->insert(options);
        auto* confirm = dialog->findChild<QPushButton*>("confirmButton");
        if (couldConfirm)
            *couldConfirm = confirm->isEnabled();
        // A dialog that can't be confirmed has to be rejected, or its event loop would never end
        // and the test would hang.
        confirm->isEnabled() ? QTest::mouseClick(confirm, Qt::LeftButton) : dialog->reject();
    });
}

TEST_F(Sections, AttributesAreAddedChangedAndRemovedAsUndoSteps)
{
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    AnswerAttributeDialog("sex", 2, " 男 |女||  未知 ");
    Click("addAttrBtn");
    // The stored form is the chosen value, "||", then the options with "|" between them. Options
    // are trimmed and empty ones dropped, and the first is chosen to begin with.
    EXPECT_EQ(Stored(video, "clip_customize_sex"), "男||男|女|未知");

    auto* choice = Find<QWidget>("attr_sex")->findChild<QComboBox*>("editor");
    ASSERT_EQ(choice->count(), 3);
    choice->setCurrentIndex(1);
    Q_EMIT choice->activated(1);
    EXPECT_EQ(Stored(video, "clip_customize_sex"), "女||男|女|未知");

    // Starts as true, so that false can only have come from the dialog.
    bool couldConfirm = true;
    AnswerAttributeDialog("sex", 0, {}, &couldConfirm);
    Click("addAttrBtn");
    // The name is taken, so it can't be confirmed, even though type 0 differs from that of the
    // existing attribute.
    EXPECT_FALSE(couldConfirm);
    EXPECT_EQ(video->GetCustomizeAttrs().size(), 1u);

    AnswerAttributeDialog("done", 0, {});
    Click("addAttrBtn");
    auto* flag = Find<QWidget>("attr_done")->findChild<QComboBox*>("editor");
    flag->setCurrentIndex(1);
    Q_EMIT flag->activated(1);
    EXPECT_EQ(Stored(video, "clip_customize_done"), "1");
    draft.Undo();
    // The undo takes back the value and not the attribute, which reads "0" again instead of being
    // gone.
    EXPECT_EQ(Stored(video, "clip_customize_done"), "0");

    QTest::mouseClick(Find<QWidget>("attr_sex")->findChild<QPushButton*>("removeAttr"), Qt::LeftButton);
    EXPECT_FALSE(Find<QWidget>("attr_sex"));
    draft.Undo();
    EXPECT_TRUE(Find<QWidget>("attr_sex"));
}

TEST_F(Sections, AnAttributeHalfTypedWhenAnotherClipIsBoundGoesToNoClip)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    // Both have it, as when the clip type's registry gives it to every new clip.
    for (U7TrackClip* clip : {second, first})
        draft.Run(new U7ClipCustomAttrCommand(draft.Cutter(), clip, U7ClipCustomAttrCommand::OpType::Add, "note",
                                              CustomizeAttrManager::AttrType::String, false, "own"));
    draft->SelectTrackClip({first});
    auto* edit = Find<QWidget>("attr_note")->findChild<QLineEdit*>("editor");
    edit->setFocus();
    QTest::keyClicks(edit, " and new");
    // The focus is what this test turns on: an edit that is stored when it loses the focus may do
    // so just as the other clip is being bound.
    ASSERT_TRUE(edit->hasFocus());
    const std::string before = draft.Saved();
    draft->SelectTrackClip({second});
    Settle();
    // "own and new" here would mean that the text typed for the first clip had landed on the
    // second.
    EXPECT_EQ(Stored(second, "clip_customize_note"), "own");
    EXPECT_EQ(draft.Saved(), before);
    // No step was left either: undo takes back the last attribute made.
    draft.Undo();
    // The loop gave the attribute to the first clip last, so if the typing made no step, this is
    // the one that the undo removes.
    EXPECT_TRUE(first->GetCustomizeAttrs().empty());
}

TEST(EnumText, ReadsStoredFormsAsTheDialogWritesThem)
{
    // The first "||" parts the choice from the options. The later one only encloses an empty
    // option, which is dropped, and " 女 " is trimmed.
    EXPECT_EQ(AddCustomizeAttrDialog::ReadEnumText("女||男| 女 ||未知"),
              (std::pair<QString, QStringList>{"女", {"男", "女", "未知"}}));
    // Without "||" the whole text is both the choice and the only option.
    EXPECT_EQ(AddCustomizeAttrDialog::ReadEnumText("单个"), (std::pair<QString, QStringList>{"单个", {"单个"}}));
    // With no options after "||" the choice becomes the only one. It is trimmed in the list but
    // keeps its spaces as the choice.
    EXPECT_EQ(AddCustomizeAttrDialog::ReadEnumText(" a ||"), (std::pair<QString, QStringList>{" a ", {"a"}}));
}

} // namespace
