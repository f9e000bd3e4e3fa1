/*
 * Drives the property page of text clips through its widgets and checks what the clips then store.
 * Most tests take one path: AddText puts a clip in the draft, Show selects it and lets the panel
 * settle, a fixture helper types, clicks or drags, and Stored or Animated reads the result back.
 * To prove that an edit is one step, a test keeps draft.Saved() from before it and compares after
 * a single Undo. TextFillLanguage builds a draft and a panel of its own for each language, and the
 * GradientBar tests work on the bar alone, with no draft or page behind it.
 */
#include "VideoPageFixture.h"

#include "editing/U7Cutter.h"
#include "kit/Translations.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/parts/PchipCurveEditor.h"
#include "properties/text/TextGradientBar.h"
#include "properties/text/TextPropertySub.h"
#include "properties/text/TextPropertyWidget.h"
#include "properties/video/Placement.h"
#include "resources/TextStylePresetStore.h"
#include "resources/dialogs/TextFeatureConflictDialog.h"
#include "shell/controls/AnimPropertyWidget.h"
#include "shell/controls/FontListPopup.h"
#include "shell/controls/U7FontComboBox.h"
#include "text/TextPathSpline.h"
#include "text/TextPropertyId.h"
#include "text/U7FontDatabase.h"
#include "text/U7TextClip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>

using enum PropertyPageId;

