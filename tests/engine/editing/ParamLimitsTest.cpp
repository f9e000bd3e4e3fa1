#include "Audio/AudioParams.h"
#include "Editing.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "clips/MaskParams.h"
#include "clips/VisualParams.h"
#include "editing/ClipSnapshot.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "editing/commands/U7TransitionPropertyChangeCommand.h"
#include "foundation/NumberText.h"
#include "plugins/FilterParams.h"
#include "plugins/TransitionParams.h"
#include "text/TextParams.h"
#include "text/TextTemplateParams.h"
#include "text/U7TextTemplateClip.h"

namespace {

enum class Kind { Text, Video, Sound, Filter, Effect, Sticker };
constexpr const char* kKindNames[] = {"Text", "Video", "Sound", "Filter", "Effect", "Sticker"};
constexpr std::array kFilterSpecs = {&FilterParam::kBuiltInIntensity};
constexpr std::array kCutoutSpecs = {&VisualParam::kCutoutBlur, &VisualParam::kCutoutEdge};

/// Every spec that holds an edit to a range, with the kind of clip that has it.
struct Limited {
    const ParamSpec* spec;
    Kind kind;
};

std::vector<Limited> EveryBoundedSpec()
{
    std::vector<Limited> specs;
    for (const auto& [all, kind] :
         {std::pair{TextParam::Specs(), Kind::Text}, std::pair{VisualParam::VideoSpecs(), Kind::Video},
          std::pair{AudioParam::SoundSpecs(), Kind::Sound},
          std::pair{std::span<const ParamSpec* const>(kFilterSpecs), Kind::Filter},
          std::pair{MaskParam::Specs(), Kind::Effect},
          std::pair{std::span<const ParamSpec* const>(kCutoutSpecs), Kind::Sticker}}) {
        for (const ParamSpec* spec : all) {
            if (spec->Bounded())
                specs.push_back({spec, kind});
        }
    }
    return specs;
}

class ParamLimits : public EditingTest, public testing::WithParamInterface<Limited> {
protected:
    static constexpr std::int64_t kLongText = 20000;

    U7TrackClip* Clip()
    {
        switch (GetParam().kind) {
        case Kind::Text: {
            // Longer than any length that its rows offer, as a text also bounds its animations by its own.
            U7TrackClip* text = draft.AddText("字");
            text->SetDuration(U7Time(kLongText), true);
            return text;
        }
        case Kind::Video: return Row({0})[0];
        case Kind::Sound: return draft.Add(test::MakeSound("sound.wav", 2));
        case Kind::Filter: return draft.Add(U7Material(ResourceType::Filter, "黑白", "黑白"));
        case Kind::Effect:
            return draft.Add(U7Material(ResourceType::Effect, "effect", "effect", ResourceSubType::LocalPlugin));
        case Kind::Sticker: return draft.Add(U7Material(ResourceType::Decal, test::MakePicture("still.png"), "still"));
        }
        return nullptr;
    }

