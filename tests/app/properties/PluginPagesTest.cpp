/*
 * Drives the property panel for filters, effects and transitions the way a user would, and checks
 * what ends up in the project. A test puts clips in the draft and selects one so that the panel
 * shows its page, then types, drags or clicks on controls found by name. Results are read from the
 * control and from the stored parameters, and undo is judged by comparing the whole saved project
 * with a snapshot taken before the edit. Tests that switch the interface language switch it back
 * at their end.
 */
#include "VideoPageFixture.h"
#include "clips/U7EffectLocalPlugin.h"
#include "kit/Translations.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7FilterLocal.h"
#include "plugins/U7FilterLut.h"
#include "plugins/U7Transition.h"
#include "properties/PropertyTabsHost.h"
#include "properties/pages/PluginHosts.h"
#include "properties/parts/GeneratedRows.h"
#include "session/U7ProjectManager.h"
#include "shell/U7Controller.h"

#include "editing/U7CommandManager.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

using enum PropertyPageId;

namespace {

class PluginPages : public test::VideoPanel {
protected:
    // One string fills both name arguments of the import. The imported material is dereferenced at
    // once, so the name has to be one that the draft can import.
    U7TrackClip* AddFilter(ResourceSubType kind, const QString& name)
    {
        return draft.Add(*draft->ImportMaterial(ResourceType::Filter, name, name, kind, 0));
    }
    // The controller's language and the installed translations are two separate settings and are
    // changed together. Settling afterwards lets the widgets handle the change before a test reads
    // their texts.
    void SetLanguage(bool english)
    {
        U7Controller::GetU7Controller()->SetUiLanguage(english);
        InstallTranslations(english);
        Settle();
    }
    // A transition needs a neighbour to lead into, so the second clip starts exactly where the
    // first one ends, on the same track. Returns null when the draft refuses the transition, which
    // callers check before using it.
    U7Transition* AddTransition(const QString& name)
    {
        U7TrackClip* first = draft.Add(Video());
        draft.Add(Video(), first->GetEndPos(), 0);
        const U7Material material(ResourceType::Transition, name, name, ResourceSubType::LocalPlugin);
        return draft->AddTransition(&material, first) ? first->GetTransition(false) : nullptr;
    }
    // Reads from a fresh copy of the parameters, so a key that is not stored gives an empty string
    // and leaves the transition unchanged.
    static std::string StoredIn(const U7Transition* transition, const std::string& key)
    {
        ParamMap parameters;
        transition->GetParameters(parameters, false);
        return parameters[key];
    }
    /// The captions of generated rows, top to bottom; a second row of a point has none.
    static QStringList Captions(const QWidget* rows)
    {
        QStringList captions;
        // Looks at direct children only, so that a label inside a row's control is not taken for
        // its caption. Each row must own such a label, even one without text, because the result
        // is used unchecked.
        for (const CaptionRow* row : rows->findChildren<CaptionRow*>())
            captions << row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)->text();
        return captions;
    }
    /// The titles of the host's tabs that are offered.
    QStringList Tabs() const
    {
        QStringList shown;
        for (const QPushButton* button : panel.CurrentHost()->findChildren<PropertyTitleButton*>()) {
            // isHidden() tells whether the button itself was hidden, whereas isVisible() would
            // also be false while a parent is not on screen.
            if (!button->isHidden())
                shown << button->text();
        }
        return shown;
    }
};

// One kind of filter with the text its box shows at first and the exact text stored after typing
// 40. The kind becomes the last part of the test's name, so it must be unique and made of letters,
// digits or underscores.
struct IntensityCase {
    const char* kind;
    ResourceSubType subType;
    const char* shownAtFirst;
    const char* storedFor40;
};

class EveryIntensity : public PluginPages, public testing::WithParamInterface<IntensityCase> {};