namespace {

using namespace TextPropertyId;

// The helpers read whatever the panel shows for the current selection, so a test calls Show before
// it looks for a widget.
class TextPage : public test::VideoPanel {
protected:
    // The downcast is unchecked and relies on draft.AddText creating a text clip. Every clip
    // starts at frame 0, so several clips of one test begin together.
    U7TextClip* AddText(const QString& words = "abc")
    {
        return static_cast<U7TextClip*>(draft.AddText(words, test::Frame(0)));
    }
    void Show(const std::vector<U7TrackClip*>& clips)
    {
        draft->SelectTrackClip(clips);
        // The widgets are looked up only after this, once the panel has followed the new
        // selection.
        Settle();
    }
    /// Sets a keyframed property's value without a step, as a stored draft would hold it.
    static void SetAnimated(U7TrackClip* clip, int id, const std::string& value)
    {
        clip->GetAnimProperty(id)->SetValue(0, 0, value);
    }
    // Null when the current host is of another type, so callers assert it before use.
    TextPropertyWidget* Host() { return qobject_cast<TextPropertyWidget*>(panel.CurrentHost()); }
    QStringList VisibleTitles()
    {
        QStringList shown;
        // Titles come in the order in which findChildren meets them and hidden ones are left out,
        // so a comparison with a list checks order as well as presence.
        for (const QPushButton* button : panel.CurrentHost()->findChildren<PropertyTitleButton*>()) {
            if (button->isVisible())
                shown.push_back(button->text());
        }
        return shown;
    }
    bool KeyButtonsShown()
    {
        const auto buttons = panel.CurrentPage()->findChildren<AnimPropertyWidget*>();
        // One visible button is enough. isVisible also takes the ancestors into account, so a
        // button inside a hidden row doesn't count, and a page without such buttons gives false.
        return std::ranges::any_of(buttons, [](const AnimPropertyWidget* b) { return b->isVisible(); });
    }
};

/// A typed value: the key or property it writes, and what that holds afterwards.
struct Typed {
    const char* row;
    const char* typed;
    // Used only when id is negative; the rows that write an animated property leave it empty.
    std::string key;
    // The animated property to read, or -1 for a value that is kept under a plain key.
    int id;
    std::string stored;
};

TEST_F(TextPage, EachTypedValueWritesItsKeyAsOneStep)
{
    // Two rows store something other than the typed text. charDist takes -30 but ends at -20, its
    // lower limit, and scaleHeight takes a percentage but stores a factor, so 150 becomes 1.5.
    const Typed cases[] = {
        {"fontSize", "400", {}, FontSize, "400"},
        {"charDist", "-30", "char_distance", -1, "-20"},
        {"lineDist", "12", "line_distance", -1, "12"},
        {"scaleHeight", "150", {}, U7TrackClip::kScaleYId, "1.5"},
        {"rotation", "33", {}, U7TrackClip::kRotationId, "33"},
        {"transparent", "40", {}, Transparent, "40"},
        {"posX", "120", {}, U7TrackClip::kPositionId, "120"},
    };
    U7TextClip* text = AddText();
    Show({text});
    for (const Typed& typed : cases) {
        // Taken anew in each round, because the redo at the end leaves the former rows' values in
        // the draft.
        const std::string before = draft.Saved();
        Type(typed.row, typed.typed);
        // The sign of id picks the reader: charDist has -1 and goes through its key, fontSize goes
        // through its property.
        EXPECT_EQ(typed.id < 0 ? Stored(text, typed.key) : Animated(text, typed.id), typed.stored) << typed.row;
        draft.Undo();
        EXPECT_EQ(draft.Saved(), before) << typed.row;
        draft.Redo();
    }
}

TEST_F(TextPage, ButtonsWriteTheirKeysAndShowTheirState)
{
    U7TextClip* text = AddText();
    Show({text});
    Click("b_btn");
    EXPECT_EQ(Stored(text, "isBold"), "1");
    EXPECT_TRUE(Find<QPushButton>("b_btn")->isChecked());
    // One press writes both alignment keys. Bottom stores 3 and 2; left then stores 0 and 3, so no
    // value of the former choice is left behind.
    Click("pushButton_align_bottom");
    EXPECT_EQ(Stored(text, "text_h_align"), "3");
    EXPECT_EQ(Stored(text, "text_v_align"), "2");
    Click("pushButton_align_left");
    EXPECT_EQ(Stored(text, "text_h_align"), "0");
    EXPECT_EQ(Stored(text, "text_v_align"), "3");
    Click("blendCB");
    EXPECT_EQ(Stored(text, "blend_enabled"), "1");
    // Saved after the other buttons were used, so the undo must take back the italic press alone
    // and leave bold, alignment and blend as they are.
    const std::string before = draft.Saved();
    Click("i_btn");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TextPage, TheCanvasButtonsPutTheBoxAgainstAnEdge)
{
    U7TextClip* text = AddText();
    Show({text});
    // Read before the first press, since the expected positions derive from the size and scale the
    // box had at the start.
    const ImageParam at = Placement::AtPlayHead(*text);
    const U7PreviewSetting& canvas = draft->GetPreviewSettings();
    const std::string before = draft.Saved();
    Click("pushButton_video_left");
    // Where it is already, a second press is no second step.
    Click("pushButton_video_left");
    // Positions are measured from the middle of the canvas to the middle of the box. A box 400
    // wide at scale 1 on a canvas 1920 wide gives (400 - 1920) / 2 = -760, which puts its left
    // edge on the canvas edge.
    EXPECT_EQ(Placement::AtPlayHead(*text).x, static_cast<int>((at.width * at.scaleX - canvas.width) / 2));
    EXPECT_EQ(Placement::AtPlayHead(*text).y, at.y);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    draft.Redo();
    Click("pushButton_video_top");
    // Y grows upwards, hence the swapped order of the subtraction: a box 100 high on a canvas 1080
    // high ends at (1080 - 100) / 2 = 490.
    EXPECT_EQ(Placement::AtPlayHead(*text).y, static_cast<int>((canvas.height - at.height * at.scaleY) / 2));
}

TEST_F(TextPage, ALockedScaleKeepsEachClipsRatioAsOneStep)
{
    U7TextClip* keeps = AddText();
    U7TextClip* free = AddText("de");
    draft.Set(keeps, {{"scale_same_ratio", "1"}});
    draft.Set(free, {{"scale_same_ratio", "0"}});
    // Gives this clip a ratio other than 1:1. With equal scales, copying X to Y would look the
    // same as keeping the ratio.
    SetAnimated(keeps, U7TrackClip::kScaleYId, "2");
    Show({keeps, free});
    // The two clips disagree about the lock, which the box shows as its third state.
    EXPECT_TRUE(Find<QCheckBox>("checkBox_scale")->checkState() == Qt::PartiallyChecked);
    const std::string before = draft.Saved();
    // The typed 150 percent sets X to 1.5 on both clips. The locked clip goes from 1 and 2 to 1.5
    // and 3, while the unlocked one keeps its Y of 1.
    Type("scale", "150");
    EXPECT_EQ(Animated(keeps, U7TrackClip::kScaleXId), "1.5");
    EXPECT_EQ(Animated(keeps, U7TrackClip::kScaleYId), "3");
    EXPECT_EQ(Animated(free, U7TrackClip::kScaleXId), "1.5");
    EXPECT_EQ(Animated(free, U7TrackClip::kScaleYId), "1");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TextPage, ADragOverSeveralClipsUndoesToEachOnesValue)
{
    U7TextClip* first = AddText();
    U7TextClip* second = AddText("de");
    // Different starting values, so an undo that put one common value back on both clips would
    // fail.
    SetAnimated(first, Transparent, "70");
    SetAnimated(second, Transparent, "90");
    draft.Set(first, {{"scale_same_ratio", "0"}});
    Show({first, second});
    EXPECT_TRUE(IsMixed("transparent"));
    // A drag gives both clips the same value, although they started apart.
    Drag("transparent");
    EXPECT_EQ(Animated(first, Transparent), Animated(second, Transparent));
    EXPECT_NE(Animated(first, Transparent), "70");
    EXPECT_NE(SliderOf("transparent")->value(), 100);
    draft.Undo();
    EXPECT_EQ(Animated(first, Transparent), "70");
    EXPECT_EQ(Animated(second, Transparent), "90");
    EXPECT_TRUE(IsMixed("transparent"));
    // With the values mixed again, the slider must return to 100 and not stay where the drag left
    // it or move to 70 or 90.
    EXPECT_EQ(SliderOf("transparent")->value(), 100);
    // A percentage is stored as a factor, also while it is dragged over several clips.
    auto* height = Find("scaleHeight")->findChild<QSlider*>();
    const int y = height->height() / 2;
    // Moves from a quarter to three quarters of the width at mid height, so the value changes
    // whatever the exact position of the handle.
    test::DragBetween(height, {height->width() / 4, y}, {height->width() * 3 / 4, y});
    // The bounds tell a factor from a percentage: 250 percent has to arrive as 2.5, while a raw
    // 250 would exceed 5. The check against 1 shows that the drag had an effect.
    const float dragged = first->GetAnimProperty(U7TrackClip::kScaleYId)->EvaluateChannel(0, 0);
    EXPECT_GT(dragged, 0.0F);
    EXPECT_LE(dragged, 5.0F);
    EXPECT_NE(dragged, 1.0F);
    EXPECT_EQ(Animated(second, U7TrackClip::kScaleYId), Animated(first, U7TrackClip::kScaleYId));
}

TEST_F(TextPage, SeveralClipsShowTheirDifferencesAndOnlyTheTextTitle)
{
    U7TextClip* first = AddText();
    U7TextClip* second = AddText("de");
    SetAnimated(first, FontSize, "40");
    SetAnimated(second, FontSize, "50");
    // Bold on one clip only. With both selected, the button must therefore stand unpressed.
    draft.Set(first, {{"isBold", "1"}});
    Show({first});
    EXPECT_EQ(VisibleTitles(), (QStringList{"文本", "动画", "朗读"}));
    EXPECT_TRUE(KeyButtonsShown());
    EXPECT_TRUE(Find<QPushButton>("savePresetButton")->isEnabled());
    // The boxes of X and Y stay in line, with the keyframe buttons of the position and without them.
    const auto boxEnd = [&](const char* row) {
        const QLineEdit* box = Find(row)->findChild<QLineEdit*>();
        // Mapped to window coordinates, because the two boxes sit in different rows and their own
        // coordinates can't be compared.
        return box->mapTo(box->window(), QPoint(box->width(), 0)).x();
    };
    EXPECT_EQ(boxEnd("posY"), boxEnd("posX"));
    Show({first, second});
    EXPECT_EQ(boxEnd("posY"), boxEnd("posX"));
    EXPECT_EQ(VisibleTitles(), QStringList{"文本"});
    EXPECT_TRUE(IsMixed("fontSize"));
    // A slider beside a mixed box stands at the box's default, not at the first clip's size.
    EXPECT_EQ(Find("fontSize")->findChild<QSlider*>()->value(), 60);
    EXPECT_FALSE(Find<QPushButton>("b_btn")->isChecked());
    EXPECT_FALSE(Find<QTextEdit>("textEdit")->isVisible());
    EXPECT_FALSE(KeyButtonsShown());
    EXPECT_FALSE(Find<QPushButton>("savePresetButton")->isEnabled());
    // Typing into a mixed box writes to the whole selection: 40 and 50 both become 44.
    Type("fontSize", "44");
    EXPECT_EQ(Animated(first, FontSize), "44");
    EXPECT_EQ(Animated(second, FontSize), "44");
}

TEST_F(TextPage, TheHostOpensItsPagesByTheirIds)
{
    U7TextClip* text = AddText();
    Show({text});
    TextPropertyWidget* host = Host();
    ASSERT_TRUE(host);
    // Text_Anim is an entry to a group of pages and not a page itself, so the page that opens
    // reports Text_Anim_In as its id.
    QWidget* entrance = host->SwitchToSubPage(Text_Anim);
    ASSERT_TRUE(entrance);
    EXPECT_EQ(qobject_cast<PropertyContentWidgetBase*>(entrance)->PageId(), Text_Anim_In);
    // The returned widget is the page now on show, not just one that was found.
    EXPECT_EQ(host->SwitchToSubPage(Text_Anim_Loop), panel.CurrentPage());
    QWidget* clone = host->SwitchToSubPage(Text_Read_Clone);
    ASSERT_TRUE(clone);
    EXPECT_EQ(qobject_cast<PropertyContentWidgetBase*>(clone)->PageId(), Text_Read_Clone);
    // An id that this host has no page for gives null.
    EXPECT_EQ(host->SwitchToSubPage(DecoratedLetter), nullptr);
    EXPECT_EQ(host->SwitchToSubPage(Text_Text), host->TextPage());
    Show({text, AddText("x")});
    // The host pointer from before is used again here, so this also relies on one host serving
    // both one clip and several.
    EXPECT_EQ(panel.CurrentPage(), host->TextPage());
}

TEST_F(TextPage, TheOutlineEditsTheChosenLayerAndGoesBackToTheInnerOne)
{
    U7TextClip* text = AddText();
    Show({text});
    Click("outlineSwitch");
    EXPECT_EQ(Stored(text, "enable_outline"), "1");
    auto* layers = Find<QComboBox>("comboBox_outline_index");
    ASSERT_TRUE(layers && layers->isVisible());
    // Switching the outline on selects the layer at index 2, and its width row is the one that
    // shows.
    EXPECT_EQ(layers->currentIndex(), 2);
    EXPECT_EQ(Shown("outlineWidth2"), "10");
    // Choosing another layer swaps the rows, so outlineWidth2 hides and outlineWidth0 becomes the
    // one to type into.
    layers->setCurrentIndex(0);
    EXPECT_FALSE(Find("outlineWidth2")->isVisible());
    Type("outlineWidth0", "5");
    EXPECT_EQ(Animated(text, OutlineWidth(0)), "5");
    test::ScriptedPrompts& prompts = draft.prompts;
    // Queued before the click, because the colour prompt takes its answer from here while the
    // click is being handled.
    prompts.colors = {QColor(255, 0, 0)};
    Click("outlineColour0");
    EXPECT_EQ(text->Style().GetOutLineColor(0, 0), QColor(255, 0, 0));
    // The new clip has no outline, so the layer box hides. Its index is back at 2 although 0 was
    // chosen last: the choice belongs to the page's visit to a clip and isn't carried over.
    Show({AddText("other")});
    EXPECT_EQ(layers->currentIndex(), 2);
    EXPECT_FALSE(layers->isVisible());
}

TEST_F(TextPage, AGradientDragIsOneStepThatRestoresTheStops)
{
    U7TextClip* text = AddText();
    Show({text});
    auto* mode = Find<QComboBox>("fillMode");
    mode->setCurrentIndex(2);
    // setCurrentIndex doesn't emit activated, which Qt sends only when a user picks an entry, so
    // the test sends it by hand.
    Q_EMIT mode->activated(2);
    ASSERT_EQ(Stored(text, "fill_mode"), "2");
    auto* bar = Find<TextGradientBar>("gradientBar");
    ASSERT_TRUE(bar->isVisible());
    const std::string before = draft.Saved();
    const std::string stops = Stored(text, "gradient_stops");
    const int y = bar->height() / 2;
    // The press lands on the first stop: the bar keeps a margin of 8 pixels, so position 0 is
    // drawn at x = 8.
    QTest::mousePress(bar, Qt::LeftButton, {}, {8, y});
    for (int x : {20, 40, 60, 60})
        QTest::mouseMove(bar, {x, y});
    QTest::mouseRelease(bar, Qt::LeftButton, {}, {60, y});
    // The moves preview the stops along the way, yet one undo must bring back the whole draft. A
    // step for each move would leave it part of the way.
    EXPECT_NE(Stored(text, "gradient_stops"), stops);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TextPage, MixedFillModesHideTheirRowsAndAPictureLeavesTheMode)
{
    U7TextClip* plain = AddText();
    U7TextClip* graded = AddText("de");
    draft.Set(graded, {{"fill_mode", "2"}});
    Show({plain, graded});
    auto* mode = Find<QComboBox>("fillMode");
    EXPECT_EQ(mode->currentText(), "多个值");
    // Colour, gradient and picture each belong to a fill mode, and two clips with different modes
    // have none in common to edit.
    for (const char* hidden : {"color_btn", "gradientBar", "texture_btn"})
        EXPECT_FALSE(Find<QWidget>(hidden)->isVisible()) << hidden;
    Show({plain});
    draft.prompts.files = {{Picture()}};
    Click("texture_btn");
    EXPECT_EQ(Stored(plain, "font_texture"), Picture().toStdString());
    // Choosing a picture writes its path and nothing else, so the mode stays at 0.
    EXPECT_EQ(Stored(plain, "fill_mode"), "0");
}

TEST(TextFillLanguage, TheGradientIsNamedAsSuchAndTheFadeTransitionKeepsItsName)
{
    // The same Chinese word has two English ones: the fill mode is a "Gradient", while a plain Tr
    // lookup gives "Fade". The fill rows can't take their text from that lookup, or the English
    // page would offer a "Fade" fill.
    for (const auto& [language, gradient, fade] :
         {std::tuple{test::Language::Chinese, "渐变", "渐变"}, {test::Language::English, "Gradient", "Fade"}}) {
        // Created before the panel, so the language is in place when the panel builds its texts.
        test::AppDraft draft(language);
        PropertyWidget panel;
        panel.resize(420, 900);
        ASSERT_TRUE(test::ShowActive(panel));
        U7TrackClip* text = draft.AddText("abc", test::Frame(0));
        draft.Set(text, {{"fill_mode", "2"}});
        draft->SelectTrackClip({text});
        // processEvents alone leaves deferred deletions pending here. They are flushed first, so
        // the lookups below don't meet widgets that are on their way out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        auto* mode = panel.CurrentPage()->findChild<QComboBox*>("fillMode");
        EXPECT_EQ(mode->itemText(2).toStdString(), gradient);
        EXPECT_EQ(mode->currentText().toStdString(), gradient);
        const auto* row =
            qobject_cast<CaptionRow*>(panel.CurrentPage()->findChild<QWidget*>("gradientBar")->parentWidget());
        ASSERT_TRUE(row && row->isVisible());
        EXPECT_EQ(row->Caption()->text().toStdString(), gradient);
        EXPECT_EQ(Tr("渐变").toStdString(), fade);
    }
}

TEST_F(TextPage, ACurveEditOverSeveralClipsUndoesToEachOnesCurve)
{
    U7TextClip* first = AddText();
    U7TextClip* second = AddText("de");
    // The curves differ in their number of points as well as in shape, so the undo has to restore
    // each list as a whole.
    draft.Set(first, {{"path_enabled", "1"}, {"path_progress", "0,0;0.5,0.8;1,1"}});
    draft.Set(second, {{"path_enabled", "1"}, {"path_progress", "0,0;1,0.6"}});
    Show({first, second});
    auto* curve = Find<PchipCurveEditor>("pathProgressEditor");
    ASSERT_TRUE(curve && curve->isVisible());
    // Read back from the clip and not copied from the literals above, so the comparison doesn't
    // depend on how the numbers are spelled in the store.
    const std::string firstCurve = Stored(first, "path_progress");
    const std::string secondCurve = Stored(second, "path_progress");
    // Drags at mid width from near the bottom to near the top, which gives both clips one common
    // curve.
    test::DragBetween(curve, {curve->width() / 2, curve->height() - 20}, {curve->width() / 2, 20});
    EXPECT_EQ(Stored(first, "path_progress"), Stored(second, "path_progress"));
    draft.Undo();
    EXPECT_EQ(Stored(first, "path_progress"), firstCurve);
    EXPECT_EQ(Stored(second, "path_progress"), secondCurve);
}

TEST_F(TextPage, PathTextAgainstAnAnimationAsksFirst)
{
    U7TextClip* text = AddText();
    draft.Set(text, {{"text_enter_anim", "fade_in"}});
    ASSERT_TRUE(text->HasTextAnim());
    Show({text});
    // Answers the question once it shows.
    const auto answer = [](int result) {
        auto* poll = new QTimer;
        // The question runs its own event loop inside the click, so code after the click can't
        // answer it. The timer is started beforehand and fires within that loop, looking every 10
        // ms for a visible dialog.
        QObject::connect(poll, &QTimer::timeout, [poll, result] {
            for (QWidget* shown : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<TextFeatureConflictDialog*>(shown); dialog && dialog->isVisible()) {
                    dialog->done(result);
                    // deleteLater and not delete, because this runs inside the timer's own signal.
                    poll->deleteLater();
                }
            }
        });
        poll->start(10);
    };
    answer(QDialog::Rejected);
    Click("pathTextCB");
    EXPECT_EQ(Stored(text, "path_enabled"), "0");
    // Qt has already ticked the box when the question appears, so after a refusal the page must
    // untick it to match the stored 0.
    EXPECT_EQ(Find<QCheckBox>("pathTextCB")->checkState(), Qt::Unchecked);
    const std::string before = draft.Saved();
    answer(QDialog::Accepted);
    Click("pathTextCB");
    EXPECT_EQ(Stored(text, "path_enabled"), "1");
    // Accepting removes the animation and switches the path on. Both belong to one step, as the
    // single undo below shows.
    EXPECT_FALSE(text->HasTextAnim());
    EXPECT_TRUE(Find("pathOffset")->isVisible());
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TextPage, ThePathRowsWriteTheirKeys)
{
    U7TextClip* text = AddText();
    draft.Set(text, {{"path_enabled", "1"}, {"path_duration_ms", "1500"}});
    Show({text});
    // The row shows whole seconds, so 1500 ms reads as 2.
    EXPECT_EQ(Shown("pathDuration"), "2");
    Type("pathDuration", "75");
    // Seconds are stored as milliseconds and stop at a minute: 75 is cut to 60 and kept as 60000.
    EXPECT_EQ(Stored(text, "path_duration_ms"), "60000");
    Type("pathOffset", "30");
    EXPECT_EQ(Stored(text, "path_offset"), "30");
    Click("pathLoopCB");
    EXPECT_EQ(Stored(text, "path_loop"), "1");
}

