/*
 * Edits video and text templates through their property pages and checks that the words, volumes,
 * layout and animation times reach the clip, each as one undo step. A test makes its template
 * clip, opens a sub page with Open(), changes fields by typing, by leaving a text edit or by
 * sending a combo box signal, then undoes and compares with the saved draft. Words are committed
 * when the edit loses focus, so the order of focus and selection changes matters.
 */
#include "VideoPageFixture.h"

#include "clips/U7TemplateClip.h"
#include "editing/commands/U7ImportTemplateCommand.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/template/TemplatePropertyWidget.h"
#include "session/U7TemplateScene.h"
#include "support/Sandbox.h"
#include "text/U7TextClip.h"
#include "text/U7TextTemplateClip.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace {

using enum PropertyPageId;

class TemplatePages : public test::VideoPanel {
protected:
    // The page is reached through the host that the selection brings up, so the clip is selected
    // first. A failed ASSERT leaves this helper but not the calling test.
    void Open(U7TrackClip* clip, PropertyPageId page)
    {
        draft->SelectTrackClip({clip});
        Settle();
        auto* host = qobject_cast<PropertyWidgetBase*>(panel.CurrentHost());
        ASSERT_TRUE(host);
        ASSERT_TRUE(host->SwitchToSubPage(page)) << int(page);
        Settle();
    }
    /// Types the words into a text edit of the page and leaves it, which commits them.
    void Write(const QString& name, const QString& words)
    {
        auto* edit = Find<QPlainTextEdit>(name);
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, words);
        // Losing the focus is what commits; without this the words would stay in the edit and the
        // clip would keep its old text.
        edit->clearFocus();
        Settle();
    }
    /// A video template made from this draft: a video under a text.
    U7TemplateClip* VideoTemplate()
    {
        const QString file = test::ScratchPath("titled.tpl");
        draft.Add(Video());
        draft.AddText("早安");
        U7TemplateScene saving(file);
        // Saving goes in steps, so it is called until it reports the end. A failure is noticed at
        // the start of the next round and returns null, which the calling test has to check.
        for (int step = 0; step != U7TemplateScene::kFinished; step = saving.StepSaveTemplate(false)) {
            if (step == U7TemplateScene::kFailed)
                return nullptr;
        }
        // Takes away the text and then the video the template was made from, so the imported
        // template is the clip found at 0, 0 below.
        draft.Undo();
        draft.Undo();
        if (!draft.Run(new U7ImportTemplateCommand(draft.Cutter(), file)))
            return nullptr;
        return dynamic_cast<U7TemplateClip*>(draft->GetClip(0, 0));
    }
    U7TextTemplateClip* LowerThird()
    {
        return dynamic_cast<U7TextTemplateClip*>(draft.Add(U7Material(ResourceType::TextTemplate, "lower_third", "")));
    }
};

TEST_F(TemplatePages, AVideoTemplatesTextAndVolumesAreEachOneStep)
{
    U7TemplateClip* clip = VideoTemplate();
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->GetTextClips().size(), 1U);
    Open(clip, Template_Text);
    EXPECT_EQ(Find<QPlainTextEdit>("templateText0")->toPlainText(), "早安");
    const std::string before = draft.Saved();
    // The tags must be stored as plain characters, not read as formatting.
    Write("templateText0", "<b>Night</b>");
    EXPECT_EQ(Stored(clip->GetTextClips().front(), "text"), "<b>Night</b>");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(Find<QPlainTextEdit>("templateText0")->toPlainText(), "早安");

    Open(clip, Template_Audio);
    // The fields take percent and the clip keeps a share: 40 becomes 0.4.
    Type("tplVolume", "40");
    Type("musicVolume", "0");
    EXPECT_FLOAT_EQ(clip->GetTplVolume(), 0.4F);
    EXPECT_FLOAT_EQ(clip->GetMusicVolume(), 0);
    // One undo takes back the music volume alone, which shows that the two edits were not joined
    // into one step.
    draft.Undo();
    EXPECT_FLOAT_EQ(clip->GetMusicVolume(), 1);
    EXPECT_FLOAT_EQ(clip->GetTplVolume(), 0.4F);
}

