#include "VideoPageFixture.h"

#include "kit/Theme.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7FacePrivacyEngine.h"
#include "support/EngineFaces.h"
#include "support/ModelServer.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

using Params = U7FacePrivacyParams;

class FacePrivacyPage : public test::VideoPanel {
protected:
    void TearDown() override { U7FacePrivacyAnalyzer::Instance()->Shutdown(); }

    QLabel* Status() { return Find<QLabel>("facePrivacyStatus"); }
    QCheckBox* Switch() { return Find<QCheckBox>("facePrivacySwitch"); }
    /// On its box, at the left.
    void ClickSwitch() { QTest::mouseClick(Switch(), Qt::LeftButton, {}, QPoint(8, Switch()->height() / 2)); }
    /// Waits for the end of the clip's analysis.
    static bool Settled(const U7TrackClip* clip)
    {
        return test::WaitUntil(
            [&] {
                const auto state = U7FacePrivacyAnalyzer::Instance()->GetState(clip->GetIDString());
                return state == U7FacePrivacyAnalyzeState::Ready || state == U7FacePrivacyAnalyzeState::Failed;
            },
            std::chrono::minutes(2));
    }
};

TEST_F(FacePrivacyPage, WithoutModelsAndWithTheServerDownSaysSoInRedAndWritesNothing)
{
    // Nothing listens there.
    qputenv("U7_MODEL_BASE", "http://127.0.0.1:9");
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    const std::string before = draft.Saved();

    ClickSwitch();
    ASSERT_TRUE(test::WaitUntil([&] { return !Switch()->isChecked(); }));
    EXPECT_FALSE(Status()->text().isEmpty());
    EXPECT_TRUE(Status()->isVisible());
    EXPECT_TRUE(Status()->styleSheet().contains(Theme::kErrorText.name(), Qt::CaseInsensitive))
        << Status()->styleSheet().toStdString();
    EXPECT_FALSE(Find<QWidget>("facePrivacyOptions")->isVisible());
    EXPECT_EQ(draft.Saved(), before);
    EXPECT_EQ(Stored(video, Params::kEnabled), "0");
    EXPECT_EQ(U7FacePrivacyAnalyzer::Instance()->GetState(video->GetIDString()), U7FacePrivacyAnalyzeState::Idle);
}

TEST_F(FacePrivacyPage, SwitchingOnFetchesTheModelsAndShowsTheFacesFound)
{
    test::ModelServer server;
    VELDRA_SERVE_SHARED_MODELS(server);
    const QString faces = test::MakeFaceVideo("two.mp4", {{"10+20*t", "20", "240"}, {"330-20*t", "60", "280"}}, 2);
    U7TrackClip* video = draft.Add(faces);
    draft->SelectTrackClip({video});

    ClickSwitch();
    ASSERT_TRUE(Settled(video));
    ASSERT_TRUE(test::WaitUntil([&] { return Find<QPushButton>("face2") != nullptr; }));
    EXPECT_EQ(Stored(video, Params::kEnabled), "1");
    EXPECT_TRUE(Find<QPushButton>("face1")->isChecked());
    EXPECT_FALSE(Status()->isVisible());
    EXPECT_FALSE(Find<QProgressBar>("facePrivacyProgress")->isVisible());

    // Each tick is one step.
    Click("face1");
    EXPECT_EQ(Stored(video, Params::kSelected), "2");
    Click("face2");
    EXPECT_EQ(Stored(video, Params::kSelected), "none");
    draft.Undo();
    EXPECT_EQ(Stored(video, Params::kSelected), "2");

    // The analysis goes with the clip's records.
    ParamMap records;
    video->GetParameters(records, true);
    EXPECT_TRUE(records.contains(Params::kAnalysis));
}

TEST_F(FacePrivacyPage, ATypedNumberIsOneStepAndSolidShowsItsOpacity)
{
    qputenv("U7_MODEL_BASE", "http://127.0.0.1:9");
    U7TrackClip* video = draft.Add(Video());
    draft.Set(video, {{Params::kEnabled, "1"}});
    draft->SelectTrackClip({video});
    const std::string before = draft.Saved();

    Type("facePrivacyStrength", "40");
    EXPECT_EQ(Stored(video, Params::kStrength), "40");
    Type("facePrivacyFeather", "90");
    EXPECT_EQ(Stored(video, Params::kFeather), "90");
    draft.Undo();
    EXPECT_EQ(Stored(video, Params::kFeather), "25");
    draft.Undo();
    EXPECT_EQ(draft.Saved(), before);

    // The same row edits the opacity of a solid block, and switching style writes no number.
    Find<QComboBox>("facePrivacyStyle")->setCurrentIndex(2);
    EXPECT_EQ(Stored(video, Params::kStyle), "2");
    EXPECT_EQ(Shown("facePrivacyStrength"), "100");
    Type("facePrivacyStrength", "30");
    EXPECT_EQ(Stored(video, Params::kOpacity), "30");
    EXPECT_EQ(Stored(video, Params::kStrength), "70");
}

} // namespace