TEST_F(TextPage, TheCurveButtonAddsAPointAtThePlayHeadAndRemovesTheSelectedOne)
{
    U7TextClip* text = AddText();
    draft.Set(text, {{"path_enabled", "1"}});
    Show({text});
    auto* button = Find<QPushButton>("pathCurveAddBtn");
    // The play head is still at the start, where the curve has an end point already.
    Click("pathCurveAddBtn");
    EXPECT_EQ(text->GetPathProgressCurve().size(), 2U) << "no point at the very start";
    const U7Time middle = test::Frame(text->GetDuration().getFrameNo() / 2);
    draft->SetPlayPos(middle);
    // Setting the position is followed by the tick that the page listens to, so the button acts on
    // the new time.
    Q_EMIT draft->updateTime(middle);
    const std::string before = draft.Saved();
    Click("pathCurveAddBtn");
    ASSERT_EQ(text->GetPathProgressCurve().size(), 3U);
    // The play head sits on a whole frame, so the point may lie slightly off the exact middle.
    EXPECT_NEAR(text->GetPathProgressCurve()[1].x(), 0.5, 0.02);
    // A new point is selected at once, which turns the button into the one that removes it.
    EXPECT_EQ(button->text(), "-");
    Click("pathCurveAddBtn");
    EXPECT_EQ(text->GetPathProgressCurve().size(), 2U);
    EXPECT_EQ(button->text(), "+");
    draft.Undo();
    // Adding and removing were a step each, so it takes two undos to get back.
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    // The keys remove the selected point too, as one step, and never an end point.
    auto* curve = Find<PchipCurveEditor>("pathProgressEditor");
    Click("pathCurveAddBtn");
    ASSERT_EQ(text->GetPathProgressCurve().size(), 3U);
    QTest::keyClick(curve, Qt::Key_Delete);
    EXPECT_EQ(text->GetPathProgressCurve().size(), 2U);
    QTest::keyClick(curve, Qt::Key_Backspace);
    EXPECT_EQ(text->GetPathProgressCurve().size(), 2U);
    // One undo restores the third point, which shows that the Backspace with nothing to remove
    // left no step behind.
    draft.Undo();
    EXPECT_EQ(text->GetPathProgressCurve().size(), 3U);
}

