/*
 * Tests how a single clip converts time, reacts to trims and speed changes, sets image parameters
 * and runs its enter and exit animations. Frames are a thirtieth of a second, so 30 frames equal
 * 1000 ms. Timeline positions, material times and key frames are checked together, because a trim
 * or a new speed has to move them in step. The animation tests go from fitting the durations to
 * evaluating progress and opacity, and end with the easing names.
 */
#include "TestClip.h"

#include "clipmodel/ClipAnimEase.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "support/Sandbox.h"

#include <gmock/gmock.h>

using test::Frame;
using testing::ElementsAre;

TEST(ClipTime, ConvertsBetweenTheTimelineAndTheMaterial)
{
    TestClip clip(60);
    clip.SetTrackPos(Frame(30));
    clip.SetMaterialStartPos(1000);
    // The clip covers frames 30 to 90. The end itself still converts, to 1000 + 2000 ms, and one
    // frame outside on either side gives -1.
    for (const auto& [frame, ms] : {std::pair(29, -1), {30, 1000}, {90, 3000}, {91, -1}})
        EXPECT_EQ(clip.ConvertToClipTime(Frame(frame)), ms) << frame;

    clip.SetSpeed(2);
    EXPECT_EQ(clip.GetDuration(), Frame(30));
    // 1500 lies 500 ms into the clip. At speed 2 that is 1000 ms of material, added to the start
    // at 1000.
    EXPECT_EQ(clip.ToLocalTime(std::int64_t{1500}), 2000);
    EXPECT_EQ(clip.ScaleTimeToClip(2000), 3000);
    EXPECT_EQ(clip.ScaleTimeToClip(2001), -1);
    EXPECT_EQ(clip.ScaleTimeToClip(900), -1);
}