// A built-in filter keeps a fraction, a colour table a percentage; both show and take a percentage.
TEST_P(EveryIntensity, ShowsAPercentageAndTypingIsOneStepThatUndoes)
{
    const IntensityCase& c = GetParam();
    draft.Add(Video());
    const QString name = c.subType == ResourceSubType::Local ? U7FilterLocal::MaterialPaths().front().second : "Silver";
    U7TrackClip* filter = AddFilter(c.subType, name);
    ASSERT_TRUE(filter);
    draft->SelectTrackClip({filter});
    ASSERT_TRUE(qobject_cast<FilterPropertyWidget*>(panel.CurrentHost()));
    ASSERT_TRUE(qobject_cast<FilterPropety*>(panel.CurrentPage()));
    EXPECT_EQ(Tabs(), QStringList{"滤镜"});
    EXPECT_EQ(Shown("intensity"), c.shownAtFirst);

    // The snapshot is taken after the selection, so the final comparison covers the typed edits
    // alone.
    const std::string before = draft.Saved();
    const std::string stored = Stored(filter, "intensity");
    Type("intensity", "40");
    EXPECT_EQ(Stored(filter, "intensity"), c.storedFor40);
    // 120 lies above the range and is cut to 100. The cut value still counts as one step: the
    // first undo goes back to 40, the second to the value from before any typing.
    Type("intensity", "120");
    EXPECT_EQ(Shown("intensity"), "100.0");
    draft.Undo();
    EXPECT_EQ(Stored(filter, "intensity"), c.storedFor40);
    EXPECT_EQ(Shown("intensity"), "40.0");
    draft.Undo();
    EXPECT_EQ(Stored(filter, "intensity"), stored);
    EXPECT_EQ(draft.Saved(), before);
}

// Typing 40 is stored as 40 / 100 = 0.400000 for the built-in filter and as 40.000000 for the
// colour table. The stored texts are compared literally, so the six decimals matter.
INSTANTIATE_TEST_SUITE_P(PluginPages, EveryIntensity,
                         testing::Values(IntensityCase{"BuiltIn", ResourceSubType::Local, "100.0", "0.400000"},
                                         IntensityCase{"ColourTable", ResourceSubType::LutFilter, "100.0",
                                                       "40.000000"}),
                         [](const auto& info) { return std::string(info.param.kind); });

// The order of selection is the point: the mask tab offered for the shader filter has to go again
// when the panel turns to the built-in one, and the intensity row has to come back.
TEST_F(PluginPages, AShaderFilterOffersItsMaskAndABuiltInOneAfterItDoesNot)
{
    draft.Add(Video());
    const QStringList plugins = U7EffectLocalPluginManager::GetInstance()->GetPluginList();
    ASSERT_FALSE(plugins.empty());
    U7TrackClip* shader = AddFilter(ResourceSubType::LocalPlugin, plugins.front());
    U7TrackClip* builtIn = AddFilter(ResourceSubType::Local, U7FilterLocal::MaterialPaths().front().second);
    draft->SelectTrackClip({shader});
    EXPECT_EQ(Tabs(), (QStringList{"滤镜", "蒙版"}));
    EXPECT_FALSE(Find("intensity"));
    draft->SelectTrackClip({builtIn});
    EXPECT_EQ(Tabs(), QStringList{"滤镜"});
    EXPECT_TRUE(Find("intensity"));
}

// The page is fetched before the step and used after it, so it has to outlive the clip that it
// showed.
TEST_F(PluginPages, RemovingUndoingOrClosingWithTheFilterShowingLeavesNoClipBound)
{
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"remove", [this] { draft->RemoveClip(draft->GetSelectTrackClips(), {}); }},
        {"undo its creation", [this] { draft.Undo(); }},
        {"close", [this] { draft->Reset(); }},
    };
    for (const auto& [name, act] : steps) {
        draft.Add(Video());
        U7TrackClip* filter = AddFilter(ResourceSubType::Local, U7FilterLocal::MaterialPaths().front().second);
        draft->SelectTrackClip({filter});
        auto* page = qobject_cast<FilterPropety*>(panel.CurrentPage());
        ASSERT_TRUE(page) << name;
        act();
        // A move of the playhead after the clip is gone makes the page react once more, which is
        // when a binding left behind would be used.
        Q_EMIT draft->updateTime(test::Frame(2));
        Settle();
        EXPECT_TRUE(page->GetBindClips().empty()) << name;
    }
}