TEST_F(TextPage, APressOnTheProgressCurveAddsAPointThereAndAPressBesideItNothing)
{
    U7TextClip* text = AddText();
    draft.Set(text, {{"path_enabled", "1"}});
    Show({text});
    auto* curve = Find<PchipCurveEditor>("pathProgressEditor");
    // The straight default curve runs through the middle of the editor.
    const QPoint middle(curve->width() / 2, curve->height() / 2);
    const std::string before = draft.Saved();
    // Right above the middle point but far from the line, so neither a point nor a step may come
    // of it.
    QTest::mouseClick(curve, Qt::LeftButton, {}, {middle.x(), 12});
    EXPECT_EQ(text->GetPathProgressCurve().size(), 2U);
    EXPECT_EQ(draft.Saved(), before);
    QTest::mouseClick(curve, Qt::LeftButton, {}, middle);
    ASSERT_EQ(text->GetPathProgressCurve().size(), 3U);
    EXPECT_NEAR(text->GetPathProgressCurve()[1].x(), 0.5, 0.02);
    // The point is put on the curve itself. On the straight default y equals x, so a press that
    // lands at 0.497 gives 0.497 for both. The looser limit on x above allows for whole pixels.
    EXPECT_NEAR(text->GetPathProgressCurve()[1].y(), text->GetPathProgressCurve()[1].x(), 1e-6);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TextPage, SavingAStyleNeedsOneClipAndSaysWhereItWent)
{
    U7TextClip* text = AddText();
    Show({text});
    QSignalSpy said(draft.Cutter(), &U7Cutter::timelinePrompt);
    // The store is shared by the whole process, so the test counts from what it holds now and
    // doesn't expect it to be empty.
    const auto count = TextStylePresetStore::Instance().Presets().size();
    Click("savePresetButton");
    EXPECT_EQ(TextStylePresetStore::Instance().Presets().size(), count + 1);
    EXPECT_EQ(said.size(), 1);
    Show({text, AddText("x")});
    // Two clips disable the button, and Qt's click() does nothing on a disabled one, so the count
    // must stay.
    Find<QPushButton>("savePresetButton")->click();
    EXPECT_EQ(TextStylePresetStore::Instance().Presets().size(), count + 1);
}