    /// The stored number, through the door that the declared row's kind of value has. A point's other part is
    /// written as it stands.
    double Write(U7TrackClip* clip, const ParamSpec& spec, double stored)
    {
        std::string text = NumberText::Fixed(stored, spec.range.decimals > 0 ? 1 : 0);
        if (spec.Keyed()) {
            U7AnimPropertyInterface* property = clip->GetAnimProperty(spec.id);
            if (property->GetChannelCount() == 2) {
                const std::string other = NumberText::Fixed(property->EvaluateChannel(0, 1 - spec.channel), 0);
                text = spec.channel == 0 ? text + "|" + other : other + "|" + text;
            }
            EXPECT_TRUE(draft.Run(new U7AnimPropChangeCommand(cutter, clip, property, {}, text)));
            return property->EvaluateChannel(0, spec.channel);
        }
        auto* command = new U7ClipPropertyChangeCommand(cutter, clip);
        command->SetProperty(spec.key, text);
        EXPECT_TRUE(draft.Run(command));
        return NumberText::ToDouble(ParametersOf(*clip).at(spec.key));
    }
};

TEST_P(ParamLimits, AnEditStopsAtEachBoundAndAValueWithinIsKept)
{
    const ParamSpec& spec = *GetParam().spec;
    U7TrackClip* clip = Clip();
    ASSERT_TRUE(clip);
    const double low = spec.range.minimum / spec.scale;
    const double high = spec.range.maximum / spec.scale;
    // A property may keep a float.
    constexpr double kFloat = 1e-6;
    EXPECT_NEAR(Write(clip, spec, high + 1000), high, kFloat);
    EXPECT_NEAR(Write(clip, spec, low - 1000), low, kFloat);
    const double within = spec.range.decimals > 0 ? std::round((low + high) * 5) / 10 : std::floor((low + high) / 2);
    EXPECT_NEAR(Write(clip, spec, within), within, kFloat);
}

INSTANTIATE_TEST_SUITE_P(EverySpec, ParamLimits, testing::ValuesIn(EveryBoundedSpec()), [](const auto& info) {
    const ParamSpec& spec = *info.param.spec;
    return std::string(kKindNames[int(info.param.kind)]) +
           (spec.Keyed()
                ? "Property" + std::to_string(spec.id) + (spec.channel ? "Part" + std::to_string(spec.channel) : "")
                : std::string(spec.key));
});

using PointLimits = EditingTest;

/// A coordinate that the edit leaves as it is keeps what the draft holds, however far out; the one it changes is held.
TEST_F(PointLimits, AnEditOfOneCoordinateHoldsItAndLeavesTheOther)
{
    U7TrackClip* video = Row({0})[0];
    U7AnimPropertyInterface* position = video->GetAnimProperty(MaskParam::kPositionX.id);
    position->SetValue(0, 0, "0|-2500");
    const auto write = [&](const std::string& text) {
        EXPECT_TRUE(draft.Run(new U7AnimPropChangeCommand(cutter, video, position, {}, text)));
        return std::pair{position->EvaluateChannel(0, 0), position->EvaluateChannel(0, 1)};
    };
    EXPECT_EQ(write("100|-2500"), std::pair(100.0, -2500.0));
    EXPECT_EQ(write("5000|-2500"), std::pair(1920.0, -2500.0));
    EXPECT_EQ(write("5000|-3000"), std::pair(1920.0, -1080.0));
}

/// The static value of a keyframed property, written by its key, is held to the same row.
TEST_F(PointLimits, AValueWrittenByItsKeyIsHeldToItsPropertysRow)
{
    U7TrackClip* video = Row({0})[0];
    auto* command = new U7ClipPropertyChangeCommand(cutter, video);
    command->SetProperty(VisualParam::kAdjustments[0].key, "5");
    ASSERT_TRUE(draft.Run(command));
    EXPECT_DOUBLE_EQ(NumberText::ToDouble(ParametersOf(*video).at(VisualParam::kAdjustments[0].key)), 1);
}

class LayoutLimits : public EditingTest {
protected:
    U7TextTemplateClip* LowerThird()
    {
        return dynamic_cast<U7TextTemplateClip*>(draft.Add(U7Material(ResourceType::TextTemplate, "lower_third", "")));
    }
    /// A layout whose offsets and image scale lie beyond what the page offers.
    static std::string FarLayout(const U7TextTemplateClip& clip)
    {
        std::vector<TextTemplate::SegmentEdit> far = clip.GetSegmentEdits();
        far[0].offsetX = 5000;
        far[0].offsetY = -5000;
        far[0].images[0].offsetY = 9000;
        far[0].images[0].scaleX = 20;
        far[0].images[0].scaleY = 10;
        return clip.MakeLayoutJson(far).toStdString();
    }
};

/// Each number of a text template's layout that its page edits stops at its bounds, an image keeping its shape, and a
/// layout within them is stored as it was given.
TEST_F(LayoutLimits, AnEditStopsEachNumberAtItsBoundsAndALayoutWithinIsKept)
{
    U7TextTemplateClip* clip = LowerThird();
    ASSERT_TRUE(clip);
    ASSERT_FALSE(clip->GetSegmentEdits().empty());
    ASSERT_FALSE(clip->GetSegmentEdits()[0].images.empty());
    const auto write = [&](const std::string& layout) {
        auto* command = new U7ClipPropertyChangeCommand(cutter, clip);
        command->SetProperty(TextTemplateParam::kLayoutKey, layout);
        EXPECT_TRUE(draft.Run(command));
        return clip->GetSegmentEdits()[0];
    };
    const TextTemplate::SegmentEdit held = write(FarLayout(*clip));
    EXPECT_FLOAT_EQ(held.offsetX, 2000);
    EXPECT_FLOAT_EQ(held.offsetY, -2000);
    EXPECT_FLOAT_EQ(held.images[0].offsetY, 2000);
    EXPECT_FLOAT_EQ(held.images[0].scaleX, 5);
    EXPECT_FLOAT_EQ(held.images[0].scaleY, 2.5);

    std::vector<TextTemplate::SegmentEdit> near = clip->GetSegmentEdits();
    near[0].offsetX = -1500;
    const std::string within = clip->MakeLayoutJson(near).toStdString();
    write(within);
    EXPECT_EQ(ParametersOf(*clip).at(TextTemplateParam::kLayoutKey), within);
    // An animation's length, which the text's own length may bound further.
    const std::string longer = R"({"segments":[{"text_anims":[{"type":"loop","duration":40}]}]})";
    EXPECT_EQ(TextTemplateParam::LimitLayout(longer),
              R"({"segments":[{"text_anims":[{"duration":10.0,"type":"loop"}]}]})");
}

using TransitionLimits = EditingTest;

TEST_F(TransitionLimits, ALengthStopsAtEachBoundAndALengthWithinIsKept)
{
    U7Transition* fade = draft.AddFade(Row({0, 60})[0]);
    ASSERT_TRUE(fade);
    const auto write = [&](const std::string& ms) {
        auto* command = new U7TransitionPropertyChangeCommand(cutter, fade);
        command->SetProperty(TransitionParam::kLength.key, ms);
        EXPECT_TRUE(draft.Run(command));
        ParamMap stored;
        fade->GetParameters(stored, false);
        return NumberText::ToDouble(stored.at(TransitionParam::kLength.key));
    };
    // A length above the range is cut to the clips' own first, as they are shorter than its upper bound.
    EXPECT_DOUBLE_EQ(write("20"), 100);
    EXPECT_DOUBLE_EQ(write("700"), 700);
}

class ReadingADraft : public LayoutLimits {};

/// What a hand-edited draft holds outside the ranges that an edit keeps to, read back as it stands.
TEST_F(ReadingADraft, KeepsAValueOutsideTheRangeOfItsEdits)
{
    U7TrackClip* video = Row({0})[0];
    U7TrackClip* text = draft.AddText("字");
    auto* lowerThird =
        dynamic_cast<U7TextTemplateClip*>(draft.Add(U7Material(ResourceType::TextTemplate, "lower_third", "")));
    ASSERT_TRUE(lowerThird);
    // A keyframed property is stored as its value and then its keys: the value is replaced.
    const auto property = [](U7TrackClip* clip, int id, const std::string& value) {
        const std::string stored = ParametersOf(*clip).at(std::to_string(id));
        return std::pair{std::to_string(id), value + stored.substr(stored.find(','))};
    };
    const struct {
        U7TrackClip* clip;
        std::pair<std::string, std::string> stored;
    } kCases[] = {
        {video, property(video, VisualParam::kDropShadowAngle.id, "300")},
        {video, property(video, VisualParam::kOpacity.id, "250")},
        {video, property(video, VisualParam::kHsl[2].lightness.id, "-400")},
        // These properties take their value from a key of its own.
        {video, {VisualParam::kAdjustments[0].key, "3.000000"}},
        {video, {"mask_y", "-2500"}},
        {video, {"mask_feather", "150.000000"}},
        {video, {MaskParam::kShape.key, "9"}},
        {lowerThird, {TextTemplateParam::kLayoutKey, LayoutLimits::FarLayout(*lowerThird)}},
        {text, {TextParam::kCharDistance.key, "-90"}},
        {text, property(text, TextParam::kShadowAlpha.id, "250")},
        {text, property(text, TextParam::kFontSize.id, "900")},
    };
    for (const auto& [clip, stored] : kCases) {
        const auto& [key, value] = stored;
        U7SceneSaveContext saving;
        ClipData record = clip->SaveScene(saving);
        record.properties[key] = value;
        U7SceneLoadContext loading;
        ASSERT_TRUE(clip->LoadScene(record, loading));
        EXPECT_EQ(ParametersOf(*clip).at(key), value) << key;
    }
}

} // namespace
