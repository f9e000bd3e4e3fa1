/*
 * Checks how saved beauty settings come back, whichever version wrote them, and which stages of
 * work they call for. Parameter maps go through Load and hand-built binary records through
 * Deserialize; both end in ExpectValues, which compares the evaluated state with values on the
 * current scales. The remaining tests ask the settings as a whole, then a bare state, what has to
 * run, because a parameter may be set and still have nothing to do.
 */
#include "aimodels/U7BeautyRetouchParams.h"
#include "clipmodel/StreamIO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using enum BeautyParam;
using Values = std::map<BeautyParam, int>;

// Compares just the parameters named in expected, so a case says nothing about the others. The
// enum value doubles as the index into kBeautyParams, whose key names the parameter in a failure.
void ExpectValues(const U7BeautyRetouchParams& settings, const Values& expected)
{
    const U7BeautyRetouchState state = settings.Evaluate(0);
    for (const auto& [param, value] : expected)
        EXPECT_EQ(state[param], value) << kBeautyParams[static_cast<std::size_t>(param)].key;
}

TEST(BeautySettings, MapsOfOlderVersionsAreBroughtUpToDate)
{
    // Without a version, face width 4 becomes 50 + 4 * 2.5 = 60, and -4 ends at 50. Nose width 20
    // becomes 50 + 20 / 2 = 60 in version 2 but stays 20 in version 3. Halves are dropped: mouth
    // size 41 in version 4 gives 70. In version 8 the brow thickness key no longer moves
    // BrowWidth, and smooth 150 is held to 100.
    const struct {
        ParamMap params;
        Values expected;
    } cases[] = {
        {{{"beauty_slim_face", "10"}, {"beauty_face_width", "4"}}, {{SlimFace, 75}, {FaceWidth, 60}}},
        {{{"beauty_slim_face", "10"}, {"beauty_face_width", "-4"}}, {{FaceWidth, 50}}},
        {{{"beauty_param_ver", "2"},
          {"beauty_slim_face", "10"},
          {"beauty_nose_width", "20"},
          {"beauty_nose_height", "0"}},
         {{SlimFace, 10}, {NoseWidth, 60}, {NoseHeight, 50}}},
        {{{"beauty_param_ver", "3"}, {"beauty_nose_width", "20"}, {"beauty_eye_distance", "30"}},
         {{NoseWidth, 20}, {EyeDistance, 65}}},
        {{{"beauty_param_ver", "4"}, {"beauty_eye_distance", "30"}, {"beauty_mouth_size", "41"}},
         {{EyeDistance, 30}, {MouthSize, 70}}},
        {{{"beauty_param_ver", "7"},
          {"beauty_mouth_size", "41"},
          {"beauty_brow_thickness", "40"},
          {"beauty_brow_position", "30"}},
         {{MouthSize, 41}, {BrowWidth, 70}, {BrowHeight, 65}}},
        {{{"beauty_param_ver", "8"}, {"beauty_brow_thickness", "40"}, {"beauty_smooth", "150"}},
         {{BrowWidth, 50}, {Smooth, 100}}},
    };
    for (const auto& [params, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(params));
        U7BeautyRetouchParams settings;
        settings.Load(params);
        ExpectValues(settings, expected);
    }
}

TEST(BeautySettings, StreamsOfOlderVersionsAreBroughtUpToDate)
{
    // Each record numbers its values 1, 2, 3... up to the body's; the later ones count on from 61.
    const struct {
        // The position in the record decides the parameter: slim face is the 7th value, so version
        // 1 gives 50 + 7 * 2.5 = 67 without the half, and version 2 keeps 7.
        int version;
        // Must match what the version's reader takes: version 3 has three, 61 to 63, and its nose
        // root is the last.
        int laterValues;
        Values expected;
    } cases[] = {
        {1,
         0,
         {{SlimFace, 67}, {FaceWidth, 70}, {EyeDistance, 56}, {NoseWidth, 56}, {MouthSmile, 58}, {SmallHead, 21}}},
        {2, 0, {{SlimFace, 7}, {NoseHeight, 57}, {NoseRoot, 50}}},
        {3, 3, {{NoseHeight, 14}, {NoseRoot, 63}, {EyeDistance, 56}, {EyeBright, 0}}},
        {4, 7, {{EyeDistance, 12}, {EyeTilt, 67}, {MouthSize, 57}, {LipThickness, 50}}},
        {6, 10, {{MouthSize, 15}, {LipThickness, 68}, {MouthHeight, 70}}},
        {7, 9, {{MouthHeight, 69}, {BrowWidth, 58}, {BrowHeight, 59}, {BrowPeak, 50}}},
        {8, 15, {{BrowTilt, 70}, {BrowWidth, 74}, {BrowPeak, 75}}},
    };
    for (const auto& [version, laterValues, expected] : cases) {
        SCOPED_TRACE(version);
        QByteArray record;
        RecordStream out(&record);
        out << version << true;
        for (int value = 1; value <= 18; ++value)
            out << value;
        out << true << 19 << 20 << 21;
        for (int i = 0; i < laterValues; ++i)
            out << 61 + i;

        U7BeautyRetouchParams settings;
        RecordStream in(record);
        settings.Deserialize(in);
        // Catches a reader that takes too few values, which leaves bytes over, as well as one that
        // takes too many, which spoils the status.
        EXPECT_TRUE(in.atEnd() && in.status() == QDataStream::Ok);
        ExpectValues(settings, expected);
    }
}

TEST(BeautySettings, AKeyedParameterCallsForItsStageBeforeItLeavesNeutral)
{
    U7BeautyRetouchParams settings;
    ParamMap compact;
    settings.Save(compact, true);
    EXPECT_THAT(compact, testing::IsEmpty());

    settings.Load({{"beauty_teeth", "0,2,0,0,90,130"}, {"beauty_long_leg", "5"}});
    EXPECT_FALSE(settings.ShouldApply());
    const std::uint64_t switchedOff = settings.Fingerprint();

    // This map holds the switch alone; the teeth loaded before must survive it, or Evaluate(90)
    // below would not find them.
    settings.Load({{"beauty_enabled", "true"}});
    EXPECT_NE(settings.Fingerprint(), switchedOff);
    EXPECT_TRUE(settings.NeedParse() && settings.NeedColor());
    EXPECT_FALSE(settings.NeedDeform() || settings.NeedBody());
    // The settings need parsing because of a later key, though at 0 itself the teeth are still
    // neutral. At 90 the 130 in the string is held to 100.
    EXPECT_FALSE(settings.Evaluate(0).ShouldApply());
    EXPECT_EQ(settings.Evaluate(90)[Teeth], 100);
}

TEST(BeautySettings, AWhiteningThatLiftsNoStepCallsForNothing)
{
    // Whitening starts to act at 4 and teeth at 2, while smoothing acts from 1. Parsing is wanted
    // for teeth alone, and then just when they act.
    const struct {
        BeautyParam param;
        int value;
        bool acts;
    } cases[] = {{Whiten, 1, false}, {Whiten, 3, false}, {Whiten, 4, true},
                 {Teeth, 1, false},  {Teeth, 2, true},   {Smooth, 1, true}};
    for (const auto& [param, value, acts] : cases) {
        U7BeautyRetouchState state;
        state.faceEnabled = true;
        state.values[static_cast<std::size_t>(param)] = value;
        EXPECT_EQ(state.ShouldApply(), acts) << kBeautyParams[static_cast<std::size_t>(param)].key << " " << value;
        EXPECT_EQ(state.NeedParse(), acts && param == Teeth);
    }
}

} // namespace
