#include "VideoPageFixture.h"
#include "plugins/U7EffectLocalPlugin.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7FilterLocal.h"
#include "plugins/U7FilterLut.h"
#include "plugins/U7Transition.h"
#include "properties/PropertyTabsHost.h"
#include "properties/pages/PluginHosts.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

using enum PropertyPageId;

namespace {

class PluginPages : public test::VideoPanel {
protected:
    U7TrackClip* AddFilter(ResourceSubType kind, const QString& name)
    {
        return draft.Add(*draft->ImportMaterial(ResourceType::Filter, name, name, kind, 0));
    }
    /// The titles of the host's tabs that are offered.
    QStringList Tabs() const
    {
        QStringList shown;
        for (const QPushButton* button : panel.CurrentHost()->findChildren<PropertyTitleButton*>()) {
            if (!button->isHidden())
                shown << button->text();
        }
        return shown;
    }
};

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

    const std::string before = draft.Saved();
    const std::string stored = Stored(filter, "intensity");
    Type("intensity", "40");
    EXPECT_EQ(Stored(filter, "intensity"), c.storedFor40);
    Type("intensity", "120");
    EXPECT_EQ(Shown("intensity"), "100.0");
    draft.Undo();
    EXPECT_EQ(Stored(filter, "intensity"), c.storedFor40);
    EXPECT_EQ(Shown("intensity"), "40.0");
    draft.Undo();
    EXPECT_EQ(Stored(filter, "intensity"), stored);
    EXPECT_EQ(draft.Saved(), before);
}

INSTANTIATE_TEST_SUITE_P(PluginPages, EveryIntensity,
                         testing::Values(IntensityCase{"BuiltIn", ResourceSubType::Local, "100.0", "0.400000"},
                                         IntensityCase{"ColourTable", ResourceSubType::LutFilter, "100.0",
                                                       "40.000000"}),
                         [](const auto& info) { return std::string(info.param.kind); });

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
        Q_EMIT draft->updateTime(test::Frame(2));
        Settle();
        EXPECT_TRUE(page->GetBindClips().empty()) << name;
    }
}

TEST_F(PluginPages, AnEffectWhosePlugInIsGoneShowsTheWarningItsRawNameAndNoRows)
{
    draft.Add(Video());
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
    EXPECT_TRUE(texts.filter("特效插件未安装").size() == 1) << texts.join('|').toStdString();
    EXPECT_TRUE(panel.CurrentPage()->findChildren<QSlider*>().empty());
}

TEST_F(PluginPages, ATypedTransitionLengthIsStoredInMillisecondsWithinItsRange)
{
    U7TrackClip* first = draft.Add(Video());
    draft.Add(Video(), first->GetEndPos(), 0);
    U7Transition* fade = draft.AddFade(first);
    draft->SelectTransition(fade);
    for (const auto& [typed, stored] : {std::pair{"1.5", 1500}, {"20", 10000}, {"0.01", 100}}) {
        const std::string before = draft.Saved();
        Type("timeLen", typed);
        EXPECT_EQ(fade->GetTimeLen(), stored) << typed;
        draft.Undo();
        EXPECT_EQ(draft.Saved(), before) << typed;
    }
}

} // namespace
