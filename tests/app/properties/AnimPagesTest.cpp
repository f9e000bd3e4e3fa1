#include "VideoPageFixture.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "properties/pages/AnimPresetPage.h"
#include "text/U7TextClip.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <QLabel>

using enum PropertyPageId;

namespace {

class AnimPages : public test::VideoPanel {
protected:
    static QString FirstTextAnim(TextAnimSlot slot)
    {
        return U7TextAnimPluginManager::GetInstance()->GetPluginList(slot).front();
    }
};

struct CycleCase {
    const char* typed;
    const char* stored;
};

class EveryCycle : public AnimPages, public testing::WithParamInterface<CycleCase> {};

// A loop's cycle is a multiple of 0.1 s, at least 0.1 s and at most what the clip leaves.
TEST_P(EveryCycle, IsRoundedToATenthWithinItsLimits)
{
    U7TrackClip* text = draft.AddText("a");
    draft.Set(text, {{"text_loop_anim", FirstTextAnim(TextAnimSlot::Loop).toStdString()}});
    draft->SelectTrackClip({text});
    ASSERT_TRUE(panel.changeToPage(Text_Anim_Loop, text));
    const std::string longest =
        QString::number(std::min(10.0, double(static_cast<U7TextClip*>(text)->MaxTextLoopCycleSec())), 'f', 6)
            .toStdString();
    Type("duration", GetParam().typed);
    EXPECT_EQ(Stored(text, "text_loop_cycle"), std::string(GetParam().stored).empty() ? longest : GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(AnimPages, EveryCycle,
                         testing::Values(CycleCase{"0.04", "0.100000"}, CycleCase{"2.26", "2.300000"},
                                         CycleCase{"99", ""}));

TEST_F(AnimPages, AnEnterDurationIsRoundedToAHundredthAndIsOneStep)
{
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    ASSERT_TRUE(panel.changeToPage(Video_Anim_In, video));
    Click(U7ClipAnimPluginManager::GetInstance()->GetPluginList(ClipAnimSlot::In).front());
    const std::string before = draft.Saved();
    Type("duration", "0.456");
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
    EXPECT_TRUE(Find("otherDuration")->isHidden());
    draft.Set(video, {{"exit_anim", registry.GetPluginList(ClipAnimSlot::Out).front().toStdString()}});
    ASSERT_FALSE(Find("otherDuration")->isHidden());
    const std::string enter = Stored(video, "enter_anim_duration");
    const std::string before = draft.Saved();
    Type("otherDuration", "0.7");
    EXPECT_EQ(Stored(video, "exit_anim_duration"), "0.700000");
    EXPECT_EQ(Stored(video, "enter_anim_duration"), enter);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(AnimPages, ATextPageFoldsItsCardsAndKeepsItsBar)
{
    U7TrackClip* text = draft.AddText("a");
    draft.Set(text, {{"text_enter_anim", FirstTextAnim(TextAnimSlot::Enter).toStdString()}});
    draft->SelectTrackClip({text});
    ASSERT_TRUE(panel.changeToPage(Text_Anim_In, text));
    EXPECT_TRUE(qobject_cast<TextAnimPresetPage*>(panel.CurrentPage()));
    EXPECT_EQ(Find<QLabel>("typeTitle")->text(), "入场类型");
    auto* cards = Find<QWidget>("scrollArea");
    ASSERT_TRUE(cards);
    Press("typeFold");
    EXPECT_TRUE(cards->isHidden());
    EXPECT_FALSE(Find("duration")->isHidden());
    Press("typeFold");
    EXPECT_FALSE(cards->isHidden());
}

} // namespace
