#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "playback/U7Muxer.h"
#include "support/Draft.h"
#include "support/EngineFaces.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Params = U7FacePrivacyParams;

/// The mean difference of the channels of two pictures inside a rectangle.
double MeanDifference(const QImage& a, const QImage& b, const QRect& area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    }
    return sum / (3.0 * area.width() * area.height());
}

class FaceExport : public testing::Test {
protected:
    FaceExport() { draft->InitializeOutput(nullptr); }
    ~FaceExport() override { U7FacePrivacyAnalyzer::Instance()->Shutdown(); }

    /// The frame at 1 s of the exported film.
    QImage ExportedFrame(const QString& name)
    {
        const QString film = test::ScratchPath(name);
        U7Muxer muxer(*draft.Cutter(), film, U7ExportSetting{.resolution = ExportResolution::Res480P});
        int progress = 0;
        do
            progress = muxer.StepMux(false);
        while (progress >= 0 && progress < 100);
        EXPECT_EQ(progress, 100);
        const auto frames = test::DecodeFrames(film, kSize);
        EXPECT_GT(frames.size(), 30u);
        return frames.size() > 30 ? frames[30] : QImage();
    }

    static constexpr QSize kSize{640, 360};
    test::Draft draft;
};

TEST_F(FaceExport, HidesTheMovingFaceInEachStyleAndLeavesTheRestOfTheFrame)
{
    VELDRA_INSTALL_FACE_MODELS();
    const QString video = test::MakeFaceVideo("moving.mp4", {{"30+100*t", "40+10*t", "220+60*t"}}, 2, kSize);
    U7TrackClip* clip = draft.Add(video);
    ASSERT_TRUE(clip);
    const QImage plain = ExportedFrame("plain.mp4");
    plain.save(test::ScratchPath("plain.png"));

    draft.Set(clip, {{Params::kEnabled, "1"}});
    ASSERT_TRUE(test::WaitUntil([&] { return U7FacePrivacyAnalyzer::Instance()->HasReadyResult(clip->GetIDString()); },
                                std::chrono::minutes(2)));
    const auto analysis = U7FacePrivacyAnalyzer::Instance()->GetResult(clip->GetIDString());
    ASSERT_EQ(analysis->tracks.size(), 1u);
    // Where the face is at 1 s, in the film's pixels.
    const auto boxes = U7FacePrivacyAnalyzer::BoxesAtTime(*analysis, 1000, Params(), false);
    ASSERT_EQ(boxes.size(), 1u);
    const QRect face(std::lround(boxes[0].x * kSize.width()), std::lround(boxes[0].y * kSize.height()),
                     std::lround(boxes[0].width * kSize.width()), std::lround(boxes[0].height * kSize.height()));
    const QRect inner = face.adjusted(face.width() / 4, face.height() / 4, -face.width() / 4, -face.height() / 4);
    // Left of the face's widened region, and below it.
    const QRect apart(0, 0, std::max(8, face.left() - 60), kSize.height());
    const QRect below(face.left(), std::min(kSize.height() - 20, face.bottom() + 60), face.width(), 16);

    for (const auto& [style, name] : {std::pair("0", "blur"), std::pair("1", "mosaic"), std::pair("2", "solid")}) {
        draft.Set(clip, {{Params::kStyle, style}, {Params::kStrength, "100"}});
        const QImage hidden = ExportedFrame(QString("%1.mp4").arg(name));
        hidden.save(test::ScratchPath(QString("%1.png").arg(name)));
        EXPECT_GT(MeanDifference(plain, hidden, inner), 8) << name;
        EXPECT_LT(MeanDifference(plain, hidden, apart), 1.5) << name;
        EXPECT_LT(MeanDifference(plain, hidden, below), 2.5) << name;
        if (QString(name) == "solid")
            EXPECT_LT(qGray(hidden.pixel(inner.center())), 24) << name;
    }
}

} // namespace
