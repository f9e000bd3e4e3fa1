/*
 * Uses the property panel as a person would: selects clips or a transition in a test draft, types
 * into or drags a named row, and compares the row's text, the stored parameters and the saved
 * draft. Several cases keep draft.Saved() from before an edit and expect a single Undo to bring
 * back the same text, which proves that the edit was one step. The page follows the selection, so
 * a case selects first and looks up its rows afterwards. EveryRow repeats one such case over a
 * table of pages and rows.
 */
#include "VideoPageFixture.h"
#include "editing/U7CommandManager.h"
#include "kit/Translations.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7FilterLocal.h"
#include "plugins/U7Transition.h"
#include "properties/PropertyWidget.h"
#include "properties/parts/PropertyRow.h"
#include "shell/controls/NumberField.h"
#include "shell/controls/PropertyContentWidgetBase.h"
#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/Media.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <gtest/gtest.h>

using enum PropertyPageId;

namespace {

// The file is made on the first call, and later calls in the same process reuse its path.
QString Sound()
{
    static const QString file = test::MakeSound("sound.wav", 4);
    return file;
}

class PropertyPanel : public test::VideoPanel {
protected:
    // Call it only with a page on show: CurrentPage() is null for a video and a sound selected
    // together, and the cast would then give null.
    PropertyPageId PageId() const { return qobject_cast<PropertyContentWidgetBase*>(panel.CurrentPage())->PageId(); }
};

// The typed text is also the text expected back, so it has to be written as the row itself
// displays the value.
struct BoundRow {
    PropertyPageId page;
    const char* name;
    const char* typed;
};

class EveryRow : public PropertyPanel, public testing::WithParamInterface<BoundRow> {};

TEST_P(EveryRow, EditsSeveralClipsAsOneStepThatUndoesToEachOwnValue)
{
    const auto [page, row, typed] = GetParam();
    const QString file = page == Video_Base_Base ? Video() : Sound();
    U7TrackClip* first = draft.Add(file);
    U7TrackClip* second = draft.Add(file);
    draft->SelectTrackClip({first});
    panel.changeToPage(page, first);
    ASSERT_EQ(PageId(), page);
    Type(row, typed);
    EXPECT_EQ(Shown(row), typed);

    draft->SelectTrackClip({first, second});
    // The first clip alone got the typed value above, so the two clips now differ.
    EXPECT_TRUE(Find(row)->findChild<NumberField*>()->IsMixed());
    const std::string before = draft.Saved();
    // The first clip already holds this value, yet the edit must still reach the second. One undo
    // then gives the second its own value back and leaves the first with what was typed earlier.
    Type(row, typed);
    EXPECT_NE(draft.Saved(), before);
    EXPECT_EQ(Shown(row), typed);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    // The rest concerns a drag, so a row without a slider is done here.
    if (!Find(row)->findChild<QSlider*>())
        return;
    Drag(row);
    const std::string after = draft.Saved();
    EXPECT_NE(after, before);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    draft.Redo();
    EXPECT_EQ(draft.Saved(), after);
}

INSTANTIATE_TEST_SUITE_P(PropertyPanel, EveryRow,
                         testing::Values(BoundRow{Video_Base_Base, "scale", "105"},
                                         BoundRow{Video_Base_Base, "x", "-120"},
                                         BoundRow{Video_Base_Base, "rotation", "45"},
                                         BoundRow{Audio_Base, "fadeIn", "0.5"}));

TEST_F(PropertyPanel, FollowsTheSelectionAndLetsGoOfARemovedClip)
{
    U7TrackClip* video = draft.Add(Video());
    U7TrackClip* sound = draft.Add(Sound());
    draft->SelectTrackClip({video, sound});
    // A video and a sound have no page in common, so none is shown.
    EXPECT_EQ(panel.CurrentPage(), nullptr);
    draft->SelectTrackClip({sound});
    EXPECT_EQ(PageId(), Audio_Base);
    // The last edit added the sound clip, so this undo removes the very clip that the page is
    // showing.
    draft.Undo();
    draft->Preview(test::Frame(3));
    EXPECT_EQ(PageId(), Default_Project);
}

TEST_F(PropertyPanel, StaysWithTheClipsLeftSelectedWhenAnotherGoes)
{
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    draft->SelectTrackClip({first, second});
    draft->RemoveClip({second}, {});
    ASSERT_EQ(draft->GetSelectTrackClips(), std::vector{first});
    EXPECT_EQ(PageId(), Video_Base_Base);
    Type("scale", "105");
    EXPECT_EQ(Shown("scale"), "105");
    // The row counts in percent and the clip holds a factor: 105 becomes 1.05.
    EXPECT_EQ(first->GetImageParam(U7Time()).scaleX, 1.05f);

    draft->RemoveClip({first}, {});
    EXPECT_EQ(PageId(), Default_Project);
}

TEST_F(PropertyPanel, ABuiltInFilterShowsItsFractionAsAPercentage)
{
    draft.Add(Video());
    const QString path = U7FilterLocal::MaterialPaths().front().second;
    U7TrackClip* filter =
        draft.Add(*draft->ImportMaterial(ResourceType::Filter, path, path, ResourceSubType::Local, 0));
    draft->SelectTrackClip({filter});
    EXPECT_EQ(Shown("intensity"), "100.0");
    Type("intensity", "40");
    // The 40 typed is divided by 100 and stored with six decimals.
    EXPECT_EQ(Stored(filter, "intensity"), "0.400000");
}

TEST_F(PropertyPanel, ADragOfAPluginsParameterIsOneStep)
{
    draft.Add(Video());
    int dragged = 0;
    for (const QString& name : U7EffectLocalPluginManager::GetInstance()->GetPluginList()) {
        const U7Material* material =
            draft->ImportMaterial(ResourceType::Filter, name, name, ResourceSubType::LocalPlugin, 0);
        draft->SelectTrackClip({draft.Add(*material)});
        // No row name is given, as the plugin is just one of a list; the row found then tells Drag
        // its own name.
        const PropertyRow* row = Find({});
        if (!row || !row->findChild<QSlider*>())
            continue;
        const std::string before = draft.Saved();
        Drag(row->objectName());
        EXPECT_NE(draft.Saved(), before) << name.toStdString();
        draft.Undo();
        EXPECT_EQ(draft.Saved(), before) << name.toStdString();
        ++dragged;
    }
    // Plugins without a slider were skipped, so this keeps the case from passing with nothing
    // dragged.
    EXPECT_GT(dragged, 0);
}

TEST_F(PropertyPanel, ShowingAPluginsParametersAtEachTickWritesNothing)
{
    draft.Add(Video());
    const QString name = U7EffectLocalPluginManager::GetInstance()->GetPluginList().front();
    const U7Material* material =
        draft->ImportMaterial(ResourceType::Filter, name, name, ResourceSubType::LocalPlugin, 0);
    draft->SelectTrackClip({draft.Add(*material)});
    // Without a keyed parameter the ticks below would have nothing to follow and the case would
    // prove little.
    ASSERT_TRUE(panel.CurrentPage()->findChild<QWidget*>("label_key")) << "keyed parameters have keyframe buttons";
    const std::string before = draft.Saved();
    // Adding the clip left undo steps behind; with those gone, CanUndo() below can be true only
    // through a command pushed by a tick.
    U7CommandManager::Instance()->ClearAllCommands();
    for (int frame = 0; frame < 5; ++frame)
        Q_EMIT draft->updateTime(test::Frame(frame));
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
}

TEST_F(PropertyPanel, AKeyedValueFollowsThePlayHeadAlsoAfterAChangeOfLanguage)
{
    draft->SelectTrackClip({draft.Add(Video())});
    QTest::mouseClick(Find("rotation")->findChild<QPushButton*>("label_key"), Qt::LeftButton);
    draft->Preview(test::Frame(20));
    // Rotation is keyed by the click above, so typing here sets a second key at frame 20 and
    // leaves the first alone: 90 at frame 20, still 0 at frame 0.
    Type("rotation", "90");
    InstallTranslations(true);
    // Qt posts the language change to the windows, so it takes effect when events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown("rotation"), "90");
    draft->Preview(test::Frame(0));
    Q_EMIT draft->updateTime(test::Frame(0));
    EXPECT_EQ(Shown("rotation"), "0");
}

TEST_F(PropertyPanel, ADragOfATransitionsLengthIsOneStep)
{
    U7TrackClip* first = draft.Add(Video());
    // The second clip starts where the first ends, so that a fade can join them.
    draft.Add(Video(), first->GetEndPos(), 0);
    U7Transition* fade = draft.AddFade(first);
    draft->SelectTransition(fade);
    Type("timeLen", "0.4");
    // The row counts in seconds and the transition in milliseconds: 0.4 becomes 400, shown as 0.40
    // after the undo.
    EXPECT_EQ(fade->GetTimeLen(), 400);
    Drag("timeLen");
    EXPECT_GT(fade->GetTimeLen(), 400);
    draft.Undo();
    EXPECT_EQ(Shown("timeLen"), "0.40");
}

TEST_F(PropertyPanel, ACardGivesAnAnimationWhoseLengthCanThenBeSet)
{
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    ASSERT_TRUE(panel.changeToPage(Video_Anim_In, video));
    // No animation is chosen yet, so there is no length to set.
    EXPECT_TRUE(Find<QWidget>("durationBar")->isHidden());
    // The card is found by the id of its animation, the same text that the clip then returns.
    QTest::mouseClick(Find<QWidget>("fade_in"), Qt::LeftButton);
    EXPECT_EQ(video->GetEnterAnimId(), "fade_in");
    auto* edit = Find<QWidget>("enterBox")->findChild<QLineEdit*>();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "0.75");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FLOAT_EQ(video->GetEnterAnimDuration(), 0.75f);
}

TEST_F(PropertyPanel, MarkupInATextStaysPlainText)
{
    U7TrackClip* text = draft.AddText("<b>a</b>");
    draft->SelectTrackClip({text});
    // The cursor has not been moved and stands at the start, so the letters land before the
    // markup, whose tags must be kept as typed characters.
    QTest::keyClicks(Find<QTextEdit>("textEdit"), "xy");
    EXPECT_EQ(Stored(text, "text"), "xy<b>a</b>");
}

} // namespace