TEST(ClipTime, BothEdgesStopWhereTheMaterialEndsAndTheKeysStayOnTheirFrames)
{
    TestClip clip(90);
    clip.LimitMaterial(8000);
    clip.SetTrackPos(Frame(100));
    clip.Rotation().AddKey(20, 666, 45);

    // Six frames off the start move the material start to 200 ms. The key was at local frame 20,
    // timeline frame 120, and has to stay at 120, so its local frame becomes 14.
    ASSERT_TRUE(clip.ChangeTrackPos(Frame(106), true));
    EXPECT_EQ(clip.GetMaterialStartPos(), 200);
    EXPECT_THAT(clip.GetKeyTimes(), ElementsAre(Frame(120)));
    // Of the 8000 ms, 200 lie before the start, which leaves 7800. Asking again changes nothing
    // and so returns false.
    EXPECT_TRUE(clip.SetDuration(U7Time(10'000), true));
    EXPECT_EQ(clip.GetRawDuration(), 7800);
    EXPECT_FALSE(clip.SetDuration(U7Time(10'000), true));

    // Wants ten frames back, but the 200 ms in front are only six, so the edge stops at frame 100.
    EXPECT_TRUE(clip.ChangeTrackPos(Frame(96), true));
    EXPECT_EQ(clip.GetTrackPos(), Frame(100));
    EXPECT_EQ(clip.GetDuration(), U7Time(8000));
    EXPECT_THAT(clip.GetKeyTimes(), ElementsAre(Frame(120)));
    EXPECT_FALSE(clip.ChangeTrackPos(Frame(96), true));
    // The clip now lasts 240 frames and ends at 340, so its start cannot go to 341.
    EXPECT_FALSE(clip.ChangeTrackPos(Frame(341), true));
}

TEST(ClipTime, ManyTrimsOfAFastClipDoNotDrift)
{
    TestClip clip(900);
    clip.SetSpeed(1.37);
    // One frame at this speed is about 45.67 ms of material, so rounding at each step would add
    // up. 300 frames are 10000 ms, and times 1.37 that is exactly 13700.
    for (int frame = 1; frame <= 300; ++frame)
        clip.ChangeTrackPos(Frame(frame), true);
    EXPECT_EQ(clip.GetMaterialStartPos(), 13'700);
    clip.ChangeTrackPos({}, true);
    EXPECT_EQ(clip.GetMaterialStartPos(), 0);
    EXPECT_EQ(clip.GetRawDuration(), 30'000);
}

TEST(ClipTime, OnlyACommittedTrimCutsKeys)
{
    TestClip clip(91);
    clip.Rotation().AddKey(0, 0, 0);
    clip.Rotation().AddKey(90, 3000, 90);
    // As during a drag: both edges move, but the keys outside must survive in case the edge is
    // pulled back.
    clip.ChangeTrackPos(Frame(30), false);
    clip.SetDuration(Frame(31), false);
    EXPECT_THAT(clip.GetKeyTimes(), ElementsAre(Frame(0), Frame(90)));
    // The commit puts keys on the new first and last frames, 30 and 60, with the values the curve
    // had there, so frame 50 still gives 50.
    clip.ChangeTrackPos(Frame(30), true);
    clip.SetDuration(Frame(31), true);
    EXPECT_THAT(clip.GetKeyTimes(), ElementsAre(Frame(30), Frame(60)));
    EXPECT_EQ(clip.GetImageParam(Frame(50)).rotation, 50);

    // The 30 frames between the keys shrink to 15 and the first key stays.
    clip.SetSpeed(2);
    EXPECT_THAT(clip.GetKeyTimes(), ElementsAre(Frame(30), Frame(45)));
}

TEST(ClipPlacement, SetsAKeyOnlyWhereThereAreKeysAndFollowsTheCanvas)
{
    TestClip clip(60);
    clip.Rotation().AddKey(0, 0, 0);
    // Only rotation has a key, so only it gets one at frame 30, and frame 10 lies a third of the
    // way to 90. The other values apply at every time, with the scales held to 5 and 0.01.
    clip.SetImageParam({.x = 100, .y = 50, .width = 64, .height = 32, .rotation = 90, .scaleX = 10, .scaleY = 0},
                       Frame(30));
    EXPECT_EQ(clip.GetImageParam(Frame(10)), (ImageParam{100, 50, 64, 32, 30, 5.0f, 0.01f}));
    EXPECT_EQ(clip.GetImageParam(Frame(10), true).rotation, 0);
    // x becomes 100 * 1080 / 1920 = 56.25 and y 50 * 1920 / 1080 = 88.9; both lose their fraction.
    clip.AdaptToResolution({1920, 1080}, 1080, 1920);
    EXPECT_EQ(clip.GetImageParam(U7Time()).x, 56);
    EXPECT_EQ(clip.GetImageParam(U7Time()).y, 88);
}

TEST(ClipAnimation, DurationsAreFittedIntoTheClip)
{
    const struct {
        int frames;
        const char *enter, *exit;
        // Thirty frames last one second, so two of 0.8 s are cut to half each, while a short one
        // keeps its 0.1 s and leaves 0.9 to the other. Durations below 0.1 s and "nan" are raised
        // to 0.1, unless the clip is too short: four frames are 133 ms, or 66.5 ms each.
        float fittedEnter, fittedExit;
    } cases[] = {{30, "0.8", "0.8", 0.5f, 0.5f},
                 {4, "0.8", "0.8", 0.0665f, 0.0665f},
                 {60, "0.05", "nan", 0.1f, 0.1f},
                 {30, "0.1", "5", 0.1f, 0.9f},
                 {30, "5", "0.1", 0.9f, 0.1f}};
    for (const auto& row : cases) {
        TestClip clip(row.frames);
        clip.SetParameters({{"enter_anim", "fade"},
                            {"exit_anim", "fade"},
                            {"enter_anim_duration", row.enter},
                            {"exit_anim_duration", row.exit}});
        EXPECT_NEAR(clip.GetEnterAnimDuration(), row.fittedEnter, 1e-5) << row.frames << ' ' << row.enter;
        EXPECT_NEAR(clip.GetExitAnimDuration(), row.fittedExit, 1e-5) << row.frames << ' ' << row.enter;
        EXPECT_EQ(clip.MinTimelineDuration(), Frame(6));
    }
}

TEST(ClipAnimation, RunsOverItsWindowAndLeavesTheRestOpaque)
{
    const QString plugins = test::ScratchPath("program/clip_anim_plugin");
    test::WriteFile(plugins + "/any.glsl", "//");
    test::WriteFile(plugins + "/in/a.json",
                    R"({"name": "zoom_in", "shader": "any.glsl", "opacity": {"from": 0, "to": 1, "end": 0.6}})");
    test::WriteFile(plugins + "/out/a.json",
                    R"({"name": "zoom_out", "shader": "any.glsl", "opacity": {"from": 1, "to": 0, "start": 0.4}})");
    // Opened after the files are written, so that it finds them.
    U7ClipAnimPluginManager::OpenInstance(test::ScratchPath("program"));

    TestClip clip(60);
    clip.SetParameters({{"enter_anim", "zoom"}, {"exit_anim", "zoom"}});
    const struct {
        int frame;
        const char* id;
        float progress, opacity;
    } cases[] = {
        {-3, "zoom_in", 0, 0},  {3, "zoom_in", 0.214f, 0.734f},   {14, "zoom_in", 1, 1}, {15, "", 0, 1}, {44, "", 0, 1},
        {45, "zoom_out", 0, 1}, {57, "zoom_out", 0.857f, 0.558f}, {99, "zoom_out", 1, 0}};
    for (const auto& [frame, id, progress, opacity] : cases) {
        const auto state = clip.EvalEnterExit(frame);
        EXPECT_EQ(state.animId, id) << frame;
        EXPECT_NEAR(state.progress, progress, 0.001) << frame;
        EXPECT_NEAR(state.value, opacity, 0.001) << frame;
    }
    EXPECT_EQ(clip.GetExitAnimPreviewTime(), Frame(45));
    clip.SetEnterAnimId("not installed");
    EXPECT_EQ(clip.EvalEnterExit(0).value, 1.0f);
}

TEST(ClipAnimation, EaseNames)
{
    // Case and spaces are ignored. Unknown and empty names share one curve, 1 - 0.75^3 = 0.578.
    const std::pair<const char*, float> atAQuarter[] = {
        {"LINEAR", 0.25f},  {"easeIn", 0.0156f}, {"easeOutSine", 0.384f},
        {"bounce", 0.578f}, {"", 0.578f},        {" Cubic-Bezier ( .42, 0, +.58, 1. )", 0.1292f}};
    for (const auto& [name, value] : atAQuarter)
        EXPECT_NEAR(EvalClipAnimEase(name, 0.25f), value, 0.001) << name;
}