TEST_F(PluginPages, AnEffectWhosePlugInIsGoneShowsTheWarningItsRawNameAndNoRows)
{
    draft.Add(Video());
    // No plug-in goes by this name, so the page has nothing to translate it with and no parameters
    // to build rows from.
    U7TrackClip* gone = draft.Add(U7Material(ResourceType::Effect, "Gone Away", "Gone Away", ResourceSubType::Local));
    ASSERT_TRUE(gone);
    draft->SelectTrackClip({gone});
    ASSERT_TRUE(qobject_cast<EffectPropertyWidget*>(panel.CurrentHost()));
    ASSERT_TRUE(qobject_cast<EffectPropety*>(panel.CurrentPage()));
    EXPECT_EQ(Tabs(), (QStringList{"特效", "蒙版"}));
    QStringList texts;
    for (const QLabel* label : panel.CurrentPage()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Gone Away")) << texts.join('|').toStdString();
    // The filter counts the labels that hold the warning: it must be there, and only once.
    EXPECT_TRUE(texts.filter("特效插件未安装").size() == 1) << texts.join('|').toStdString();
    EXPECT_TRUE(panel.CurrentPage()->findChildren<QSlider*>().empty());
}

TEST_F(PluginPages, ATypedTransitionLengthIsStoredInMillisecondsWithinItsRange)
{
    U7TrackClip* first = draft.Add(Video());
    draft.Add(Video(), first->GetEndPos(), 0);
    U7Transition* fade = draft.AddFade(first);
    draft->SelectTransition(fade);
    // Beyond the box's 10 s, and then beyond the 2 s of the clips, which limit it.
    for (const auto& [typed, stored] : {std::pair{"1.5", 1500}, {"20", 2000}, {"0.01", 100}}) {
        // Each pass starts from the state that the previous undo restored, and a length that was
        // cut to the range must also be undone in one step.
        const std::string before = draft.Saved();
        Type("timeLen", typed);
        EXPECT_EQ(fade->GetTimeLen(), stored) << typed;
        draft.Undo();
        EXPECT_EQ(draft.Saved(), before) << typed;
    }
}

TEST_F(PluginPages, APlugInsRowsAreCaptionedInTheLanguageOfTheInterface)
{
    draft.Add(Video());
    U7TrackClip* effect =
        draft.Add(U7Material(ResourceType::Effect, "Zoom Blur", "Zoom Blur", ResourceSubType::LocalPlugin));
    ASSERT_TRUE(effect);
    for (const auto& [english, captions] : {std::pair{false, QStringList{"强度", "中心", "", "保留清晰"}},
                                            {true, QStringList{"spread", "center", "", "keep"}}}) {
        SetLanguage(english);
        // The same clip is selected again in the second pass, so its rows must be rebuilt in the
        // new language and not kept from the first.
        draft->SelectTrackClip({effect});
        Settle();
        const auto* rows = panel.CurrentPage()->findChild<GeneratedRows*>();
        ASSERT_TRUE(rows);
        EXPECT_EQ(Captions(rows), captions) << english;
    }
    // The language belongs to the application and not to this fixture, so it is put back for the
    // tests that follow.
    SetLanguage(false);
}

// The manifest's "name" is the English caption, whatever the program's translation of its Chinese name says.
TEST_F(PluginPages, AnEnglishRowShowsTheManifestsNameAndAChineseRowItsChineseNameWhereItHasOne)
{
    // Builds a slider definition by hand, so that the captions are tested without an installed
    // plug-in. The second definition has no Chinese name and has to fall back to its plain name in
    // both languages.
    const auto parameter = [](const char* name, const QString& nameCn) {
        ParamDef definition{.name = name, .nameCn = nameCn, .type = ParamType::FloatSlider};
        definition.values = {0.5, 0, 1};
        return definition;
    };
    const std::vector definitions{parameter("Strength", "强度"), parameter("level", {}),
                                  parameter("edge_width", "辉光尺寸未译")};
    for (const auto& [english, captions] : {std::pair{false, QStringList{"强度", "level", "辉光尺寸未译"}},
                                            {true, QStringList{"Strength", "level", "edge_width"}}}) {
        SetLanguage(english);
        // The rows are built after the language is set, and stand alone without a panel or a clip.
        const GeneratedRows rows(definitions);
        EXPECT_EQ(Captions(&rows), captions) << english;
    }
    SetLanguage(false);
}

// The control is found as "rows" while the transition stores its value as "gen_rows". Three edits
// are made (30, then 500 cut to 60, then a drag) and three undos take them back one at a time,
// ending at the first snapshot.
TEST_F(PluginPages, APlugInTransitionsRowsWriteTheirKeysEachEditAsOneStep)
{
    U7Transition* mosaic = AddTransition("Mosaic");
    ASSERT_TRUE(mosaic);
    draft->SelectTransition(mosaic);
    const std::string before = draft.Saved();
    Type("rows", "30");
    EXPECT_EQ(StoredIn(mosaic, "gen_rows"), "30");
    Type("rows", "500");
    EXPECT_EQ(StoredIn(mosaic, "gen_rows"), "60") << "the manifest's maximum";
    draft.Undo();
    EXPECT_EQ(Shown("rows"), "30");
    const std::string typed = draft.Saved();
    Drag("rows");
    // Where the drag ends is not fixed, so the test asks only that the value has changed. However
    // many values the drag passed through, one undo must return to 30.
    EXPECT_NE(StoredIn(mosaic, "gen_rows"), "30");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), typed);
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
}

