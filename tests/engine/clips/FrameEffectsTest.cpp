#include "ClipTest.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7FacePrivacyParams.h"
#include "clips/FrameDecodes.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "foundation/SceneLock.h"
#include "support/EngineFaces.h"

namespace {

using Params = U7FacePrivacyParams;

class FrameEffects : public ClipTest {};

TEST_F(FrameEffects, AStickerIsCoveredOnceAndAgainOnlyWhenItsAnalysisOrSettingsChange)
{
    auto& sticker = Add<U7DecalClip>(ResourceType::Decal, test::MakePicture("face.png", {160, 90}));
    const QImage plain = sticker.GetPlayFrame().ToQImage();
    sticker.SetParameters({{Params::kEnabled, "1"}, {Params::kStyle, "2"}});
    // No analysis yet: the picture as it is, and the same one each time.
    const U7Image first = sticker.GetPlayFrame();
    EXPECT_EQ(first.ToQImage(), plain);
    EXPECT_EQ(sticker.GetPlayFrame().Data(), first.Data());

    ASSERT_TRUE(U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(
        sticker.GetIDString(), sticker.GetFilepath(), 0, sticker.GetRawDuration(), test::OneFaceAnalysed()));
    const U7Image covered = sticker.GetPlayFrame();
    EXPECT_NE(covered.ToQImage().pixel(80, 45), plain.pixel(80, 45));
    EXPECT_EQ(covered.ToQImage().pixel(5, 5), plain.pixel(5, 5));
    // Drawn again and again, the covered picture is made once: the compositor sees the same pixels.
    EXPECT_EQ(sticker.GetPlayFrame().Data(), covered.Data());

    sticker.SetParameters({{Params::kEnabled, "0"}});
    EXPECT_EQ(sticker.GetPlayFrame().ToQImage(), plain);
}

// An analysis replaced, as by a new one of the same picture, frees the old one, and a later one may be made where it
// was: the picture covered by the old one, made before, is not taken for the later one's, which hides another face.
TEST_F(FrameEffects, APictureCoveredByAnEarlierAnalysisIsNotTakenForThatOfALaterOneMadeInItsPlace)
{
    auto& sticker = Add<U7DecalClip>(ResourceType::Decal, test::MakePicture("face.png", {160, 90}));
    const QImage plain = sticker.GetPlayFrame().ToQImage();
    sticker.SetParameters({{Params::kEnabled, "1"}, {Params::kStyle, "2"}});
    auto* analyzer = U7FacePrivacyAnalyzer::Instance();
    const auto restore = [&](const ParamMap& analysis) {
        EXPECT_TRUE(analyzer->RestoreResultFromParams(sticker.GetIDString(), sticker.GetFilepath(), 0,
                                                      sticker.GetRawDuration(), analysis));
        return reinterpret_cast<std::uintptr_t>(analyzer->GetResult(sticker.GetIDString()).get());
    };
    const std::uintptr_t first = restore(test::OneFaceAnalysed());
    ASSERT_EQ(sticker.GetPlayFrame().ToQImage().pixel(80, 45), qRgb(0, 0, 0));

    // Analyses of a face in the corner, two by turns (the same records again are no new analysis), until one is made
    // where the first was, if memory allows it while the first one's covered picture is kept.
    bool inItsPlace = false;
    for (int made = 0; made < 200 && !inItsPlace; ++made)
        inItsPlace = restore(test::OneFaceAnalysed(0, {made % 2 * 0.01, 0, 0.3, 0.3})) == first;
    SCOPED_TRACE(inItsPlace ? "a later analysis was made where the first had been" : "no analysis took its place");
    const QImage covered = sticker.GetPlayFrame().ToQImage();
    EXPECT_EQ(covered.pixel(10, 10), qRgb(0, 0, 0)) << "the face that the analysis in use finds is shown";
    EXPECT_EQ(covered.pixel(80, 45), plain.pixel(80, 45));
}

TEST_F(FrameEffects, AVideoFrameIsCoveredOnceAndTheNextFrameAnew)
{
    auto& video = Add<U7VideoClip>(ResourceType::Video, test::MakeVideo("faces.mp4", {.size = {160, 90}}));
    video.SetParameters({{Params::kEnabled, "1"}, {Params::kStyle, "2"}});
    ASSERT_TRUE(U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(
        video.GetIDString(), video.GetPlaybackDecodePath(), video.GetMaterialStartPos(), video.GetRawDuration(),
        test::OneFaceAnalysed()));
    video.Preview(video.GetTrackPos());
    EXPECT_FALSE(video.GetFramePlanes());
    const U7Image covered = video.GetPlayFrame();
    EXPECT_EQ(video.GetPlayFrame().Data(), covered.Data());
    video.Preview(video.GetTrackPos() + Frame(1));
    EXPECT_NE(test::NumberOf(video.GetPlayFrame().ToQImage()), test::NumberOf(covered.ToQImage()));
}

TEST_F(FrameEffects, AFaceAtThePositionAskedForIsCoveredWhileTheDecoderStillShowsAnEarlierFrame)
{
    // Ten pictures a second on a timeline of thirty: the position of timeline frame 2 (67 ms) shows the picture of
    // 0 ms. The face was seen at 100 ms only, so it counts from 60 ms on.
    auto& video = Add<U7VideoClip>(ResourceType::Video,
                                   test::MakeVideo("slow.mp4", {.size = {160, 90}, .frames = 10, .rate = "10"}));
    const QImage plain = video.GetKeyFrame(video.GetTrackPos()).ToQImage();
    video.SetParameters({{Params::kEnabled, "1"}, {Params::kStyle, "2"}});
    ASSERT_TRUE(U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(
        video.GetIDString(), video.GetPlaybackDecodePath(), video.GetMaterialStartPos(), video.GetRawDuration(),
        test::OneFaceAnalysed(100)));

    video.Preview(video.GetTrackPos());
    EXPECT_TRUE(video.GetFramePlanes());
    EXPECT_EQ(video.GetPlayFrame().ToQImage().pixel(80, 45), plain.pixel(80, 45));

    video.Preview(video.GetTrackPos() + Frame(2));
    ASSERT_EQ(test::NumberOf(video.GetPlayFrame().ToQImage()), 0);
    EXPECT_FALSE(video.GetFramePlanes());
    const QImage covered = video.GetPlayFrame().ToQImage();
    EXPECT_EQ(covered.pixel(80, 45), qRgb(0, 0, 0));
    EXPECT_EQ(covered.pixel(5, 5), plain.pixel(5, 5));
}

// A frame gathered under its scene's lock hides the faces with its decodes, without the lock: the compositor, under
// it, finds the covered picture made, as hiding it there would end the test run. A frame that is to decode a new
// picture takes no more gatherings for it than one without faces.
TEST_F(FrameEffects, AFramesFacesAreHiddenWithItsDecodesAndTheCompositorFindsThemHidden)
{
    auto& video = Add<U7VideoClip>(ResourceType::Video, test::MakeVideo("faces.mp4", {.size = {160, 90}}));
    const QImage plain = video.GetKeyFrame(video.GetTrackPos() + Frame(5)).ToQImage();
    video.SetParameters({{Params::kEnabled, "1"}, {Params::kStyle, "2"}});
    ASSERT_TRUE(U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(
        video.GetIDString(), video.GetPlaybackDecodePath(), video.GetMaterialStartPos(), video.GetRawDuration(),
        test::OneFaceAnalysed(Frame(5).toNormalTime())));
    SceneLock scene;
    const auto shown = [&](const U7Time& time, int& gatherings) {
        FrameDecodes decodes;
        return GatherDecoded(
            scene, decodes,
            [&] {
                ++gatherings;
                video.Preview(time);
                return 0;
            },
            [&](int) { return video.GetPlayFrame().ToQImage(); });
    };
    int plainGatherings = 0;
    EXPECT_EQ(test::NumberOf(shown(video.GetTrackPos() + Frame(20), plainGatherings)), 20);
    int gatherings = 0;
    const QImage covered = shown(video.GetTrackPos() + Frame(5), gatherings);
    EXPECT_EQ(covered.pixel(80, 45), qRgb(0, 0, 0));
    EXPECT_EQ(covered.pixel(8, 30), plain.pixel(8, 30));
    EXPECT_EQ(gatherings, plainGatherings);
    EXPECT_EQ(plainGatherings, 2);

    // The same frame again, with the settings changed meanwhile: what was made is stale and made anew.
    video.SetParameters({{Params::kInvert, "1"}});
    int again = 0;
    const QImage inverted = shown(video.GetTrackPos() + Frame(5), again);
    EXPECT_EQ(inverted.pixel(80, 45), plain.pixel(80, 45));
    EXPECT_EQ(inverted.pixel(8, 30), qRgb(0, 0, 0));
}

} // namespace
