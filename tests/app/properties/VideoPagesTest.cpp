/*
 * Drives the pages of the video property panel with simulated presses, typing and drags, then
 * checks what the clip has stored. Tests add a clip to a draft, bring up a page with changeToPage
 * or by selecting the clip, and find widgets by object name. Results are read back as stored text,
 * as the value of an animated property or as the number on show. A single undo after an edit tells
 * how many steps it made: if a stray one were left, that undo would stop short of the expected
 * value.
 */
#include "VideoPageFixture.h"

#include "properties/PropertyWidgetBase.h"

#include "clips/U7MaskProperty.h"
#include "clips/VisualPropertyId.h"
#include "kit/Theme.h"
#include "properties/video/VideoColorFilterPropetySub.h"
#include "properties/video/VideoPropertyWidget.h"

#include <QCheckBox>
#include <QPushButton>

using enum PropertyPageId;

namespace {

using VideoPages = test::VideoPanel;
using namespace VisualPropertyId;

TEST_F(VideoPages, AMaskShapeIsOneStepAndShowsItsCard)
{
    U7TrackClip* video = draft.Add(Video());
    ASSERT_TRUE(panel.changeToPage(Video_Base_Mask, video));
    Press("maskShape3");
    Press("maskShape6");
    // The card of the shape that the mask has is no second step.
    Press("maskShape6");
    // The presses were 3, 6, 6. A step made by the repeated press would leave the undo below at 6
    // instead of 3.
    EXPECT_EQ(Stored(video, "mask_type"), "6");
    draft.Undo();
    EXPECT_EQ(Stored(video, "mask_type"), "3");
    // The chosen card, in the accent.
    EXPECT_TRUE(Find<QWidget>("maskShape3")->parentWidget()->styleSheet().contains(Theme::kAccent.name()));
}

TEST_F(VideoPages, AStickersMaskPageReportsTheVideosPageAndEditsTheSticker)
{
    U7TrackClip* sticker = draft.Add(Picture());
    QWidget* page = panel.changeToPage(Decal_Base_Mask, sticker);
    ASSERT_TRUE(page);
    // Opened as Decal_Base_Mask, the page still answers Video_Base_Mask, so PageId can't be
    // compared directly with the id that was asked for.
    EXPECT_EQ(qobject_cast<PropertyContentWidgetBase*>(page)->PageId(), Video_Base_Mask);
    Press("maskShape4");
    Type("maskRotation", "45");
    EXPECT_EQ(Stored(sticker, "mask_type"), "4");
    EXPECT_EQ(Animated(sticker, MaskRotation), "45");
    // The same number typed again is no second step.
    Type("maskRotation", "45");
    draft.Undo();
    EXPECT_EQ(Animated(sticker, MaskRotation), "0");
}

TEST_F(VideoPages, ALockedMaskWidthTakesItsHeightAlongFromTheMasksOwnScales)
{
    U7TrackClip* video = draft.Add(Video());
    ASSERT_TRUE(panel.changeToPage(Video_Base_Mask, video));
    // The lock is on for a new clip: this click frees the height to be typed by itself, and the
    // second click locks it again, which the stored "1" confirms.
    Click("maskSameRatio");
    Type("maskHeight", "50");
    Click("maskSameRatio");
    ASSERT_EQ(Stored(video, "mask_s_same_ratio"), "1");
    EXPECT_TRUE(Find("maskHeight")->isHidden());
    const std::string before = draft.Saved();
    Type("maskWidth", "150");
    // The scales stood at 1 wide and 0.5 high. Typing 150 makes the width 1.5, so the locked
    // height follows to 0.5 × 1.5 = 0.75.
    EXPECT_EQ(Animated(video, MaskWidth), "1.5");
    EXPECT_EQ(Animated(video, MaskHeight), "0.75");
    draft.Undo();
    // The typed width and the height that followed it go back together, so the whole saved draft
    // matches and not just one of the two scales.
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(VideoPages, ALockedMaskWidthDragKeepsTheRatioAndIsOneStep)
{
    U7TrackClip* video = draft.Add(Video());
    ASSERT_TRUE(panel.changeToPage(Video_Base_Mask, video));
    Click("maskSameRatio");
    Type("maskHeight", "50");
    Click("maskSameRatio");
    const std::string before = draft.Saved();
    Drag("maskWidth");
    const auto* width = video->GetAnimProperty(MaskWidth);
    // A drag that moved nothing would leave 1 and 0.5, which satisfies the ratio check below
    // without proving anything.
    ASSERT_NE(width->EvaluateChannel(0, 0), 1.0);
    EXPECT_NEAR(video->GetAnimProperty(MaskHeight)->EvaluateChannel(0, 0), width->EvaluateChannel(0, 0) * 0.5, 1e-4);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(VideoPages, AMaskCoordinateKeepsTheOtherOneBeyondTheSlidersRange)
{
    U7TrackClip* video = draft.Add(Video());
    // Three values here lie past what a slider shows or may show. The scale 1.5 reads as 150, the
    // feather of 150 reads as 100, and y is far out at -2500.
    draft.Set(video, {{"mask_x", "0"}, {"mask_y", "-2500"}, {"mask_s", "1.5"}, {"mask_feather", "150"}});
    ASSERT_TRUE(panel.changeToPage(Video_Base_Mask, video));
    EXPECT_EQ(Shown("maskWidth"), "150");
    EXPECT_EQ(Shown("maskFeather"), "100");
    Type("maskX", "100");
    EXPECT_EQ(video->GetAnimProperty(MaskPosition)->EvaluateChannel(0, 0), 100);
    // x and y are channels 0 and 1 of one property, so an edit of x has to carry y over as it is
    // stored, not as a widget may have limited it.
    EXPECT_EQ(video->GetAnimProperty(MaskPosition)->EvaluateChannel(0, 1), -2500);
}

TEST_F(VideoPages, TheColourKeySwitchKeepsTheColour)
{
    U7TrackClip* video = draft.Add(Video());
    draft.Set(video, {{"filter_color_red", "10"}, {"filter_color_green", "200"}, {"filter_color_blue", "30"}});
    ASSERT_TRUE(panel.changeToPage(Video_Base_ColorFilter, video));
    Click("colorCheckBox");
    // The switch is kept in the alpha: 255 for on and 0 for off. Red, green and blue are left
    // alone, so the colour is still there when the key is turned on again.
    EXPECT_EQ(Stored(video, "filter_color_alpha"), "255");
    Type("intensity", "0.35");
    EXPECT_EQ(Stored(video, "filter_color_intensity"), "0.350000");
    // The arrows step by a hundredth.
    QTest::mouseClick(Find(QString("intensity"))->findChild<QPushButton*>("upBtn"), Qt::LeftButton);
    EXPECT_EQ(Stored(video, "filter_color_intensity"), "0.360000");
    Click("colorCheckBox");
    EXPECT_EQ(Stored(video, "filter_color_alpha"), "0");
    EXPECT_EQ(Stored(video, "filter_color_green"), "200");
}

TEST_F(VideoPages, PickingOnlyWithTheKeyOnAndAClickBesideTheMonitorChangesNothing)
{
    U7TrackClip* video = draft.Add(Video());
    ASSERT_TRUE(panel.changeToPage(Video_Base_ColorFilter, video));
    auto* page = qobject_cast<VideoColorFilterPropetySub*>(panel.CurrentPage());
    ASSERT_TRUE(page);
    Press("pickColorBtn");
    // With the key off the press has no effect, so picking can't start for a colour that isn't in
    // use.
    EXPECT_FALSE(page->IsPicking());
    Click("colorCheckBox");
    QTest::mouseRelease(Find<QWidget>("pickColorBtn"), Qt::LeftButton);
    // Taken after the switch has been turned on, since that writes the alpha. The comparison at
    // the end then covers the picking alone.
    const std::string before = draft.Saved();
    Press("pickColorBtn");
    EXPECT_TRUE(page->IsPicking());
    QTest::mouseMove(page, {5, 5});
    // The point lies on the page itself and not on the monitor, so the press ends the picking
    // without a colour to store.
    QTest::mousePress(page, Qt::LeftButton, {}, {5, 5});
    EXPECT_FALSE(page->IsPicking());
    EXPECT_EQ(draft.Saved(), before);
}

// Texts of the tabs that can be seen, in the order findChildren gives them, which the expected
// lists rely on. isVisible is also false when a parent is hidden, so the panel must be on screen.
QStringList VisibleTabs(const QWidget& panel)
{
    QStringList shown;
    for (const QPushButton* button : panel.findChildren<PropertyTitleButton*>()) {
        // The colour pages come with another issue; their tab shows once they are registered.
        if (button->isVisible() && button->text() != "调节")
            shown.push_back(button->text());
    }
    return shown;
}

TEST_F(VideoPages, TheTabsFollowTheSelection)
{
    U7TrackClip* sounding = draft.Add(Video());
    U7TrackClip* silent = draft.Add(Narrow());
    U7TrackClip* picture = draft.Add(Picture());
    // A mixed selection doesn't simply show the tabs its clips have in common: a silent clip with
    // a sounding one still gets 音频, though the silent one alone doesn't, and loses 动画, which both
    // have alone.
    const std::vector<std::pair<std::vector<U7TrackClip*>, QStringList>> cases{
        {{sounding}, {"基础", "动画", "倍速", "音频"}},
        {{silent}, {"基础", "动画", "倍速"}},
        {{silent, sounding}, {"基础", "倍速", "音频"}},
        {{sounding, picture}, {"基础"}},
    };
    for (const auto& [selection, expected] : cases) {
        draft->SelectTrackClip(selection);
        test::VideoPanel::Settle();
        EXPECT_EQ(VisibleTabs(panel), expected) << selection.size();
    }
    draft->SelectTrackClip({silent});
    EXPECT_TRUE(panel.findChild<VideoPropertyWidget*>()->isVisible());
    // A page that doesn't suit the clip comes back as null, here the sound page for a clip without
    // sound.
    EXPECT_FALSE(panel.changeToPage(Video_Audio_Base, silent));
}

TEST_F(VideoPages, TheVoiceChangeSaysItIsComingAndTheSoundReportsItsOwnPage)
{
    U7TrackClip* video = draft.Add(Video());
    QWidget* base = panel.changeToPage(Video_Audio_Base, video);
    ASSERT_TRUE(base);
    EXPECT_EQ(qobject_cast<PropertyContentWidgetBase*>(base)->PageId(), Video_Audio_Base);
    QWidget* voice = panel.changeToPage(Video_Audio_VoiceChange, video);
    ASSERT_TRUE(voice);
    // Asking again for the page on show, with the same clip, gives the same widget and not a new
    // one.
    EXPECT_EQ(panel.changeToPage(Video_Audio_VoiceChange, video), voice);
    EXPECT_TRUE(Find<QWidget>("voiceChangeNotice"));
}

TEST_F(VideoPages, EveryPageLetsGoOfARemovedClip)
{
    for (const PropertyPageId id : {Video_Base_ColorFilter, Video_Base_Mask, Video_Audio_VoiceChange}) {
        U7TrackClip* video = draft.Add(Video());
        ASSERT_TRUE(panel.changeToPage(id, video)) << int(id);
        // This undo takes back the Add, so the clip leaves the draft while its page is still up.
        // The time update that follows would reach a page still bound to it; the panel must have
        // fallen back to Default_Project.
        draft.Undo();
        Q_EMIT draft->updateTime(test::Frame(3));
        Settle();
        EXPECT_EQ(qobject_cast<PropertyContentWidgetBase*>(panel.CurrentPage())->PageId(), Default_Project);
    }
}

} // namespace