TEST_F(PluginPages, APlugInTransitionsColourIsStoredAsFractionsAndACancelledDialogWritesNothing)
{
    U7Transition* flash = AddTransition("Flash");
    ASSERT_TRUE(flash);
    draft->SelectTransition(flash);
    const std::string before = draft.Saved();
    // Clearing the history drops the steps that created the clips and the transition. The undo
    // below can then reach only the colour, and the last check can demand that nothing is left to
    // undo.
    U7CommandManager::Instance()->ClearAllCommands();
    // One answer is queued for the colour dialog. The first click uses it up, and the second finds
    // none, which stands for a cancelled dialog. Red, 255, 0, 0, is stored as the fractions 1, 0,
    // 0.
    draft.prompts.colors = {QColor(Qt::red)};
    Click("color_btn");
    EXPECT_EQ(StoredIn(flash, "gen_tint"), "1.000000|0.000000|0.000000");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);
    Click("color_btn");
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
}

// Here the transition disappears along with its clip, through undo, or with the whole project. The
// page itself stays alive and is searched afterwards; only its generated rows must be gone.
TEST_F(PluginPages, RemovingUndoingOrClosingWithATransitionShowingLeavesNoRowsBound)
{
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"remove its clip", [this] { draft->RemoveClip({draft->GetAllTrackFirstClips().front()}, {}); }},
        {"undo its creation", [this] { draft.Undo(); }},
        {"close", [] { U7ProjectManager::Instance().CloseProject(); }},
    };
    for (const auto& [name, act] : steps) {
        U7Transition* mosaic = AddTransition("Mosaic");
        ASSERT_TRUE(mosaic) << name;
        draft->SelectTransition(mosaic);
        QWidget* page = panel.CurrentPage();
        ASSERT_TRUE(Find("rows")) << name;
        act();
        Q_EMIT draft->updateTime(test::Frame(2));
        Settle();
        EXPECT_FALSE(page->findChild<GeneratedRows*>()) << name;
        // Each pass adds its own pair of clips, so the draft is emptied to let the next one begin
        // from the same state.
        draft->Reset();
    }
}

} // namespace
