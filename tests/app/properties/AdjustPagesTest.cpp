#include "VideoPageFixture.h"

#include "clips/U7VideoPropertyInterface.h"
#include "clips/VisualPropertyId.h"
#include "kit/Translations.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/parts/PchipCurveEditor.h"
#include "properties/video/adjust/ColorWheel.h"
#include "properties/video/adjust/VideoAdjustPages.h"
#include "properties/video/adjust/VideoAdjustPropertySub.h"
#include "shell/U7Controller.h"
#include "shell/controls/AnimPropertyWidget.h"

#include <QLabel>

namespace {

using Adjust = test::VideoPanel;
using namespace VisualPropertyId;
using enum PropertyPageId;

class AdjustPages : public Adjust {
protected:
    /// Selects the clips as the user does and opens the page of the colour tab.
    void Open(const std::vector<U7TrackClip*>& clips, PropertyPageId page)
    {
        draft->SelectTrackClip(clips);
        Settle();
        auto* host = qobject_cast<PropertyWidgetBase*>(panel.CurrentHost());
        ASSERT_TRUE(host);
        ASSERT_TRUE(host->SwitchToSubPage(page)) << int(page);
        Settle();
    }
    static double Value(U7TrackClip* clip, int id) { return clip->GetAnimProperty(id)->EvaluateChannel(0, 0); }
    /// The colour tab that holds the page on show.
    VideoAdjustPropertySub* Tab()
    {
        for (QWidget* widget = panel.CurrentPage(); widget; widget = widget->parentWidget()) {
            if (auto* tab = qobject_cast<VideoAdjustPropertySub*>(widget))
                return tab;
        }
        return nullptr;
    }
    bool KeyButtonsShown()
    {
        const auto buttons = panel.CurrentPage()->findChildren<AnimPropertyWidget*>();
        return std::ranges::any_of(buttons, [](const AnimPropertyWidget* b) { return b->isVisible(); });
    }
    /// The widget position of a curve point; the editor's plot is inset by 8 pixels.
    static QPoint On(const QWidget* editor, double x, double y)
    {
        return {8 + static_cast<int>(x * (editor->width() - 16)),
                editor->height() - 8 - static_cast<int>(y * (editor->height() - 16))};
    }
};

struct TypedEdit {
    PropertyPageId page;
    const char* row;
    const char* typed;
    int id;
    double stored;
    /// Empty when the page has no switch.
    std::string enable;
};

const TypedEdit kTypedEdits[] = {
    {Video_Adjust_Base, "temperature", "50", FirstAdjustment, 0.5, ""},
    {Video_Adjust_Base, "black", "-30", FirstAdjustment + 8, -0.3, ""},
    {Video_Adjust_HSL, "hslSaturation0", "-40", FirstHslSaturation, -40, "adjust_hsl_enable"},
    {Video_Adjust_Wheel, "wheelLuma1", "30", FirstWheel + 5, 30, "adjust_wheel_enable"},
};

TEST_F(AdjustPages, ATypedValueIsStoredAndTurnsItsSectionOnInTheSameStep)
{
    for (const QString& file : {Video(), Picture()}) {
        U7TrackClip* clip = draft.Add(file);
        for (const TypedEdit& edit : kTypedEdits) {
            Open({clip}, edit.page);
            const std::string before = draft.Saved();
            Type(edit.row, edit.typed);
            EXPECT_NEAR(Value(clip, edit.id), edit.stored, 1e-4) << edit.row;
            if (!edit.enable.empty())
                EXPECT_EQ(Stored(clip, edit.enable), "1") << edit.row;
            draft.Undo();
            EXPECT_EQ(draft.Saved(), before) << edit.row;
        }
    }
}

TEST_F(AdjustPages, ADragOverSeveralClipsIsOneStepBackToEachClipsOwnValue)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Picture());
    draft.Set(second, {{"adjust_hsl_enable", "1"},
                       {"adjust_hsl_param", "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                                            "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 25"}});
    Open({first, second}, Video_Adjust_HSL);
    Click("hslBand7");
    EXPECT_TRUE(IsMixed("hslLightness7"));
    const std::string before = draft.Saved();
    Drag("hslLightness7");
    EXPECT_LT(Value(first, FirstHslLightness + 7), 0);
    EXPECT_EQ(Value(first, FirstHslLightness + 7), Value(second, FirstHslLightness + 7));
    EXPECT_EQ(Stored(first, "adjust_hsl_enable"), "1");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(Value(second, FirstHslLightness + 7), 25);
    EXPECT_EQ(Stored(first, "adjust_hsl_enable"), "0");
}

TEST_F(AdjustPages, AWheelDragSetsHueAndSaturationOfEveryClipAsOneStep)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    draft.Set(second, {{"adjust_wheel_enable", "1"}, {"adjust_wheel_param", "0, 0, 0, 0, 0, 0, 200, 50, 0"}});
    Open({first, second}, Video_Adjust_Wheel);
    auto* highlights = Find<ColorWheel>("wheel2");
    ASSERT_TRUE(highlights);
    const std::string before = draft.Saved();
    const QPoint centre(highlights->width() / 2, highlights->height() / 2);
    test::DragBetween(highlights, centre, centre - QPoint(0, highlights->height() / 4));
    for (U7TrackClip* clip : {first, second}) {
        EXPECT_EQ(Value(clip, FirstWheel + 6), 90);
        EXPECT_GT(Value(clip, FirstWheel + 7), 30);
        EXPECT_EQ(Stored(clip, "adjust_wheel_enable"), "1");
    }
    EXPECT_EQ(highlights->Hue(), 90);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(Value(second, FirstWheel + 6), 200);

    // A click on the centre of a neutral wheel that is on moves nothing and is no step: undo takes back the drag.
    draft.Redo();
    const std::string dragged = draft.Saved();
    auto* shadows = Find<ColorWheel>("wheel0");
    QTest::mouseClick(shadows, Qt::LeftButton, {}, QPoint(shadows->width() / 2, shadows->height() / 2));
    EXPECT_EQ(draft.Saved(), dragged);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(AdjustPages, ACurveEditOverSeveralClipsUndoesEachToItsOwnCurve)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    draft.Set(first, {{"adjust_curve_enable", "1"},
                      {"adjust_curve_luma", "0, 0, 0.5, 0.7, 1, 1"},
                      {"adjust_curve_r", "0, 0.1, 1, 0.9"}});
    draft.Set(second, {{"adjust_curve_enable", "1"}, {"adjust_curve_luma", "0, 0.2, 1, 0.8"}});
    const std::string before = draft.Saved();
    Open({first, second}, Video_Adjust_Curve);
    // Showing the curve writes nothing.
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_TRUE(Find<QLabel>("curveMixed")->isVisible());

    auto* editor = Find<PchipCurveEditor>("curveEditor");
    test::DragBetween(editor, On(editor, 0.5, 0.7), On(editor, 0.5, 0.3));
    for (U7TrackClip* clip : {first, second})
        EXPECT_EQ(Stored(clip, "adjust_curve_luma").substr(0, 7), "0, 0, 0") << Stored(clip, "adjust_curve_luma");
    EXPECT_EQ(Stored(first, "adjust_curve_r"), "0, 0.1, 1, 0.9");
    EXPECT_FALSE(Find<QLabel>("curveMixed")->isVisible());
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(Stored(second, "adjust_curve_luma"), "0, 0.2, 1, 0.8");

    // A channel of its own, with a fresh section: turned on in the same step.
    U7TrackClip* plain = draft.Add(Video());
    Open({plain}, Video_Adjust_Curve);
    Click("curveChannel3");
    const std::string plainBefore = draft.Saved();
    editor = Find<PchipCurveEditor>("curveEditor");
    QTest::mouseClick(editor, Qt::LeftButton, {}, On(editor, 0.5, 0.8));
    EXPECT_EQ(Stored(plain, "adjust_curve_enable"), "1");
    EXPECT_EQ(Stored(plain, "adjust_curve_luma"), "");
    EXPECT_NE(Stored(plain, "adjust_curve_b"), "");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), plainBefore);

    // A click on a point that moves nothing is no step: the next undo takes back the curve that was set.
    draft.Set(plain, {{"adjust_curve_enable", "1"}, {"adjust_curve_b", "0, 0, 0.5, 0.8, 1, 1"}});
    QTest::mouseClick(editor, Qt::LeftButton, {}, On(editor, 0.5, 0.8));
    EXPECT_EQ(Stored(plain, "adjust_curve_b"), "0, 0, 0.5, 0.8, 1, 1");
    draft.Undo();
    EXPECT_EQ(Stored(plain, "adjust_curve_b"), "");

    // A reset turns no section on: on a fresh clip it changes nothing and is no step.
    U7TrackClip* fresh = draft.Add(Video());
    Open({fresh}, Video_Adjust_Curve);
    Click("curveChannel2");
    const std::string freshBefore = draft.Saved();
    Click("curveReset");
    EXPECT_EQ(draft.Saved(), freshBefore);
    draft.Set(fresh, {{"adjust_curve_enable", "1"}, {"adjust_curve_g", "0, 0.2, 1, 1"}});
    Click("curveReset");
    EXPECT_EQ(Stored(fresh, "adjust_curve_g"), "");
    draft.Undo();
    EXPECT_EQ(Stored(fresh, "adjust_curve_g"), "0, 0.2, 1, 1");
}

