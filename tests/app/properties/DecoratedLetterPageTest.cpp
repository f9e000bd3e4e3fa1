/*
 * Works the property page of decorated letters with clicks, keys and drags, and checks the stored
 * draft, the clip's placement at the play head and what the page shows. Each test starts with
 * StoredLetters, which saves, closes and opens the project again, so the clips it returns are
 * those of the reopened draft. Where a test checks an edit, it takes draft.Saved() beforehand and
 * compares it after undoing, so an edit that left more steps than expected fails.
 */
#include "VideoPageFixture.h"

#include "clips/U7DecoratedLetterClip.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "project/ClipFactory.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/text/DecoratedLetterPropertySub.h"
#include "properties/video/Placement.h"
#include "session/U7ProjectManager.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>

using enum PropertyPageId;

namespace {

/// Decorated letters come only from stored drafts: the page is shown over letters that a draft stored.
class LetterPage : public test::VideoPanel {
protected:
    /// That many letters, saved with the draft and opened again; the first letter is selected.
    std::vector<U7TrackClip*> StoredLetters(int count)
    {
        // The editor adds a style as a text clip: a letter replaces it, as drafts of old have them.
        const U7Material style(ResourceType::Decoratedletter, "Gold", "Gold");
        for (int i = 0; i < count; ++i) {
            U7TrackClip* text = draft.Add(style, test::Frame(0));
            auto letter = GenerateTrackClip(&style);
            letter->Initialize(draft->GetPreviewSettings());
            // The selection is dropped before the swap, so that it does not go on holding the text
            // clip that ReplaceClip takes off its track.
            draft->ClearSelectClip();
            text->GetTrack()->ReplaceClip(text, std::move(letter));
        }
        U7ProjectManager& projects = U7ProjectManager::Instance();
        // Read while the project is still open, since the same folder is opened again after
        // CloseProject.
        const QString folder = draft->GetProjectPath();
        EXPECT_TRUE(projects.SaveProject());
        projects.CloseProject();
        EXPECT_EQ(projects.OpenProject(folder, {}), U7Scene::LoadError::None);
        // Fetched anew: the clips added in the loop above belong to the project that was closed.
        std::vector<U7TrackClip*> letters = draft->GetClips();
        EXPECT_EQ(letters.size(), std::size_t(count));
        // front() needs at least one letter, so count must not be 0.
        draft->SelectTrackClip({letters.front()});
        EXPECT_EQ(letters.front()->GetType(), ResourceType::Decoratedletter);
        return letters;
    }
    // Null when the panel shows another page or none; hence the tests that assert Page() before
    // they use it.
    DecoratedLetterPropertySub* Page() { return qobject_cast<DecoratedLetterPropertySub*>(panel.CurrentPage()); }
    static ImageParam At(U7TrackClip* clip) { return Placement::AtPlayHead(*clip); }
    // Runs as a command of the draft, so each call is an undo step of its own. A test that
    // compares snapshots has to take its snapshot after these calls.
    void SetAnim(U7TrackClip* clip, int id, const std::string& value)
    {
        draft.Run(new U7AnimPropChangeCommand(draft.Cutter(), clip, clip->GetAnimProperty(id), {}, value));
    }
};

TEST_F(LetterPage, AStoredLetterShowsItsWordsAsPlainTextAndEachChangeIsAStep)
{
    U7TrackClip* letter = StoredLetters(1).front();
    draft.Set(letter, {{"text", "<b>a</b>"}});
    ASSERT_TRUE(Page());
    QTextEdit* edit = Page()->textEdit();
    EXPECT_EQ(edit->toPlainText(), "<b>a</b>");
    EXPECT_EQ(Page()->PageId(), DecoratedLetter);

    // Taken after the words are set, so the single undo below has to stop at them and not go
    // further back.
    const std::string before = draft.Saved();
    edit->setFocus();
    // The words have 8 characters, so the typed x lands behind the eighth and the caret then
    // stands at 9.
    edit->moveCursor(QTextCursor::End);
    const QSignalSpy laidOut(&U7Cutter::Instance(), &U7Cutter::updateScene);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(Stored(letter, "text"), "<b>a</b>x");
    // New words change the letter's size, so the scene is laid out anew.
    EXPECT_GE(laidOut.count(), 1);
    EXPECT_EQ(static_cast<U7DecoratedLetterClip*>(letter)->GetText(), "<b>a</b>x");
    // The caret stays where the user types after the page refreshes.
    EXPECT_EQ(edit->textCursor().position(), 9);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(edit->toPlainText(), "<b>a</b>");
}

TEST_F(LetterPage, ATypedScaleComesBackAsTypedAndKeepsTheRatioInOneStep)
{
    U7TrackClip* letter = StoredLetters(1).front();
    // A new letter keeps its ratio: one scale row, captioned as the scale of both.
    EXPECT_EQ(Stored(letter, "scale_same_ratio"), "1");
    EXPECT_TRUE(Find("scaleHeight")->isHidden());
    EXPECT_EQ(Find("scale")->findChild<QLabel*>()->text(), "缩放");
    // Hundredths such as 0.59 have no exact binary form, so a scale turned back into percent by
    // cutting off the fraction could read 58 for a typed 59.
    for (const char* percent : {"53", "59", "105", "106", "117", "118"}) {
        Type("scale", percent);
        EXPECT_EQ(Shown("scale"), percent);
    }
    // Unequal scales tell keeping the ratio apart from copying the width to the height: 150
    // percent makes the width 1.5 and the height 0.5 * 1.5 = 0.75.
    SetAnim(letter, U7TrackClip::kScaleXId, "1");
    SetAnim(letter, U7TrackClip::kScaleYId, "0.5");
    const std::string before = draft.Saved();
    Type("scale", "150");
    EXPECT_FLOAT_EQ(At(letter).scaleX, 1.5f);
    EXPECT_NEAR(At(letter).scaleY, 0.75, 1e-4);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(LetterPage, SeveralLettersShowMixedValuesAndADragIsOneStepBackToEachOwnScale)
{
    const std::vector<U7TrackClip*> letters = StoredLetters(2);
    // Only the second letter is unlocked, and only it is widened to 1.5 below. The two letters
    // then differ both in the lock and in the width, which is what makes the page show mixed
    // values.
    draft.Set(letters[1], {{"scale_same_ratio", "0"}});
    draft->SelectTrackClip({letters[1]});
    Type("scale", "150");
    draft->SelectTrackClip(letters);
    EXPECT_TRUE(IsMixed("scale"));
    EXPECT_TRUE(Page()->textEdit()->isHidden());
    for (const QWidget* buttons : Page()->findChildren<QWidget*>("label_key"))
        EXPECT_FALSE(buttons->isVisible());
    auto* lock = Find<QCheckBox>("equalScaleCheckBox");
    // One letter locked and one not gives the half-ticked state. The rows then follow the unlocked
    // letter: the height has its own row and the first row is captioned as the width alone.
    EXPECT_EQ(lock->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(Find("scaleHeight")->isHidden());
    EXPECT_EQ(Find("scale")->findChild<QLabel*>()->text(), "缩放宽度");

    const std::string before = draft.Saved();
    const float heightOfUnlocked = At(letters[1]).scaleY;
    Drag("scale", 0.6);
    // The drag gives both letters the same width; it does not move each on from its own 1.0 and
    // 1.5.
    EXPECT_EQ(At(letters[0]).scaleX, At(letters[1]).scaleX);
    EXPECT_GT(SliderOf("scale")->value(), 200);
    // Only the locked letter's height follows.
    EXPECT_EQ(At(letters[1]).scaleY, heightOfUnlocked);
    // This letter began at 1.0 by 1.0, so with its ratio kept the height equals the new width.
    EXPECT_NEAR(At(letters[0]).scaleY, At(letters[0]).scaleX, 1e-4);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_FLOAT_EQ(At(letters[0]).scaleX, 1.0f);
    EXPECT_FLOAT_EQ(At(letters[1]).scaleX, 1.5f);
    EXPECT_TRUE(IsMixed("scale"));
    EXPECT_EQ(SliderOf("scale")->value(), 100) << "the slider of a mixed scale stands at 100";

    // A click on the half-ticked box locks every selected letter, including the second one, which
    // held 0. With no unlocked letter left, the height row goes again.
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_EQ(Stored(letters[0], "scale_same_ratio"), "1");
    EXPECT_EQ(Stored(letters[1], "scale_same_ratio"), "1");
    EXPECT_TRUE(Find("scaleHeight")->isHidden());
}

TEST_F(LetterPage, PositionAndAlignmentMoveEachLetterByItsOwnPlacementInOneStep)
{
    const std::vector<U7TrackClip*> letters = StoredLetters(3);
    // The letters start at (0, 0), (0, 10) and (0, 20). Typing -40 for x must change only that
    // part, so the three heights have to survive.
    for (int i = 0; i < 3; ++i)
        SetAnim(letters[i], U7TrackClip::kPositionId, Placement::PositionText(0, 10 * i));
    SetAnim(letters[2], U7TrackClip::kScaleXId, "1.5");
    draft->SelectTrackClip(letters);
    const std::string before = draft.Saved();
    Type("x", "-40");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QPoint(At(letters[i]).x, At(letters[i]).y), QPoint(-40, 10 * i));
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    const U7PreviewSetting& canvas = draft->GetPreviewSettings();
    Click("leftAlignBtn");
    for (U7TrackClip* letter : letters) {
        const ImageParam at = At(letter);
        // x is the distance of the letter's middle from the canvas's middle. On a canvas 1920
        // wide, a letter 400 wide at scale 1 gets (400 - 1920) / 2 = -760, and at scale 1.5 it
        // gets (600 - 1920) / 2 = -660.
        EXPECT_EQ(at.x, static_cast<int>((at.width * at.scaleX - canvas.width) * 0.5f));
    }
    EXPECT_NE(At(letters[0]).x, At(letters[2]).x);
    Click("bottomAlignBtn");
    // The bottom edge gives a negative y for a letter lower than the canvas, so y grows upwards.
    EXPECT_EQ(At(letters[0]).y,
              static_cast<int>((At(letters[0]).height * At(letters[0]).scaleY - canvas.height) * 0.5f));
    // Two undos for two alignments: each click is one step, though it moves three letters.
    draft.Undo();
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(LetterPage, RemovingTheLetterOrClosingTheDraftWithThePageShowingLeavesNothingBound)
{
    U7TrackClip* letter = StoredLetters(2).front();
    ASSERT_TRUE(Page());
    // Kept because Page() asks for the page now showing, which may be another one once the letter
    // is gone.
    DecoratedLetterPropertySub* page = Page();
    draft->RemoveClip({letter}, {});
    // The signal is sent by hand to make whatever still listens refresh; a page still bound would
    // then read a clip that has left the draft.
    Q_EMIT draft->updateTime(test::Frame(2));
    Settle();
    EXPECT_TRUE(page->GetBindClips().empty());

    draft->SelectTrackClip({draft->GetClips().front()});
    // The same page object serves the second letter, so the check after closing is about a page
    // that has been unbound and bound again.
    ASSERT_EQ(Page(), page);
    U7ProjectManager::Instance().CloseProject();
    Q_EMIT draft->updateTime(test::Frame(3));
    Settle();
    EXPECT_TRUE(page->GetBindClips().empty());
}

TEST_F(LetterPage, OffersNoOtherPageOfItsOwn)
{
    StoredLetters(1);
    auto* host = qobject_cast<PropertyWidgetBase*>(panel.CurrentHost());
    ASSERT_TRUE(host);
    // The host answers null even for the id that the page itself reports, and the page showing
    // stays as it was.
    EXPECT_EQ(host->SwitchToSubPage(DecoratedLetter), nullptr);
    EXPECT_EQ(panel.CurrentPage(), Page());
}

} // namespace
