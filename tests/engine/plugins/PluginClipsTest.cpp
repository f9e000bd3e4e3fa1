/*
 * Checks clips that the project's factory makes from a material: how a filter gets its type, when
 * an intensity is saved, and what a copy keeps. Make builds and initializes each clip, and the
 * settings are compared as the text map that Saved returns.
 */
#include "PluginFixtures.h"

#include "clips/U7EffectLocalPlugin.h"
#include "plugins/U7FilterLocal.h"
#include "plugins/U7FilterLut.h"
#include "project/ClipFactory.h"

#include <gmock/gmock.h>

namespace {

// The cast to a reference throws if the factory chose another class, so a test cannot go on with
// the wrong kind of clip. Each clip made here must start with a raw duration of 10000.
template <class Clip>
std::unique_ptr<Clip> Make(ResourceType type, ResourceSubType subType, const QString& name)
{
    const U7Material material(type, name, name, subType);
    std::unique_ptr<Clip> clip(&dynamic_cast<Clip&>(*GenerateTrackClip(&material).release()));
    EXPECT_TRUE(clip->Initialize({}));
    EXPECT_EQ(clip->GetRawDuration(), 10000);
    return clip;
}

ParamMap Saved(const U7TrackClip& clip)
{
    ParamMap params;
    clip.GetParameters(params, true);
    return params;
}

TEST(PluginClips, BuiltInFilterIsNamedByItsMaterial)
{
    const auto make = [](const char* name) {
        return Make<U7FilterLocal>(ResourceType::Filter, ResourceSubType::Local, name);
    };
    EXPECT_EQ(make("Vertigo")->GetFilterType(), FilterType::Vertigo);
    EXPECT_EQ(make("BlackWhite")->GetFilterName(), "黑白");
    // The name is matched with its case; a miss gives the type None and an empty name.
    EXPECT_EQ(make("blackwhite")->GetFilterType(), FilterType::None);
    EXPECT_EQ(make("blackwhite")->GetFilterName(), "");
}

TEST(PluginClips, FilterIntensityIsStoredOnlyWhenItLeavesItsDefault)
{
    // The number is the intensity a fresh clip must have. It differs from filter to filter, so
    // "unchanged" cannot be tested against one fixed value.
    const std::pair<std::unique_ptr<U7FilterClip>, float> cases[] = {
        {Make<U7FilterLocal>(ResourceType::Filter, ResourceSubType::Local, "Amaro"), 1.0f},
        {Make<U7FilterLut>(ResourceType::Filter, ResourceSubType::LutFilter, "Teal Orange"), 80.0f},
        {Make<U7FilterLut>(ResourceType::Filter, ResourceSubType::LutFilter, "Not installed"), 100.0f},
    };
    for (const auto& [clip, initial] : cases) {
        // An empty map must leave the default in place and not mark it as changed.
        clip->SetParameters({});
        EXPECT_EQ(clip->GetIntensity(), initial);
        EXPECT_FALSE(Saved(*clip).contains("intensity"));

        clip->SetParameters({{"intensity", "0.5"}});
        EXPECT_EQ(Saved(*DuplicateClip(clip.get(), {})).at("intensity"), "0.500000");
    }
}

TEST(PluginClips, CopyOfAnEffectKeepsValuesKeyframesAndMask)
{
    const auto clip = Make<U7EffectLocalPlugin>(ResourceType::Effect, ResourceSubType::LocalPlugin, "Vignette");
    // Counted first because even an untouched effect may save some settings.
    const std::size_t plainKeys = Saved(*clip).size();
    clip->SetParameters({{"gen_center", "10|20"}, {"mask_type", "2"}});
    clip->GetAnimProperty(100000)->AddKey(30, 1000);
    // The centre, the keys and the mask must each add an entry. Without this check, two maps that
    // both lack them would pass as equal below.
    ASSERT_GE(Saved(*clip).size(), plainKeys + 3);

    EXPECT_EQ(Saved(*DuplicateClip(clip.get(), {})), Saved(*clip));
}

} // namespace