TEST_F(AdjustPages, TheCurveChannelBeingEditedStandsOutFromTheOthers)
{
    Open({draft.Add(Video())}, Video_Adjust_Curve);
    // The button's face, away from its caption.
    const auto face = [this](int channel) {
        auto* button = Find<QWidget>(QString("curveChannel%1").arg(channel));
        return button->grab().toImage().pixelColor(4, button->height() / 2);
    };
    // Apart by more than a shade that the eye would miss.
    const auto apart = [](const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    EXPECT_GT(apart(face(0), face(1)), 40);
    EXPECT_EQ(face(1), face(3));
    Click("curveChannel2");
    EXPECT_GT(apart(face(2), face(0)), 40);
    EXPECT_EQ(face(0), face(1));
}

TEST_F(AdjustPages, ResetClearsTheNineAndApplyToAllCopiesTheLook)
{
    U7TrackClip* source = draft.Add(Video());
    U7TrackClip* other = draft.Add(Picture());
    Open({source}, Video_Adjust_Base);
    Type("contrast", "60");
    Type("tint", "-20");
    Click("adjustApplyAll");
    EXPECT_NEAR(Value(other, FirstAdjustment + 4), 0.6, 1e-4);
    EXPECT_NEAR(Value(other, FirstAdjustment + 1), -0.2, 1e-4);
    const std::string before = draft.Saved();
    Click("adjustReset");
    EXPECT_EQ(Value(source, FirstAdjustment + 4), 0);
    EXPECT_EQ(Shown("contrast"), "0");
    EXPECT_NEAR(Value(other, FirstAdjustment + 4), 0.6, 1e-4);
    // Nothing left to reset: no step, so one undo takes back the reset before.
    Click("adjustReset");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(AdjustPages, TheTabIsOnePageThatVideosAndStickersBorrowInTurn)
{
    U7TrackClip* video = draft.Add(Video());
    U7TrackClip* first = draft.Add(Picture());
    U7TrackClip* second = draft.Add(Picture());
    Open({video}, Video_Adjust_Base);
    VideoAdjustPropertySub* tab = Tab();
    ASSERT_TRUE(tab);
    QWidget* videoHost = panel.CurrentHost();
    // The other sub pages wait for their first opening.
    EXPECT_TRUE(tab->findChildren<VideoAdjustHslPage*>().empty());
    EXPECT_TRUE(tab->findChildren<VideoAdjustWheelPage*>().empty());
    Type("contrast", "40");

    // One sticker: the same page, in the sticker host, with its keyframe buttons and its own values.
    Open({first}, Video_Adjust_Base);
    EXPECT_NE(panel.CurrentHost(), videoHost);
    EXPECT_EQ(Tab(), tab);
    EXPECT_TRUE(tab->isVisibleTo(panel.CurrentHost()));
    EXPECT_EQ(Shown("contrast"), "0");
    EXPECT_TRUE(KeyButtonsShown());

    // Two stickers: one typed value edits both as one step.
    Open({first, second}, Video_Adjust_HSL);
    EXPECT_EQ(Tab(), tab);
    EXPECT_FALSE(KeyButtonsShown());
    const std::string before = draft.Saved();
    Type("hslHue0", "30");
    for (U7TrackClip* sticker : {first, second}) {
        EXPECT_EQ(Value(sticker, FirstHslHue), 30);
        EXPECT_EQ(Stored(sticker, "adjust_hsl_enable"), "1");
    }
    EXPECT_EQ(Value(video, FirstHslHue), 0);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    // Back to the video: its host borrows the page again, which shows the video and edits it alone.
    Open({video}, Video_Adjust_HSL);
    EXPECT_EQ(panel.CurrentHost(), videoHost);
    EXPECT_EQ(Tab(), tab);
    EXPECT_EQ(tab->findChildren<VideoAdjustHslPage*>().size(), 1U);
    Type("hslHue0", "-10");
    EXPECT_EQ(Value(video, FirstHslHue), -10);
    EXPECT_EQ(Value(first, FirstHslHue), 0);
    Open({video}, Video_Adjust_Base);
    EXPECT_EQ(Shown("contrast"), "40");
}

TEST_F(AdjustPages, AChangeOfLanguageMakesTheHostsAnewAroundTheSharedPages)
{
    U7TrackClip* video = draft.Add(Video());
    U7TrackClip* sticker = draft.Add(Picture());
    Open({video}, Video_Adjust_HSL);
    Open({sticker}, Video_Base_ColorFilter);
    const auto setLanguage = [](bool english) {
        U7Controller::GetU7Controller()->SetUiLanguage(english);
        InstallTranslations(english);
        Settle();
    };
    // The hosts that held the pages go; the pages are borrowed by the new hosts, and work there.
    setLanguage(true);
    auto* host = qobject_cast<PropertyWidgetBase*>(panel.CurrentHost());
    ASSERT_TRUE(host);
    const QList<QPushButton*> buttons = host->findChildren<QPushButton*>();
    EXPECT_TRUE(std::ranges::any_of(buttons, [](const QPushButton* button) { return button->text() == "Cut-out"; }));
    Open({sticker}, Video_Adjust_HSL);
    Type("hslHue0", "15");
    EXPECT_EQ(Value(sticker, FirstHslHue), 15);
    Open({video}, Video_Adjust_HSL);
    EXPECT_EQ(Shown("hslHue0"), "0");
    Type("hslHue0", "-15");
    EXPECT_EQ(Value(video, FirstHslHue), -15);
    EXPECT_EQ(Value(sticker, FirstHslHue), 15);
    setLanguage(false);
}

TEST_F(AdjustPages, AnotherClipBoundDuringADragLeavesNoSwitchMemoryBehind)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* other = draft.Add(Video());
    draft.Set(first, {{"adjust_hsl_enable", "1"}});
    Open({first}, Video_Adjust_HSL);
    // The drag begins on a clip whose section is on, and the selection moves away before it ends.
    auto* slider = Find("hslHue0")->findChild<QSlider*>();
    const int y = slider->height() / 2;
    QTest::mousePress(slider, Qt::LeftButton, {}, {slider->width() / 2, y});
    QTest::mouseMove(slider, {slider->width() / 3, y});
    Open({other}, Video_Adjust_HSL);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, {slider->width() / 3, y});

    // The first clip's section is off when it comes back: its first edit turns it on again.
    draft.Set(first, {{"adjust_hsl_enable", "0"}});
    Open({first}, Video_Adjust_HSL);
    Type("hslHue0", "20");
    EXPECT_EQ(Value(first, FirstHslHue), 20);
    EXPECT_EQ(Stored(first, "adjust_hsl_enable"), "1");
}

} // namespace
