#include "ClipTest.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7FacePrivacyParams.h"
#include "clipmodel/StreamIO.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"

namespace {

using Params = U7FacePrivacyParams;

/// A finished analysis of one face, in the middle of the picture, as a draft stores it.
ParamMap OneFace()
{
    QByteArray bytes;
    RecordStream out(&bytes);
    out << 2 << true << QString() << qint64{80} << 1 << 7 << QSize(2, 1) << QByteArray("RGBArgba") << 1;
    out << qint64{0} << 0.25f << 0.25f << 0.5f << 0.5f;
    return {{Params::kAnalysis, bytes.toBase64().toStdString()}};
}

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

    ASSERT_TRUE(U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(sticker.GetIDString(), sticker.GetFilepath(),
                                                                           0, sticker.GetRawDuration(), OneFace()));
    const U7Image covered = sticker.GetPlayFrame();
    EXPECT_NE(covered.ToQImage().pixel(80, 45), plain.pixel(80, 45));
    EXPECT_EQ(covered.ToQImage().pixel(5, 5), plain.pixel(5, 5));
    // Drawn again and again, the covered picture is made once: the compositor sees the same pixels.
    EXPECT_EQ(sticker.GetPlayFrame().Data(), covered.Data());

    sticker.SetParameters({{Params::kEnabled, "0"}});
    EXPECT_EQ(sticker.GetPlayFrame().ToQImage(), plain);
}

TEST_F(FrameEffects, AVideoFrameIsCoveredOnceAndTheNextFrameAnew)
{
    auto& video = Add<U7VideoClip>(ResourceType::Video, test::MakeVideo("faces.mp4", {.size = {160, 90}}));
    video.SetParameters({{Params::kEnabled, "1"}, {Params::kStyle, "2"}});
    ASSERT_TRUE(U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(
        video.GetIDString(), video.GetPlaybackDecodePath(), video.GetMaterialStartPos(), video.GetRawDuration(),
        OneFace()));
    video.Preview(video.GetTrackPos());
    EXPECT_FALSE(video.GetFramePlanes());
    const U7Image covered = video.GetPlayFrame();
    EXPECT_EQ(video.GetPlayFrame().Data(), covered.Data());
    video.Preview(video.GetTrackPos() + Frame(1));
    EXPECT_NE(test::NumberOf(video.GetPlayFrame().ToQImage()), test::NumberOf(covered.ToQImage()));
}

} // namespace
