/*
 * Checks how text is laid along a path and how its enter, loop and exit animations divide the time
 * of a clip. The first tests call TextPathSpline on its own; the others build a clip from
 * parameters and compare what it reports with fixed numbers. Clips are asked by timeline time, so
 * one moved to 1000 ms starts there, while EvalTextAnimFrame counts frames from the clip's own
 * start. Cache keys and sync counts stand in for the drawn picture.
 */
#include "TextFixture.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <numbers>

namespace {

using TextMotion = TextFixture;

TEST(TextPathSpline, IsAddressedByArcLength)
{
    TextPathSpline spline;
    // Points 0.00001 apart count as one, which leaves no curve: the tangent falls back to pointing
    // right and sampling gives a single point.
    EXPECT_FALSE(spline.SetPoints({{5, 5}, {5, 5.00001}}));
    EXPECT_EQ(spline.TangentAtArc(1, true), QPointF(1, 0));
    EXPECT_EQ(spline.SamplePolyline(10).size(), 1u);

    ASSERT_TRUE(spline.SetPoints({{0, 0}, {0, 40}, {0, 100}}));
    EXPECT_NEAR(spline.TotalLength(), 100, 1e-9);
    // With true the arc wraps round the length of 100, so -10 is read as 90; with false it stops
    // at the start.
    EXPECT_NEAR(spline.PointAtArc(-10, true).y(), 90, 1e-9);
    EXPECT_EQ(spline.PointAtArc(-10, false), QPointF(0, 0));
    EXPECT_NEAR(spline.AngleAtArc(50, false), std::numbers::pi / 2, 1e-9);
    EXPECT_NEAR(spline.SamplePolyline(5).at(3).y(), 75, 1e-9);

    double arc = 0;
    EXPECT_FALSE(spline.ClosestOnCurve({6, 70}, 5, nullptr, &arc));
    ASSERT_TRUE(spline.ClosestOnCurve({4, 70}, 5, nullptr, &arc));
    EXPECT_NEAR(arc, 70, 1e-9);
    // Arc 70 lies between the points at 40 and 100, so a new point goes in at index 2. Arc 0 gives
    // 1, which keeps the first point first.
    EXPECT_EQ(spline.InsertIndexForArc(arc), 2);
    EXPECT_EQ(spline.InsertIndexForArc(0), 1);
    // The first two points are both 1 away; on a tie the later one is taken.
    EXPECT_EQ(TextPathSpline::HitControlPoint({{-1, 0}, {1, 0}, {9, 9}}, {0, 0}, 2), 1);
}

TEST(TextPathSpline, PointListsHaveATextForm)
{
    EXPECT_EQ(TextPathSpline::EncodePointsStd({{0.5, 2}, {1.0 / 3, -4}}), "0.5,2;0.33333333,-4");
    // An empty entry and a lone number are dropped, and a third number in an entry is ignored.
    EXPECT_THAT(TextPathSpline::DecodePoints("1,2;;3,4,9;5"), testing::ElementsAre(QPointF(1, 2), QPointF(3, 4)));
}

TEST_F(TextMotion, CharactersFollowThePathAndStayInsideTheImage)
{
    auto clip = MakeClip({{"text", "你好"},
                          {"char_distance", "8"},
                          {"path_enabled", "1"},
                          {"path_points", "0,-500;0,500"},
                          {"path_offset", "10"}});
    std::vector<LineLayout> lines = clip->GetLineLayout();
    clip->WarpLineLayoutToPath(0, lines);
    const QSize image = ImageSize(*clip);
    // The path is 1000 long, so 10 percent starts the text at -400. A character is 142 wide and
    // sits on the path by its middle; with the distance of 8 the next one begins 150 later. That
    // gives -329 and -179.
    for (const auto& [index, pathY] : {std::pair{0, -400 + 71}, {1, -400 + 150 + 71}}) {
        const Character& character = lines.at(0).characters.at(index);
        EXPECT_TRUE(character.onPath);
        EXPECT_NEAR(character.pathAngle, std::numbers::pi / 2, 1e-6);
        const QPointF onPath = clip->ImageToPath({character.pathX, image.height() - character.pathY});
        EXPECT_NEAR(onPath.x(), 0, 0.01);
        EXPECT_NEAR(onPath.y(), pathY, 0.01);
    }
    EXPECT_TRUE(QRectF({}, image).contains(clip->GradientContentRect(lines, 0, 0)));

    QRect selection;
    ASSERT_TRUE(clip->TryGetTextSelectImageRect(0, selection));
    EXPECT_TRUE(QRect({}, image).contains(selection));
    EXPECT_TRUE(selection.contains(clip->PathToImage({0, -329}).toPoint()));
    EXPECT_GT(selection.top(), image.height() / 2) << "the text is on the lower half of the path";
}

TEST_F(TextMotion, LinesAndColumnsFollowThePathInReadingOrder)
{
    for (const char* alignment : {"3", "0"}) {
        auto clip = MakeClip({{"text", "你好\n世界"},
                              {"text_v_align", alignment},
                              {"path_enabled", "1"},
                              {"path_points", "-500,0;500,0"}});
        std::vector<LineLayout> lines = clip->GetLineLayout();
        clip->WarpLineLayoutToPath(0, lines);
        // Sorted by x, the direction of the path. Characters at the same x would overwrite each
        // other, so lines stacked across the path would lose text here.
        std::map<float, char32_t> alongThePath;
        for (const LineLayout& line : lines) {
            for (const Character& character : line.characters)
                alongThePath[character.pathX] = character.code;
        }
        QString read;
        for (const auto& [x, code] : alongThePath)
            read += QString::fromUcs4(&code, 1);
        EXPECT_EQ(read.toStdString(), "你好世界") << alignment;
    }
}

TEST_F(TextMotion, TheTextTravelsByItsProgressCurve)
{
    auto clip = MakeClip({{"path_enabled", "1"}, {"path_offset", "25"}, {"path_duration_ms", "2000"}});
    clip->SetTrackPos(U7Time(1000));
    const auto travel = [&] {
        return std::vector{clip->GetPathAnimCacheKey(1000), clip->GetPathAnimCacheKey(2000),
                           clip->GetPathAnimCacheKey(4000)};
    };
    // The key is in hundredths of a percent. The clip is 0, 1000 and 3000 ms in; progress over
    // 2000 ms is 0, 0.5 and a held 1, which the offset turns into 25, 75 and 125 percent.
    EXPECT_THAT(travel(), testing::ElementsAre(2500, 7500, 12500));
    clip->EnablePathLoop(true);
    // Looped, 3000 ms is halfway again. Of the two points at 0.5 the first counts: 25 + 90 = 115
    // percent, which wraps to 15.
    clip->SetPathProgressCurve({{0, 0}, {0.5, 0.9}, {0.5, 0.1}, {1, 1}});
    EXPECT_THAT(travel(), testing::ElementsAre(2500, 1500, 1500));
}

TEST_F(TextMotion, APathKeepsTwoToTwentyPoints)
{
    auto clip = MakeClip({{"text", "你好"}});
    clip->EnablePathText(true);
    ASSERT_EQ(clip->GetPathPoints().size(), 4u);
    EXPECT_EQ(clip->GetPathPoints().front(), QPointF(-142, 0));

    const QSize before = ImageSize(*clip);
    // An index below 0 is taken as 0. With false the image keeps its size although the point lies
    // far outside; the move with true makes it grow, up to 4096.
    EXPECT_TRUE(clip->InsertPathPoint(-5, {-9000, 0}, false));
    EXPECT_EQ(clip->GetPathSelectedIndex(), 0);
    EXPECT_EQ(ImageSize(*clip), before);
    EXPECT_TRUE(clip->MovePathPoint(0, {-8000, 0}, true));
    EXPECT_EQ(ImageSize(*clip).width(), 4096);
    EXPECT_FALSE(clip->MovePathPoint(5, {}, true));

    while (clip->InsertPathPoint(99, {10.0 * clip->GetPathSelectedIndex(), 50}, true)) {
    }
    EXPECT_EQ(clip->GetPathPoints().size(), 20u);
    while (clip->RemovePathPoint(0)) {
    }
    EXPECT_EQ(clip->GetPathPoints().size(), 2u);
    EXPECT_EQ(clip->GetPathSelectedIndex(), -1);
}

TEST_F(TextMotion, AnimationsShareTheLengthOfTheClip)
{
    auto clip = MakeClip({{"text_enter_anim", "fade_in"}});
    clip->SetDuration(U7Time(3000), true);
    const auto expectDurations = [&](float enter, float exit) {
        EXPECT_NEAR(clip->GetTextEnterAnimDuration(), enter, 1e-5);
        EXPECT_NEAR(clip->GetTextExitAnimDuration(), exit, 1e-5);
    };
    // Cut to the clip's 3 s. The exit time takes no share until an exit animation is set; after
    // that it keeps at least 0.1 s.
    clip->SetTextEnterAnimDuration(5);
    expectDurations(3, 0.5f);
    clip->SetTextExitAnimId("fade_out");
    clip->SetTextEnterAnimDuration(5);
    expectDurations(2.9f, 0.1f);
    clip->SetTextExitAnimDuration(1);
    expectDurations(2, 1);
    clip->SetDuration(U7Time(1500), true);
    expectDurations(0.9f, 0.6f);
    clip->SetTextLoopCycle(9);
    EXPECT_FLOAT_EQ(clip->GetTextLoopCycle(), 0.1f);
    EXPECT_EQ(clip->MinTimelineDuration(), U7Time(200));
}

TEST_F(TextMotion, EachFramePlaysOneAnimation)
{
    auto clip =
        MakeClip({{"text_enter_anim", "lightning_glow"}, {"text_exit_anim", "fade_out"}, {"text_loop_anim", "pulse"}});
    clip->SetDuration(U7Time(3000), true);
    clip->SetTrackPos(U7Time(1000));
    // At 30 frames a second the clip has 90: 0 to 14 enter, 15 to 74 loop, 75 to 89 exit. Progress
    // reaches 1 on the last frame of the enter part, 14 / 14, and frames outside the clip take the
    // nearest end.
    const std::tuple<int, QString, float> frames[] = {{-3, "lightning_glow", 0}, {14, "lightning_glow", 1},
                                                      {15, "pulse", 0},          {60, "pulse", 0.5f},
                                                      {75, "fade_out", 0},       {200, "fade_out", 1}};
    for (const auto& [frame, id, progress] : frames)
        EXPECT_THAT(clip->EvalTextAnimFrame(frame), testing::FieldsAre(id, progress, true, testing::_)) << frame;
    EXPECT_TRUE(clip->EvalTextAnimFrame(0).composite);
    EXPECT_EQ(clip->GetTextAnimPreviewTime(TextAnimSlot::Loop).getFrameNo(), 30 + 15);
    EXPECT_EQ(clip->GetTextAnimPreviewTime(TextAnimSlot::Exit).getFrameNo(), 30 + 75);

    // 30 frames apart is a whole number of pulses, so the key repeats; 2033 ms is one frame
    // further on.
    EXPECT_EQ(clip->GetTextAnimSampleKey(2000), clip->GetTextAnimSampleKey(3000));
    EXPECT_NE(clip->GetTextAnimSampleKey(2000), clip->GetTextAnimSampleKey(2033));
    clip->SetTextEnterAnimId("not installed");
    EXPECT_FALSE(clip->EvalTextAnimFrame(0).active);
    EXPECT_EQ(clip->GetTextAnimSampleKey(1000), 0);
}

TEST_F(TextMotion, EveryKeyframedValueThatShowsChangesWhatRenderersCompare)
{
    constexpr int kBlendTransparency = 31; // Applied after the raster.
    const ParamMap everything = {{"enable_outline", "1"},
                                 {"enable_shadow", "1"},
                                 {"enable_extrude", "1"},
                                 {"enable_bloom", "1"},
                                 {"enable_background", "1"},
                                 {"enable_frontground", "1"},
                                 {"fill_mode", "2"},
                                 {"frontground_texture", Picture("front.png")},
                                 // So small that moving it leaves the image size alone.
                                 {"frontground_width", "-80"},
                                 {"frontground_height", "-80"}};
    for (int id = 4; id < 40; ++id) {
        auto clip = MakeClip(everything);
        const bool isColor = dynamic_cast<U7ColorAnimProperty*>(clip->GetAnimProperty(id));
        Animate(*clip, id, isColor ? "1|2|3|255" : "10", isColor ? "9|2|3|255" : "40");
        const auto stateAt = [&](std::int64_t timeMs) {
            // Play has to come first, since it applies the values of this time, and both results
            // are read after it.
            clip->Play(timeMs, PlayContent::All);
            return std::pair(clip->GetSyncCount(), clip->GetTextRasterCacheKey(timeMs));
        };
        const auto start = stateAt(0);
        const auto end = stateAt(1000);
        EXPECT_EQ(start == end, id == kBlendTransparency) << "property " << id;
        // Past the last keyframe the value holds, so neither the count nor the key may move.
        EXPECT_EQ(stateAt(2000), end) << "property " << id;
    }
}

TEST_F(TextMotion, AVideoPlateLoopsOrStretchesOverTheClip)
{
    const std::string video = test::MakeVideo("plate.mp4", {.frames = 30}).toStdString();
    auto clip = MakeClip({{"enable_background", "1"}, {"background_video", video}});
    clip->SetTrackPos(U7Time(1000));
    clip->SetDuration(U7Time(4000), true);
    EXPECT_EQ(test::NumberOf(clip->GetBackgroundImageAt(0)), 0);
    // 1200 ms into the clip is frame 36, and the video has 30 frames, so the second round shows
    // frame 6. A time before the clip gives frame 0.
    EXPECT_EQ(test::NumberOf(clip->GetBackgroundImageAt(2200)), 6);
    EXPECT_EQ(clip->GetTextRasterCacheKey(2200), clip->GetTextRasterCacheKey(3200));
    EXPECT_NE(clip->GetTextRasterCacheKey(2200), clip->GetTextRasterCacheKey(2300));

    clip->SetParameters({{"background_video_play_mode", "1"}});
    // Stretched, 3000 of 4000 ms is three quarters of the video.
    EXPECT_EQ(test::NumberOf(clip->GetBackgroundImageAt(4000)), 22);
    clip->Style().SetBackgroundVideoLumaAlpha(true);
    EXPECT_NEAR(clip->GetBackgroundImageAt(4000).pixelColor(40, 60).alpha(), 88, 4)
        << "the brightness of the red quarter";
    clip->Style().SetBackgroundVideoLumaAlpha(false);
    EXPECT_EQ(clip->GetBackgroundImageAt(4000).pixelColor(40, 60).alpha(), 255) << "the shared frame is untouched";
}

} // namespace