TEST_F(TextPage, APickedFontIsSetOnTheBoundTextEvenWhenTheChooserShowsItAlready)
{
    const QStringList families = FontListPopup::LocalFamilies();
    ASSERT_FALSE(families.isEmpty());
    const QString shown = families.front();
    ASSERT_TRUE(U7FontDatabase::GetInstance()->HasFont(shown));
    U7TextClip* first = AddText();
    draft.Set(first, {{"font", shown.toStdString()}});
    // A stored font that this machine lacks: the chooser keeps showing the first text's family.
    U7TextClip* second = AddText("x");
    second->SetParameters({{"font", "No Such Family"}});
    Show({first});
    // The order matters: the first text sets the chooser to the family, and the second, whose font
    // is missing, leaves it there. That is the state the test needs.
    Show({second});
    auto* box = Find<U7FontComboBox>("fontBox");
    ASSERT_EQ(box->currentFont(), shown);

    const auto pick = [&](const QString& family) {
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        auto* list = box->findChild<FontListPopup*>()->findChild<QListWidget*>();
        const QList<QListWidgetItem*> items = list->findItems(family, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty());
        // The click below uses the item's rectangle in the viewport, which can be hit only once
        // the item is scrolled into view.
        list->scrollToItem(items.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.front()).center());
        Settle();
    };
    const std::string before = draft.Saved();
    pick(shown);
    // The chooser showed this family before the pick. If it reported nothing but changes, the clip
    // would keep "No Such Family".
    EXPECT_EQ(Stored(second, "font"), shown.toStdString());
    EXPECT_EQ(Stored(first, "font"), shown.toStdString());
    // Picked again, it changes nothing and is no step: one undo returns to before the first pick.
    pick(shown);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TextPage, MarkupStaysWordsAndTheEditWritesThem)
{
    U7TextClip* text = AddText("<b>a</b>");
    Show({text});
    auto* edit = Find<QTextEdit>("textEdit");
    // Text taken as rich text would read "a" here, with the tags gone.
    EXPECT_EQ(edit->toPlainText(), "<b>a</b>");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(Stored(text, "text"), "");
}

