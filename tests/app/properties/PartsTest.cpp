/*
 * Tests the parts that property pages are made of: sliders bound to a clip or a transition, a
 * single row, a foldable section described by a table, and a curve editor. The bound sliders and
 * section rows turn mouse and key input into commands, and the cases compare the saved draft
 * before the edit, after it, and after Undo or Redo. EverySlider runs its cases over a table of
 * factories; a factory binds its slider and sets g_written, through which the case reads what was
 * written. The section cases build a page from kShadow and use the counter g_shown to tell whether
 * its rows were refreshed. The single row and the curve editor are tested without a draft, through
 * their signals and values.
 */
#include "clips/VisualPropertyId.h"
#include "editing/U7CommandManager.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "foundation/NumberText.h"
#include "plugins/U7Transition.h"
#include "properties/ClipPage.h"
#include "properties/parts/FoldableSection.h"
#include "properties/parts/PchipCurveEditor.h"
#include "properties/parts/PropertyRow.h"
#include "properties/parts/PropertySliders.h"
#include "shell/controls/AnimPropertyWidget.h"
#include "shell/controls/DoubleNumberBox.h"
#include "shell/controls/NumberField.h"
#include "shell/controls/U7Slider.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/Media.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QString Video()
{
    static const QString file = test::MakeVideo("video.mp4");
    return file;
}

QString Sound()
{
    static const QString file = test::MakeSound("sound.wav", 4);
    return file;
}

// A key that the clip does not report reads as an empty text, since the lookup in the map adds an
// empty entry for it.
std::string Stored(const U7TrackClip* clip, const std::string& key)
{
    ParamMap parameters;
    clip->GetParameters(parameters, false);
    return parameters[key];
}

// Evaluated at the play head's offset within the clip, so for a keyed property the result depends
// on where the play head stands. Channel 0 is the whole value of a plain number.
double ValueOf(U7TrackClip* clip, int id)
{
    return clip->GetAnimProperty(id)->EvaluateChannel(PlayHeadOffset(*clip), 0);
}

// Goes through a command, so it leaves an undo step of its own. A case that checks an undo has to
// save its starting state after calling this.
void SetAnim(test::AppDraft& draft, U7TrackClip* clip, int id, const std::string& value)
{
    draft.Run(new U7AnimPropChangeCommand(draft.Cutter(), clip, clip->GetAnimProperty(id), draft->GetCurTime(), value));
}

// Moves from a quarter to three quarters of the width at mid height: on a slider 280 pixels wide,
// from x 70 to x 210.
void DragAcross(QWidget* slider)
{
    const int y = slider->height() / 2;
    test::DragBetween(slider, {slider->width() / 4, y}, {slider->width() * 3 / 4, y});
}

/// What the slider under test writes, as text; set by the case that makes it.
std::function<std::string()> g_written;

/// A slider of each kind, bound as a page binds it.
struct SliderCase {
    const char* name;
    // Has to set g_written as well as bind the slider. The slider belongs to the given parent,
    // which deletes it; size and visibility are left to the caller.
    std::function<QSlider*(test::AppDraft&, QWidget*)> make;
};

class Bound : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 120);
        // Typing and focus need an active window. A failure here is fatal, so the test body is not
        // run.
        ASSERT_TRUE(test::ShowActive(window));
    }

    // Declared before the window because members are destroyed in reverse order: the window and
    // its sliders go first, while the clips they point to still exist.
    test::AppDraft draft;
    QWidget window;
};

class EverySlider : public Bound, public testing::WithParamInterface<SliderCase> {};