TEST_F(TemplatePages, ATextTemplatesWordsReachItsPicture)
{
    U7TextTemplateClip* clip = LowerThird();
    ASSERT_TRUE(clip);
    Open(clip, Template_Text);
    // Both measurements use the same time, so a difference in width comes from the words and not
    // from the animation. The second call, after the edit, lets the new words reach the sprites.
    clip->PrepareFrame(3000);
    const float narrow = clip->ComposeSprites().front().width;
    const std::string before = draft.Saved();
    Write("templateText0", "A much longer name than before");
    clip->PrepareFrame(3000);
    EXPECT_EQ(Stored(clip->GetTextClips().front(), "text"), "A much longer name than before");
    EXPECT_GT(clip->ComposeWidth(), 2);
    EXPECT_GT(clip->ComposeSprites().front().width, narrow);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(TemplatePages, ALayoutEditIsOneStepAndABrokenChainIsRefused)
{
    U7TextTemplateClip* clip = LowerThird();
    ASSERT_TRUE(clip);
    Open(clip, Template_Text);
    EXPECT_EQ(Shown("slot0Image0Scale"), "50");
    // Slot 1 hangs on the slot called "name", which is slot 0; the refused edit further down
    // depends on this.
    EXPECT_EQ(Find<QComboBox>("slotRelative1")->currentText(), "name");
    const std::string before = draft.Saved();
    Type("slotOffsetY1", "30");
    EXPECT_FLOAT_EQ(clip->GetSegmentEdits()[1].offsetY, 30);
    // One field sets both directions, so the picture keeps its proportions.
    Type("slot0Image0Scale", "80");
    EXPECT_FLOAT_EQ(clip->GetSegmentEdits()[0].images[0].scaleX, 0.8F);
    EXPECT_FLOAT_EQ(clip->GetSegmentEdits()[0].images[0].scaleY, 0.8F);
    auto* anchor = Find<QComboBox>("slotSelfAnchor1");
    anchor->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test sends it itself.
    Q_EMIT anchor->activated(0);
    EXPECT_EQ(clip->GetSegmentEdits()[1].selfAnchor, "center");
    auto* exit = Find<QComboBox>("slotExitAnim1");
    ASSERT_GT(exit->count(), 1);
    exit->setCurrentIndex(1);
    Q_EMIT exit->activated(1);
    EXPECT_EQ(clip->GetSegmentEdits()[1].exitAnim, exit->itemData(1).toString());
    // One undo for each edit above: offset, scale, anchor and exit animation.
    for (int step = 0; step < 4; ++step)
        draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    // The name hanging on the role, which hangs on the name: no root is left.
    auto* relative = Find<QComboBox>("slotRelative0");
    // Slot 0 would then hang on slot 1 while slot 1 hangs on slot 0. The page must refuse this and
    // set the box back to its first entry.
    relative->setCurrentIndex(1);
    Q_EMIT relative->activated(1);
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(Find<QComboBox>("slotRelative0")->currentIndex(), 0);
    // Neither that nor the same anchor again left a step behind: the next undo takes the clip away.
    auto* same = Find<QComboBox>("slotSelfAnchor1");
    // Choosing the entry that is already set counts as no edit.
    Q_EMIT same->activated(same->currentIndex());
    draft.Undo();
    EXPECT_TRUE(draft->GetClips().empty());
}

// The timing rows of a slot reach the slot's own text: a template with a loop and two pictures on its title.
TEST_F(TemplatePages, ASlotsAnimationTimingReachesItsText)
{
    auto* clip = dynamic_cast<U7TextTemplateClip*>(draft.Add(U7Material(ResourceType::TextTemplate, "neon_sign", "")));
    ASSERT_TRUE(clip);
    Open(clip, Template_Text);
    auto* title = dynamic_cast<U7TextClip*>(clip->GetTextClips().front());
    // Checked first, because the loop time typed below means something only for a text that has a
    // loop animation.
    ASSERT_TRUE(title && title->HasTextLoopAnim());
    EXPECT_TRUE(Find<QWidget>("slot0Image1Scale"));
    const std::string before = draft.Saved();
    Type("slotLoop0", "2");
    EXPECT_FLOAT_EQ(title->GetTextLoopCycle(), 2);
    EXPECT_EQ(Shown("slotLoop0"), "2.0");
    Type("slotEnter0", "0.8");
    EXPECT_NEAR(title->GetTextEnterAnimDuration(), 0.8, 1e-6);
    draft.Undo();
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    // The loop time was not 2 to begin with, so the check after typing could not have passed
    // without the edit.
    EXPECT_NE(title->GetTextLoopCycle(), 2);
}

// Words being typed when another template is selected never land in that one.
TEST_F(TemplatePages, UnfinishedWordsStayWithTheirTemplate)
{
    U7TextTemplateClip* first = LowerThird();
    U7TextTemplateClip* second = LowerThird();
    ASSERT_TRUE(first && second && first != second);
    Open(first, Template_Text);
    // Taken before anything is typed, to compare with once the selection has moved.
    const std::string words = Stored(second->GetTextClips().front(), "text");
    auto* edit = Find<QPlainTextEdit>("templateText0");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "Someone else");
    // The words must still be uncommitted at this point; had the edit lost its focus already, the
    // change of selection would test nothing.
    ASSERT_TRUE(edit->hasFocus());
    // The selection changes while the edit holds unsaved words. The page may then show the second
    // template, and a late commit must not write to whichever clip is bound by that time.
    draft->SelectTrackClip({second});
    Settle();
    EXPECT_EQ(Stored(second->GetTextClips().front(), "text"), words);
}

} // namespace