// The gradient bar alone.

class GradientBar : public testing::Test {
protected:
    void SetUp() override
    {
        // A width of 216 leaves 200 pixels for the stops between margins of 8, which is what At
        // counts on.
        bar.resize(216, 28);
        bar.show();
    }
    // Turns a stop position into a pixel: 0 gives 8, 0.5 gives 108 and 1 gives 208.
    QPoint At(float position) const { return {static_cast<int>(8 + 200 * position), 14}; }

    // Declared before the bar, so it is constructed first and outlives it.
    test::AppSession session;
    TextGradientBar bar;
};

TEST_F(GradientBar, APressWithoutAMoveCancelsAndADragSortsOnRelease)
{
    bar.SetStops({{0, Qt::red}, {0.5F, Qt::green}, {1, Qt::blue}});
    QSignalSpy began(&bar, &TextGradientBar::stopsDragBegan);
    QSignalSpy canceled(&bar, &TextGradientBar::stopsDragCanceled);
    QSignalSpy preview(&bar, &TextGradientBar::stopsPreview);
    QSignalSpy edited(&bar, &TextGradientBar::stopsEdited);
    QTest::mousePress(&bar, Qt::LeftButton, {}, At(0));
    // One pixel each way is too little to count as a drag, so the release cancels what the press
    // began and reports no edit.
    QTest::mouseMove(&bar, At(0) + QPoint(1, 1));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, At(0));
    EXPECT_EQ(began.size(), 1);
    EXPECT_EQ(canceled.size(), 1);
    EXPECT_TRUE(edited.isEmpty());
    QTest::mousePress(&bar, Qt::LeftButton, {}, At(0));
    QTest::mouseMove(&bar, At(0.75F));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, At(0.75F));
    ASSERT_FALSE(preview.isEmpty());
    const auto unsorted = preview.last().at(0).value<std::vector<TextGradientStop>>();
    // While dragging, the list keeps its order: red stands at 0.75 but is still first, before
    // green at 0.5, so the dragged stop keeps its index.
    EXPECT_GT(unsorted.front().position, unsorted[1].position);
    ASSERT_EQ(edited.size(), 1);
    // The release sorts by position into green, red, blue. Red moves to index 1 and the selection
    // goes with it.
    EXPECT_EQ(bar.Stops()[1].color, QColor(Qt::red));
    EXPECT_EQ(bar.SelectedIndex(), 1);
}