TEST_P(EverySlider, ADragAndAKeyAreEachOneUndoStepThatReturnsToTheStateBefore)
{
    QSlider* slider = GetParam().make(draft, &window);
    slider->setGeometry(0, 0, 280, 24);
    slider->show();
    // Read after the factory has run, because the clips it adds are undo steps too and must not be
    // part of what is undone below.
    const std::string before = draft.Saved();
    const std::string writtenBefore = g_written();

    // The press, the moves and the release have to end up as one command, or the single Undo below
    // would stop somewhere along the drag.
    DragAcross(slider);
    const std::string dragged = draft.Saved();
    EXPECT_NE(dragged, before);
    EXPECT_NE(g_written(), writtenBefore);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(g_written(), writtenBefore);
    draft.Redo();
    EXPECT_EQ(draft.Saved(), dragged);

    // Without a held handle: a step of its own.
    QTest::keyClick(slider, Qt::Key_PageDown);
    EXPECT_NE(draft.Saved(), dragged);
    // Had the key press been merged into the drag, this undo would go back past the dragged state
    // to the one before it.
    draft.Undo();
    EXPECT_EQ(draft.Saved(), dragged);
}

TEST_P(EverySlider, APressOnTheHandleIsNoEditAndLeavesNoUndoStep)
{
    QSlider* slider = GetParam().make(draft, &window);
    slider->setGeometry(0, 0, 280, 24);
    slider->show();
    // Both ends and two places between. On a slider with whole steps from -180 to 180, a share of
    // 0.37 gives -180 + 133 = -47.
    for (const double share : {0.0, 0.37, 0.6, 1.0}) {
        {
            // With its signals blocked the slider takes the value without reporting an edit. The
            // block ends at the closing brace, before the press, so that a wrong edit by the press
            // would be seen.
            const QSignalBlocker quiet(slider);
            slider->setValue(slider->minimum() + qRound((slider->maximum() - slider->minimum()) * share));
        }
        // Empties the undo list, so that CanUndo() below speaks of this press alone.
        U7CommandManager::Instance()->ClearAllCommands();
        const std::string before = draft.Saved();
        const int value = slider->value();
        // Worked out anew in each round, as the handle has moved with the value.
        const QPoint handle = test::HandleMiddle(*slider);
        QTest::mousePress(slider, Qt::LeftButton, {}, handle);
        // A hand never quite still: the pointer reported again where it was pressed.
        QTest::mouseMove(slider, handle);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, handle);
        EXPECT_EQ(slider->value(), value) << share;
        EXPECT_EQ(draft.Saved(), before) << share;
        EXPECT_FALSE(U7CommandManager::Instance()->CanUndo()) << share;
    }
}

TEST(PropertyRowSlider, APressOnTheHandleIsNoEditAndABesideItIsOne)
{
    PropertyRow row("透明度", NumberRange{.minimum = 0, .maximum = 1, .decimals = 2});
    row.resize(360, 30);
    ASSERT_TRUE(test::ShowActive(row));
    QList<std::pair<double, bool>> edits;
    // The row is bound to no clip here and reports edits through this signal alone. Uncommitted
    // ones are recorded as well, so a mere preview during the press on the handle would fail the
    // case too.
    QObject::connect(&row, &PropertyRow::edited, [&](double value, bool commit) { edits.append({value, commit}); });
    U7Slider* slider = row.Slider();
    for (const double value : {1.0, 0.35, 0.0}) {
        row.ShowValue(value);
        const QPoint handle = test::HandleMiddle(*slider);
        QTest::mousePress(slider, Qt::LeftButton, {}, handle);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, handle);
        EXPECT_TRUE(edits.isEmpty()) << value;
        EXPECT_EQ(row.Box()->value(), value);
    }
    // A click on the groove is one edit, to the value that the handle is then drawn at.
    const QPoint groove(slider->width() / 2, slider->height() / 2);
    QTest::mouseClick(slider, Qt::LeftButton, {}, groove);
    ASSERT_FALSE(edits.isEmpty());
    // Previews may come before it, but the last report of a click has to be the committed one.
    EXPECT_TRUE(edits.last().second);
    // Slider values map to whole pixels, so the handle may be drawn one pixel off the click.
    EXPECT_NEAR(test::HandleMiddle(*slider).x(), groove.x(), 1);
}

