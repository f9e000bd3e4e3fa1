/*
 * Checks the placement arithmetic on its own, then the transform page of the property panel,
 * driven by simulated typing, dragging and button presses. Several page tests follow one pattern:
 * clips are added and selected, the saved draft is kept as a string, a gesture is made and the
 * clips' values are read back. A single undo must then give the kept string again, which shows
 * that the gesture was one step even where it wrote several clips. Clips that disagree get tests
 * of their own, because a mixed row has no common value to start from.
 */
#include "VideoPageFixture.h"

#include "clipmodel/U7ImageInterface.h"
#include "clips/VisualPropertyId.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "properties/video/Placement.h"

#include <QCheckBox>
#include <QLabel>

using enum PropertyPageId;
using Placement::Alignment;

namespace {

// Offsets count from the canvas centre with y pointing up, so the top edge has a positive y and a
// centred picture has 0 on that axis.
struct AlignCase {
    Alignment alignment;
    QPoint expected;
};

class Aligning : public testing::TestWithParam<AlignCase> {};

TEST_P(Aligning, PutsTheScaledPictureAgainstItsEdgeAndKeepsTheOtherAxis)
{
    // A 1280 x 720 picture at half size on a 1920 x 1080 canvas, placed off centre.
    const ImageParam at{.x = 30, .y = -20, .width = 1280, .height = 720, .scaleX = 0.5f, .scaleY = 0.5f};
    // The scaled picture is 640 x 360, so it can move (1920 - 640) / 2 = 640 sideways and (1080 -
    // 360) / 2 = 360 up or down. The axis that is not aligned keeps its 30 or -20.
    EXPECT_EQ(Placement::Aligned(GetParam().alignment, at, 1920, 1080), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Placement, Aligning,
                         testing::Values(AlignCase{Alignment::Left, {-640, -20}},
                                         AlignCase{Alignment::HorizontalCentre, {0, -20}},
                                         AlignCase{Alignment::Right, {640, -20}}, AlignCase{Alignment::Top, {30, 360}},
                                         AlignCase{Alignment::VerticalCentre, {30, 0}},
                                         AlignCase{Alignment::Bottom, {30, -360}}));

TEST(Placement, KeepsTheRatioOfTheScalesAndRoundsPercentages)
{
    // The other scale follows by the old ratio: 1.5 * 0.5 / 1.0 = 0.75.
    EXPECT_DOUBLE_EQ(Placement::RatioKeptScale(1.5, 1.0, 0.5), 0.75);
    // An old scale of 0 has no ratio to keep, so the new scale comes back unchanged instead of a
    // division by zero.
    EXPECT_DOUBLE_EQ(Placement::RatioKeptScale(1.5, 0.0, 0.5), 1.5);
    // None of these hundredths is exact as a float, so a product just under the whole number would
    // lose one if it were cut off rather than rounded.
    for (const int percent : {53, 59, 105, 106, 117, 118})
        EXPECT_EQ(Placement::Percent(percent / 100.0f), percent);
}

using TransformPage = test::VideoPanel;

/// A row of a page, for one clip kind, typed and dragged over two clips.
struct BoundRow {
    const char* name;
    const char* typed;
    // From 0 up, the value is read from this animated property; -1 means that it is read from the
    // stored parameter named below.
    int propertyId;
    // Also tells the test which switch to turn on first, so the shadow row names its switch here
    // although its value is animated.
    const char* parameter;
    /// Where the slider stands while the clips disagree; -1 where it may stay where it was.
    int mixedAt = -1;
};

class EveryVideoRow : public TransformPage, public testing::WithParamInterface<BoundRow> {};

TEST_P(EveryVideoRow, WritesBothClipsAsOneStepThatUndoesToEachOwnValue)
{
    const BoundRow row = GetParam();
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    // With the ratio lock off the height row is on show, and a typed height changes that scale
    // alone.
    for (U7TrackClip* clip : {first, second})
        draft.Set(clip, {{"scale_same_ratio", "0"}});
    // Only the first clip is selected for the typing, which is what makes the two disagree later.
    draft->SelectTrackClip({first});
    // The comma keeps both calls under the if, so the clips share the switch and differ only in
    // the row's value.
    if (row.parameter == std::string("bg_fill_blur_level"))
        draft.Set(first, {{"bg_fill_enabled", "1"}}), draft.Set(second, {{"bg_fill_enabled", "1"}});
    if (row.parameter == std::string("drop_shadow_enabled"))
        draft.Set(first, {{"drop_shadow_enabled", "1"}}), draft.Set(second, {{"drop_shadow_enabled", "1"}});
    Type(row.name, row.typed);
    EXPECT_EQ(Shown(row.name).toDouble(), QString(row.typed).toDouble());
    const auto value = [&](U7TrackClip* clip) {
        return row.propertyId >= 0 ? Animated(clip, row.propertyId) : Stored(clip, row.parameter);
    };
    const std::string own = value(first);

    draft->SelectTrackClip({first, second});
    EXPECT_TRUE(IsMixed(row.name));
    // Taken after the typing, so the undo has to stop at the disagreement and not go back to equal
    // clips.
    const std::string before = draft.Saved();
    Drag(row.name, 0.7);
    EXPECT_EQ(value(first), value(second));
    // Without this, the undo check could pass on a drag that changed nothing.
    EXPECT_NE(draft.Saved(), before);
    EXPECT_NE(SliderOf(row.name)->value(), row.mixedAt);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(value(first), own);
    // An undo that gave both clips the first one's value would still pass the line above.
    EXPECT_NE(value(second), own);
    // The refresh after the undo shows the disagreement on the slider too, not the value that the drag left.
    EXPECT_TRUE(IsMixed(row.name));
    if (row.mixedAt >= 0)
        EXPECT_EQ(SliderOf(row.name)->value(), row.mixedAt);
}

// The blur row leaves mixedAt at -1, so the last check of the test is skipped for it.
INSTANTIATE_TEST_SUITE_P(TransformPage, EveryVideoRow,
                         testing::Values(BoundRow{"opacity", "60", VisualPropertyId::Transparent, "", 100},
                                         BoundRow{"scaleHeight", "150", U7TrackClip::kScaleYId, "", 100},
                                         BoundRow{"bgFillBlur", "75", -1, "bg_fill_blur_level"},
                                         BoundRow{"shadowDistance", "55", VisualPropertyId::DropShadowDistance,
                                                  "drop_shadow_enabled", 10}));

/// An arrow of a row's box over clips that disagree, pressed with the clips selected in either order.
struct MixedStep {
    const char* row;
    int propertyId;
    const char* first;
    const char* second;
    const char* button;
    /// What every clip holds afterwards: the row's default (clamped) and one step.
    const char* expected;
};

class MixedBoxStep : public TransformPage, public testing::WithParamInterface<MixedStep> {};

TEST_P(MixedBoxStep, StepsFromTheDefaultForEveryClipInOneStep)
{
    const MixedStep step = GetParam();
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    // The values go to each clip by command, so the disagreement does not depend on the row under
    // test.
    for (const auto& [clip, value] : {std::pair{first, step.first}, {second, step.second}})
        draft.Run(new U7AnimPropChangeCommand(draft.Cutter(), clip, clip->GetAnimProperty(step.propertyId),
                                              draft->GetCurTime(), value));
    // Each order is led by a different clip, so a step taken from the leading clip's value would
    // show: opacity would go up to 41 or 61 instead of 100.
    for (const auto& order : {std::vector{first, second}, {second, first}}) {
        const std::string before = draft.Saved();
        draft->SelectTrackClip({order.front()});
        draft->SelectTrackClip(order);
        ASSERT_TRUE(IsMixed(step.row));
        // The press alone has to make the step; no release is sent.
        QTest::mousePress(Find(step.row)->findChild<QWidget*>(step.button), Qt::LeftButton);
        EXPECT_EQ(Shown(step.row).toStdString(), step.expected);
        for (U7TrackClip* clip : order)
            EXPECT_EQ(Animated(clip, step.propertyId), step.expected) << step.row << " " << step.button;
        // Brings the disagreement back, which the second round needs as its start.
        draft.Undo();
        EXPECT_EQ(draft.Saved(), before);
    }
}

// Opacity starts from 100, so up is clamped to 100 and down gives 99. Rotation starts from 0, so
// up gives 1 and not 31 or 46.
INSTANTIATE_TEST_SUITE_P(
    TransformPage, MixedBoxStep,
    testing::Values(MixedStep{"opacity", VisualPropertyId::Transparent, "40", "60", "upBtn", "100"},
                    MixedStep{"opacity", VisualPropertyId::Transparent, "40", "60", "downBtn", "99"},
                    MixedStep{"rotation", U7TrackClip::kRotationId, "30", "45", "upBtn", "1"}));

TEST_F(TransformPage, ATypedScaleKeepsTheRatioInOneStep)
{
    U7TrackClip* video = draft.Add(Video());
    draft.Set(video, {{"scale_same_ratio", "0"}});
    draft->SelectTrackClip({video});
    // Sets the ratio to keep: a height of 0.5 against a width still at 1.
    Type("scaleHeight", "50");
    Click("equalScaleCheckBox");
    ASSERT_EQ(Stored(video, "scale_same_ratio"), "1");
    EXPECT_TRUE(Find("scaleHeight")->isHidden());
    EXPECT_EQ(Find("scale")->findChild<QLabel*>()->text(), "缩放");

    const std::string before = draft.Saved();
    // A width of 1.5 gives a height of 1.5 * 0.5 / 1 = 0.75, and the one undo has to take back
    // both.
    Type("scale", "150");
    EXPECT_EQ(Animated(video, U7TrackClip::kScaleXId), "1.5");
    EXPECT_EQ(Animated(video, U7TrackClip::kScaleYId), "0.75");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TransformPage, AScaleDragKeepsEachClipsOwnRatioAndUndoesBothScalesOfEach)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    const std::pair<U7TrackClip*, const char*> heights[] = {{first, "50"}, {second, "80"}};
    // The lock is opened for typing the height and closed again, which leaves ratios of 0.5 and
    // 0.8 for the drag.
    for (const auto& [clip, height] : heights) {
        draft.Set(clip, {{"scale_same_ratio", "0"}});
        draft->SelectTrackClip({clip});
        Type("scaleHeight", height);
        draft.Set(clip, {{"scale_same_ratio", "1"}});
    }
    draft->SelectTrackClip({first, second});
    const std::string before = draft.Saved();
    Drag("scale");
    for (const auto& [clip, height] : heights) {
        const ImageParam at = Placement::AtPlayHead(*clip);
        // A drag that missed the slider would leave the ratios right, so the width must be seen to
        // have moved.
        EXPECT_NE(at.scaleX, 1.0f);
        EXPECT_NEAR(at.scaleY, at.scaleX * QString(height).toDouble() / 100, 1e-4);
    }
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TransformPage, AMixedRatioLockShowsBothScales)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    // Only the second clip is unlocked, so the box can be neither checked nor clear.
    draft.Set(second, {{"scale_same_ratio", "0"}});
    draft->SelectTrackClip({first, second});
    EXPECT_EQ(Find<QCheckBox>("equalScaleCheckBox")->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(Find("scaleHeight")->isHidden());
    EXPECT_EQ(Find("scale")->findChild<QLabel*>()->text(), "缩放宽度");
    // Under a multi-selection no row offers keyframe buttons.
    for (const QWidget* buttons : panel.CurrentPage()->findChildren<QWidget*>("label_key"))
        EXPECT_FALSE(buttons->isVisible());
}

TEST_F(TransformPage, EachClipIsAlignedByItsOwnSize)
{
    U7TrackClip* wide = draft.Add(Video());
    U7TrackClip* narrow = draft.Add(Narrow());
    draft->SelectTrackClip({wide, narrow});
    const std::string before = draft.Saved();
    Press("leftAlignBtn");
    // Where they are already, a second press is no second step.
    Press("leftAlignBtn");
    const int canvas = draft->GetPreviewSettings().width;
    for (U7TrackClip* clip : {wide, narrow}) {
        const ImageParam at = Placement::AtPlayHead(*clip);
        // A picture 120 wide at scale 1 on a canvas 1920 wide would get (120 - 1920) / 2 = -900;
        // the cast cuts a fraction towards zero.
        EXPECT_EQ(at.x, static_cast<int>((at.width * at.scaleX - canvas) * 0.5));
    }
    // Equal offsets would mean that one clip's size was used for both.
    EXPECT_NE(Placement::AtPlayHead(*wide).x, Placement::AtPlayHead(*narrow).x);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TransformPage, ResetClearsThePlacementAndItsKeysOnly)
{
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    // Gives rotation a key, so that the reset has more than a plain value to clear.
    QTest::mouseClick(Find("rotation")->findChild<QWidget*>("label_key"), Qt::LeftButton);
    Type("rotation", "30");
    Type("x", "-50");
    Type("opacity", "40");
    Press("resetBtn");
    const std::string reset = draft.Saved();
    // Nothing left to reset is no second step.
    Press("resetBtn");
    // If the second press had made an empty step, this undo would take back only that and the
    // draft would still equal the reset one.
    draft.Undo();
    EXPECT_NE(draft.Saved(), reset);
    // The checks below read the redone reset, so they cover the redo as well.
    draft.Redo();
    EXPECT_EQ(video->GetAnimProperty(U7TrackClip::kRotationId)->GetKeyCount(), 0u);
    EXPECT_EQ(Placement::AtPlayHead(*video).rotation, 0);
    EXPECT_EQ(Placement::AtPlayHead(*video).x, 0);
    EXPECT_EQ(Animated(video, VisualPropertyId::Transparent), "40");
    EXPECT_EQ(Shown("rotation"), "0");
}

TEST_F(TransformPage, TheLowerSectionsFollowAfterOneTurnAboveTheAttributes)
{
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    // Taken from the panel directly, because Find settles first and would let the lower sections
    // appear too early.
    QWidget* page = panel.CurrentPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->findChild<QWidget*>("backgroundFill"));
    Settle();
    const QWidget* fill = page->findChild<QWidget*>("backgroundFill");
    const QWidget* shadow = page->findChild<QWidget*>("dropShadow");
    const QWidget* attributes = page->findChild<QWidget*>("customAttributes");
    ASSERT_TRUE(fill && shadow && attributes);
    // The widgets may have different parents, so their heights are compared in the page's own
    // coordinates.
    const auto top = [&](const QWidget* widget) { return widget->mapTo(page, QPoint()).y(); };
    EXPECT_LT(top(Find("opacity")), top(fill));
    EXPECT_LT(top(fill), top(shadow));
    EXPECT_LT(top(shadow), top(attributes));
}

TEST_F(TransformPage, TextAmongTheClipsLeavesOnlyThePlacement)
{
    U7TrackClip* video = draft.Add(Video());
    U7TrackClip* text = draft.AddText("a");
    draft->SelectTrackClip({video, text});
    EXPECT_EQ(qobject_cast<PropertyContentWidgetBase*>(panel.CurrentPage())->PageId(), Video_Base_Base);
    // These parts still have to exist, as the result of Find is used without a null check.
    for (const char* hidden : {"opacity", "backgroundFill", "dropShadow", "customAttributes"})
        EXPECT_FALSE(Find<QWidget>(hidden)->isVisible()) << hidden;
    Type("rotation", "20");
    EXPECT_EQ(Placement::AtPlayHead(*text).rotation, 20);
    EXPECT_EQ(Placement::AtPlayHead(*video).rotation, 20);
}

} // namespace