TEST_F(GradientBar, AddsUpToTenStopsAndKeepsTwo)
{
    QSignalSpy edited(&bar, &TextGradientBar::stopsEdited);
    // Eleven double clicks, spread from 1/12 to 11/12 of the bar, ask for more stops than the
    // limit lets in.
    for (int i = 1; i < 12; ++i)
        QTest::mouseDClick(&bar, Qt::LeftButton, {}, At(i / 12.0F));
    EXPECT_EQ(bar.Stops().size(), 10U);
    // An empty list isn't kept: the bar falls back to its two default stops.
    bar.SetStops({});
    EXPECT_EQ(TextGradientFill::EncodeStops(bar.Stops()), "0.0000,255,255,255,255;1.0000,47,107,255,255");
    // Selects the last stop, so the refusal to delete comes from there being just two stops and
    // not from a missing selection.
    QTest::mousePress(&bar, Qt::LeftButton, {}, At(1));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, At(1));
    EXPECT_FALSE(bar.CanDeleteSelected());
    const auto before = edited.size();
    bar.SetMixed(true);
    QTest::mousePress(&bar, Qt::LeftButton, {}, At(0.3F));
    // On a mixed bar the press alone is an edit, before any release. It gives the clips common
    // stops and so ends the mixed state.
    EXPECT_EQ(edited.size(), before + 1);
    EXPECT_FALSE(bar.IsMixed());
}

} // namespace