// Takes the bounds as doubles, so that one helper serves fractional ranges such as 0.1 to 1.5 and
// ranges in whole numbers. The parent owns the slider.
template <class Slider>
Slider* Make(QWidget* parent, double minimum, double maximum)
{
    auto* slider = new Slider(parent);
    slider->setRange(minimum, maximum);
    return slider;
}

// The returned function keeps the bare clip pointer and reads the property anew at each call, so
// it may be used only as long as the clip exists. As g_written outlives a case, the next factory
// has to replace it before it is called again.
std::function<std::string()> PropertyText(U7TrackClip* clip, int id)
{
    return [clip, id] { return clip->GetAnimProperty(id)->ToString(); };
}

INSTANTIATE_TEST_SUITE_P(Bound, EverySlider,
                         testing::Values(SliderCase{"FloatParameter",
                                                    [](test::AppDraft& draft, QWidget* parent) {
                                                        auto* slider = Make<U7FloatPropertySlider>(parent, 0, 2);
                                                        U7TrackClip* clip = draft.Add(Sound());
                                                        slider->SetClip(clip);
                                                        slider->SetProperty("fade_in");
                                                        g_written = [clip] { return Stored(clip, "fade_in"); };
                                                        return slider;
                                                    }},
                                         SliderCase{"IntParameter",
                                                    [](test::AppDraft& draft, QWidget* parent) {
                                                        auto* slider = Make<U7IntPropertySlider>(parent, 0, 10);
                                                        // On a range of 0 to 10, a page step of 1 lets the
                                                        // Page Down key move to the neighbouring value.
                                                        slider->setPageStep(1);
                                                        U7TrackClip* clip = draft.Add(Video());
                                                        slider->SetClip(clip);
                                                        slider->SetProperty("blend_mode");
                                                        g_written = [clip] { return Stored(clip, "blend_mode"); };
                                                        return slider;
                                                    }},
                                         SliderCase{"Keyframed",
                                                    [](test::AppDraft& draft, QWidget* parent) {
                                                        auto* slider = Make<U7IntAnimPropertySlider>(parent, -180, 180);
                                                        U7TrackClip* clip = draft.Add(Video());
                                                        slider->SetClip(clip);
                                                        slider->SetProperty(U7TrackClip::kRotationId);
                                                        g_written = PropertyText(clip, U7TrackClip::kRotationId);
                                                        return slider;
                                                    }},
                                         SliderCase{"KeyframedTenths",
                                                    [](test::AppDraft& draft, QWidget* parent) {
                                                        auto* slider = Make<U7IntAnimPropertySlider>(parent, 0, 50);
                                                        slider->SetValueScale(10, 0);
                                                        U7TrackClip* clip = draft.Add(Video());
                                                        slider->SetClip(clip);
                                                        slider->SetProperty(VisualPropertyId::Volume);
                                                        g_written = PropertyText(clip, VisualPropertyId::Volume);
                                                        return slider;
                                                    }},
                                         SliderCase{"ScaleKeepingRatio",
                                                    [](test::AppDraft& draft, QWidget* parent) {
                                                        auto* slider = Make<U7ScalePropertySlider>(parent, 10, 400);
                                                        // The slider runs in percent, so 10 to 400 stand for
                                                        // factors of 0.1 to 4.
                                                        slider->SetScaleDivisor(100);
                                                        slider->SetKeepRatio(true);
                                                        U7TrackClip* clip = draft.Add(Video());
                                                        slider->SetClip(clip);
                                                        // No property is set on this slider, which works on
                                                        // the clip's scale by itself. Reading the y half
                                                        // shows that it was written along with x.
                                                        g_written = PropertyText(clip, U7TrackClip::kScaleYId);
                                                        return slider;
                                                    }},
                                         SliderCase{"TransitionLength",
                                                    [](test::AppDraft& draft, QWidget* parent) {
                                                        U7TrackClip* first = draft.Add(Video());
                                                        // Placed at the end of the first clip, so that there
                                                        // is a joint for the fade added below.
                                                        draft.Add(Video(), first->GetEndPos(), 0);
                                                        auto* slider =
                                                            Make<U7FloatTransitionPropertySlider>(parent, 0.1, 1.5);
                                                        U7Transition* fade = draft.AddFade(first);
                                                        slider->SetTransition(fade);
                                                        // The length belongs to the transition and not to a
                                                        // clip, so it is read from there.
                                                        g_written = [fade] {
                                                            return std::to_string(fade->GetTimeLen());
                                                        };
                                                        return slider;
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Bound, AClipBoundWhileTheHandleIsHeldUndoesToItsOwnValue)
{
    // One kind of slider: make builds it bound to a clip, bind gives it another clip while the
    // handle is held, and written reads back the clip passed to it.
    struct Case {
        const char* name;
        std::function<QSlider*(QWidget*, U7TrackClip*)> make;
        std::function<std::string(U7TrackClip*)> written;
        std::function<void(U7TrackClip*)> bind;
        /// Gives the second clip a value of its own.
        std::function<void(U7TrackClip*)> differ;
    };
    // An undo during a drag may select another clip, which the page binds before the release.
    U7FloatPropertySlider* fade = nullptr;
    // Both pointers are filled by make and used by bind, so make has to run first. A pointer is
    // good only for its own round, as the slider is deleted at the end of it.
    U7IntAnimPropertySlider* rotation = nullptr;
    const Case cases[] = {
        {"parameter",
         [&](QWidget* parent, U7TrackClip* clip) {
             fade = Make<U7FloatPropertySlider>(parent, 0, 2);
             fade->SetProperty("fade_in");
             fade->SetClip(clip);
             return fade;
         },
         [](U7TrackClip* clip) { return Stored(clip, "fade_in"); }, [&](U7TrackClip* clip) { fade->SetClip(clip); },
         [&](U7TrackClip* clip) {
             draft.Set(clip, {{"fade_in", "0.300000"}});
         }},
        {"keyframed",
         [&](QWidget* parent, U7TrackClip* clip) {
             rotation = Make<U7IntAnimPropertySlider>(parent, -180, 180);
             rotation->SetProperty(U7TrackClip::kRotationId);
             rotation->SetClip(clip);
             return rotation;
         },
         [](U7TrackClip* clip) { return clip->GetAnimProperty(U7TrackClip::kRotationId)->ToString(); },
         [&](U7TrackClip* clip) { rotation->SetClip(clip); },
         [&](U7TrackClip* clip) { SetAnim(draft, clip, U7TrackClip::kRotationId, "-30"); }},
    };
    for (const Case& c : cases) {
        U7TrackClip* first = draft.Add(std::string(c.name) == "parameter" ? Sound() : Video());
        U7TrackClip* second = draft.Add(std::string(c.name) == "parameter" ? Sound() : Video());
        // Without a value of its own, the second clip would equal the first, and an undo to the
        // wrong clip's value would go unnoticed.
        c.differ(second);
        QSlider* slider = c.make(&window, first);
        slider->setGeometry(0, 0, 280, 24);
        slider->show();
        const std::string secondBefore = c.written(second);
        const int y = slider->height() / 2;
        QTest::mousePress(slider, Qt::LeftButton, {}, {slider->width() / 4, y});
        QTest::mouseMove(slider, {slider->width() * 3 / 4, y});
        // Bound with the button still down. The release then writes to the second clip, and the
        // undo has to return to what that clip held, not to what the first one held at the press.
        c.bind(second);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, {slider->width() * 3 / 4, y});
        EXPECT_NE(c.written(second), secondBefore) << c.name;
        draft.Undo();
        EXPECT_EQ(c.written(second), secondBefore) << c.name;
        // The next round puts its slider at the same place in the window, so this one goes first.
        delete slider;
    }
}

TEST_F(Bound, TheKeepRatioScaleFollowsItsOwnPairAndAScaleOfNothing)
{
    struct Case {
        // The x half of a pair; the y half has the next id.
        int id;
        const char* x;
        const char* y;
        double expectedY;
    };
    // At 200 %, y keeps its proportion to x; with x at 0 it takes the new value.
    for (const Case& c :
         {Case{U7TrackClip::kScaleXId, "1.0", "0.5", 1.0}, Case{U7TrackClip::kScaleXId, "0", "0.5", 2.0},
          Case{VisualPropertyId::MaskWidth, "100", "50", 1.0}}) {
        U7TrackClip* clip = draft.Add(Video());
        // As a draft may hold them: a command would keep them to what the controls offer.
        clip->GetAnimProperty(c.id)->SetValue(0, 0, c.x);
        clip->GetAnimProperty(c.id + 1)->SetValue(0, 0, c.y);
        // A child on the stack is destroyed before its parent and takes itself off the parent's
        // list, so the window does not delete it again.
        U7ScalePropertySlider slider(&window);
        slider.SetClip(clip);
        slider.SetProperty(c.id);
        slider.SetScaleDivisor(100);
        slider.SetKeepRatio(true);
        slider.setRange(0, 400);
        const std::string before = draft.Saved();
        // Setting the value from code is an edit as well, and it has to write both halves as one
        // step.
        slider.setValue(200);
        EXPECT_DOUBLE_EQ(ValueOf(clip, c.id), 2.0) << c.id;
        // The new y is the new x times the old y over the old x: 2.0 * 0.5 / 1.0 = 1.0, and for
        // the mask 2.0 * 50 / 100 = 1.0. With an old x of 0 there is no proportion to keep, so y
        // becomes 2.0 like x.
        EXPECT_DOUBLE_EQ(ValueOf(clip, c.id + 1), c.expectedY) << c.id;
        draft.Undo();
        EXPECT_EQ(draft.Saved(), before);
    }
}

TEST_F(Bound, AnUnboundSliderWritesNothingAndStillSignals)
{
    // The draft holds a clip although the slider is given none, so a write to the wrong place
    // would change the saved text.
    draft.Add(Video());
    U7IntAnimPropertySlider slider(&window);
    slider.setRange(0, 100);
    slider.setGeometry(0, 0, 200, 24);
    slider.show();
    QSignalSpy released(&slider, &QSlider::sliderReleased);
    const std::string before = draft.Saved();
    DragAcross(&slider);
    EXPECT_EQ(released.size(), 1);
    EXPECT_EQ(draft.Saved(), before);
}

// The drop shadow of videos, as a table.
constexpr int kShadowKeys[] = {50, 51, 52, 53, 54, 55, 56};
constexpr const char* kKinds[] = {"阴影", "内阴影"};
// Counts how often the opacity row is asked whether it is to be shown, which happens when the
// section refreshes its rows. The answer, ++g_shown > 0, is true, so the row stays visible and
// counting is the test's one side effect.
int g_shown = 0;
using Kind = ParamSpec::Kind;
// The two items are the captions for the two values in the range, 0 and 1.
constexpr ParamSpec kKind{
    .id = VisualPropertyId::DropShadowKind, .caption = "阴影", .kind = Kind::Choice, .range = {0, 1}, .items = kKinds};
constexpr ParamSpec kColour{.id = VisualPropertyId::DropShadowColor, .caption = "颜色", .kind = Kind::Colour};
constexpr ParamSpec kDistance{.id = VisualPropertyId::DropShadowDistance, .caption = "距离"};
constexpr ParamSpec kOpacity{.id = VisualPropertyId::DropShadowOpacity, .caption = "不透明度", .range = {0, 100}};
// The rows hold the addresses of the specs above, so the specs have to live as long as any page
// built from the table; at namespace scope they last for the whole run.
constexpr SectionRow kShadowRows[] = {
    {"kind", &kKind},
    {"colour", &kColour},
    {"distance", &kDistance},
    {"opacity", &kOpacity, [](const std::vector<U7TrackClip*>&) { return ++g_shown > 0; }},
};
// Names the parameter that the section's switch writes, as "1" when ticked and "0" when not.
constexpr SectionSpec kShadow{"shadow", "阴影效果", "drop_shadow_enabled", kShadowKeys, kShadowRows};

// The smallest page with one section. Binding, refreshing and the ticks of the play head come from
// ClipPage.
class SectionPage : public ClipPage {
public:
    // The base class is constructed before the member, so AddSection can already be called in the
    // initializer.
    explicit SectionPage(QWidget* parent) : ClipPage(PropertyPageId::Unknown, parent), section(AddSection(kShadow)) {}

    FoldableSection* section;
};

class Section : public Bound {
protected:
    // A member of the derived fixture is destroyed before those of the base, so the page goes
    // before its parent window and before the draft with the bound clips.
    SectionPage page{&window};

    // The rows are built when the section first opens. Before that the lookup gives null, so open
    // the section before calling this or Type.
    QString Shown(const char* row) { return page.findChild<PropertyRow*>(row)->findChild<QLineEdit*>()->text(); }
    void Type(const char* row, const QString& text)
    {
        auto* edit = page.findChild<PropertyRow*>(row)->findChild<QLineEdit*>();
        edit->setFocus();
        // Selects the old text so that the new one replaces it; the Return key below then commits
        // the edit.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void SetUp() override
    {
        Bound::SetUp();
        page.resize(300, 500);
        page.show();
    }
};

TEST_F(Section, TickingItsSwitchWritesTheKeyAndOpensIt)
{
    U7TrackClip* clip = draft.Add(Video());
    page.BindTrackClip(clip);
    // Binding a clip does not build the rows yet; opening the section does.
    EXPECT_FALSE(page.section->IsBuilt());
    const std::string before = draft.Saved();
    QTest::mouseClick(page.section->Switch(), Qt::LeftButton);
    EXPECT_EQ(Stored(clip, "drop_shadow_enabled"), "1");
    EXPECT_TRUE(page.section->IsOpen());
    ASSERT_TRUE(page.findChild<PropertyRow*>("distance"));
    // The rows were built after the clip was bound, so they have to fetch its value on their own.
    EXPECT_EQ(Shown("distance").toDouble(), ValueOf(clip, VisualPropertyId::DropShadowDistance));

    // Unticking leaves it open.
    QTest::mouseClick(page.section->Switch(), Qt::LeftButton);
    EXPECT_EQ(Stored(clip, "drop_shadow_enabled"), "0");
    EXPECT_TRUE(page.section->IsOpen());
    // Two clicks on the switch made two steps. Opening the section is not an edit, so two undos
    // lead back to the start.
    draft.Undo();
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(Section, AFoldedSectionIsNotRefreshedAtThePlayHeadUntilItOpens)
{
    page.BindTrackClip(draft.Add(Video()));
    page.section->SetOpen(true);
    // Opened and folded again so that the rows exist; in a section that was never opened there
    // would be nothing to refresh, and the case would pass for the wrong reason.
    page.section->SetOpen(false);
    const int shown = g_shown;
    for (int frame = 0; frame < 10; ++frame)
        page.UpdateClipAnimProperty(test::Frame(frame));
    page.Refresh();
    EXPECT_EQ(g_shown, shown);
    page.section->SetOpen(true);
    // Opening catches up with one refresh, however many ticks were missed while it was folded.
    EXPECT_EQ(g_shown, shown + 1);
    page.UpdateClipAnimProperty(test::Frame(3));
    EXPECT_EQ(g_shown, shown + 1) << "not keyed: no work at a tick";
}

TEST_F(Section, ItsRowsEditEveryClipAsOneStepAndShowMixedValues)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    SetAnim(draft, first, VisualPropertyId::DropShadowDistance, "10");
    SetAnim(draft, second, VisualPropertyId::DropShadowDistance, "30");
    page.BindTrackClips({first, second});
    page.section->SetOpen(true);
    EXPECT_TRUE(page.findChild<PropertyRow*>("distance")->findChild<NumberField*>()->IsMixed());
    // With several clips bound, the row hides its keyframe controls.
    EXPECT_TRUE(page.findChild<PropertyRow*>("distance")->findChild<AnimPropertyWidget*>()->isHidden());

    // Saved after the two values are set, so the undo has to lead back to 10 and 30 and not to
    // what the clips held when they were added.
    const std::string before = draft.Saved();
    Type("distance", "42");
    EXPECT_DOUBLE_EQ(ValueOf(first, VisualPropertyId::DropShadowDistance), 42);
    EXPECT_DOUBLE_EQ(ValueOf(second, VisualPropertyId::DropShadowDistance), 42);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_DOUBLE_EQ(ValueOf(first, VisualPropertyId::DropShadowDistance), 10);
    EXPECT_DOUBLE_EQ(ValueOf(second, VisualPropertyId::DropShadowDistance), 30);

    // A drag over both is one step back to each clip's own value.
    auto* slider = page.findChild<PropertyRow*>("distance")->findChild<QSlider*>();
    DragAcross(slider);
    // Where the drag ends depends on the slider's range, so the check is that both clips got the
    // same value.
    EXPECT_DOUBLE_EQ(ValueOf(first, VisualPropertyId::DropShadowDistance),
                     ValueOf(second, VisualPropertyId::DropShadowDistance));
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(Section, AColourRowShowsEachClipsColourAndWritesItAsOneStep)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    // The parts are red, green, blue and alpha: this is opaque red, which the button's style sheet
    // gives as #ff0000.
    SetAnim(draft, first, VisualPropertyId::DropShadowColor, "255|0|0|255");
    page.BindTrackClip(first);
    page.section->SetOpen(true);
    auto* button = page.findChild<QPushButton*>("colour");
    EXPECT_TRUE(button->styleSheet().contains("#ff0000")) << button->styleSheet().toStdString();

    page.BindTrackClips({first, second});
    // The first clip alone was made red, so the colours differ and the button says so with a text.
    EXPECT_FALSE(button->text().isEmpty()) << "mixed";
    const std::string before = draft.Saved();
    // The answer that the colour prompt will give, set before the click that asks for it.
    draft.prompts.colors = {QColor(0, 0, 255, 128)};
    QTest::mouseClick(button, Qt::LeftButton);
    for (U7TrackClip* clip : {first, second})
        EXPECT_EQ(Stored(clip, "drop_shadow_color"), "0|0|255|128");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(Section, UnbindingDropsTheClipsOfRowsAndKeyframeButtons)
{
    U7TrackClip* clip = draft.Add(Video());
    page.BindTrackClip(clip);
    page.section->SetOpen(true);
    page.UnbindTrackClip();
    // Takes back the adding of the clip, which was the last edit. The page has to have let go of
    // it first, hence the order of these two calls.
    draft.Undo();
    // Nothing is bound: a key, a tick and a refresh touch no freed clip.
    page.UpdateClipAnimProperty(test::Frame(1));
    page.Refresh();
    QTest::mouseClick(page.findChild<PropertyRow*>("distance")->findChild<QPushButton*>("label_key"), Qt::LeftButton);
    QTest::mouseClick(page.section->Switch(), Qt::LeftButton);
    // An empty layout shows that the undo did remove the clip and that the clicks after it put
    // nothing back.
    EXPECT_EQ(draft.Layout(), "");
}

class CurveEditor : public testing::Test {
protected:
    void SetUp() override
    {
        // With 8 pixels of inset on each side, 216 leaves a plot of 200: a pixel is 0.005 of the
        // curve, and the tolerance of 0.01 used below is two pixels.
        editor.resize(216, 216);
        ASSERT_TRUE(test::ShowActive(editor));
        // Two end points and one between them, which the cases can drag.
        editor.SetPoints({{0, 0}, {0.5, 0.8}, {1, 1}});
    }
    /// The widget position of a curve point; the plot is inset by 8 pixels.
    static QPoint At(double x, double y) { return {8 + static_cast<int>(x * 200), 208 - static_cast<int>(y * 200)}; }

    PchipCurveEditor editor;
};

TEST_F(CurveEditor, ADragIsOneEditThatEndsWithThePointWhereItWasLeft)
{
    QSignalSpy started(&editor, &PchipCurveEditor::editStarted);
    QSignalSpy finished(&editor, &PchipCurveEditor::editFinished);
    // In pixels this goes from (108, 48) to (128, 148): widget y grows downwards, so the lower
    // curve value has the larger y.
    test::DragBetween(&editor, At(0.5, 0.8), At(0.6, 0.3));
    EXPECT_EQ(started.size(), 1);
    ASSERT_EQ(finished.size(), 1);
    const std::vector<QPointF> points = editor.Points();
    // Still three points: the press took hold of the existing one and did not add another.
    ASSERT_EQ(points.size(), 3U);
    EXPECT_NEAR(points[1].x(), 0.6, 0.01);
    EXPECT_NEAR(points[1].y(), 0.3, 0.01);
    // Monotone between its points: no overshoot.
    for (double x = 0; x <= 1; x += 0.01)
        EXPECT_LE(editor.ValueAt(x), 1.0 + 1e-9);
}

TEST_F(CurveEditor, AClickAddsAPointAndARightClickRemovesIt)
{
    // This is pixel (58, 88), well away from the three points, so the click adds one there and the
    // curve then passes through it.
    QTest::mouseClick(&editor, Qt::LeftButton, {}, At(0.25, 0.6));
    ASSERT_EQ(editor.Points().size(), 4U);
    EXPECT_NEAR(editor.ValueAt(0.25), 0.6, 0.01);
    QTest::mouseClick(&editor, Qt::RightButton, {}, At(0.25, 0.6));
    EXPECT_EQ(editor.Points().size(), 3U);
    // The ends stay, and keep their x when dragged.
    QTest::mouseClick(&editor, Qt::RightButton, {}, At(0, 0));
    test::DragBetween(&editor, At(1, 1), At(0.7, 0.5));
    // Three points as before, so the right click on the first one removed nothing.
    ASSERT_EQ(editor.Points().size(), 3U);
    EXPECT_DOUBLE_EQ(editor.Points().front().x(), 0);
    EXPECT_DOUBLE_EQ(editor.Points().back().x(), 1);
    EXPECT_NEAR(editor.Points().back().y(), 0.5, 0.01);
}

TEST_F(CurveEditor, ShowingPointsEmitsNothingAndRefusesADisorderedList)
{
    QSignalSpy changed(&editor, &PchipCurveEditor::pointsChanged);
    QSignalSpy finished(&editor, &PchipCurveEditor::editFinished);
    editor.SetPoints({{0, 0}, {0.7, 0.2}, {0.3, 0.9}, {1, 1}});
    // The signals are for edits by hand, so a page can show stored points without writing them
    // back.
    EXPECT_EQ(changed.size() + finished.size(), 0);
    // The x values 0.7 and 0.3 are out of order, so the list is not taken. The editor does not
    // keep its earlier three points either, but falls back to two, a straight line that gives 0.5
    // at 0.5.
    EXPECT_EQ(editor.Points().size(), 2U);
    EXPECT_DOUBLE_EQ(editor.ValueAt(0.5), 0.5);
}

} // namespace
