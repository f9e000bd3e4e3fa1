#include "VideoPageFixture.h"

#include "kit/Theme.h"
#include "kit/Translations.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7LocalAi.h"
#include "aimodels/U7ModelStore.h"
#include "clipmodel/StreamIO.h"
#include "clips/VisualClip.h"
#include "editing/U7CommandManager.h"
#include "shell/U7Controller.h"
#include "support/ChildTest.h"
#include "support/EngineFaces.h"
#include "support/EngineWithoutAi.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/ThreadChecker.h"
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

struct ModelTrouble {
    const char* name;
    /// Points the model base somewhere, and keeps whatever serves it alive.
    std::function<std::shared_ptr<void>()> serve;
};

const ModelTrouble kModelTroubles[] = {
    {"ADetectorOfAnotherShape",
     [] {
         auto server = std::make_shared<test::ModelServer>();
         server->Serve(U7FacePrivacyModelStore::kYuNetFile, test::MakeStandInModel("face_parsing_resnet18.onnx"));
         server->Serve(U7FacePrivacyModelStore::kEmbedFile,
                       test::MakeStandInModel(U7FacePrivacyModelStore::kEmbedFile));
         return std::static_pointer_cast<void>(server);
     }},
    {"AFolderOfALongName",
     [] {
         qputenv("U7_MODEL_BASE", "file://" + test::ScratchPath(QString(160, u'm')).toUtf8());
         return std::shared_ptr<void>();
     }},
};

class FacePrivacyTrouble : public FacePrivacyPage, public testing::WithParamInterface<ModelTrouble> {};

TEST_P(FacePrivacyTrouble, IsToldInTheUsersWordsWithinTheRow)
{
    const auto serving = GetParam().serve();
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    ClickSwitch();
    // The download fails and puts the switch off, or the analysis fails and leaves it on.
    const auto failed = [&] {
        const auto state = U7FacePrivacyAnalyzer::Instance()->GetState(video->GetIDString());
        return !Switch()->isChecked() || state == U7FacePrivacyAnalyzeState::Failed;
    };
    ASSERT_TRUE(test::WaitUntil([&] { return failed() && Status()->isVisible() && !Status()->text().isEmpty(); }));
    QLabel* status = Status();
    const QString text = status->text();
    EXPECT_FALSE(text.contains("OpenCV")) << qPrintable(text);
    Settle();
    // Inside the page's width, and tall enough for every line it wraps into.
    const QRect inPage(status->mapTo(panel.CurrentPage(), QPoint(0, 0)), status->size());
    EXPECT_LE(inPage.right(), panel.CurrentPage()->width()) << qPrintable(text);
    EXPECT_LE(status->minimumSizeHint().width(), status->width()) << qPrintable(text);
    EXPECT_GE(status->height(), status->heightForWidth(status->width())) << qPrintable(text);
}

INSTANTIATE_TEST_SUITE_P(Models, FacePrivacyTrouble, testing::ValuesIn(kModelTroubles),
                         [](const auto& info) { return std::string(info.param.name); });

// A draft whose clip has face privacy on, opened where the models cannot be had: the page tells why, and its switch
// still shows what the clip does, so that it can be switched off.
TEST_F(FacePrivacyPage, AClipThatHasItOnKeepsItsSwitchWhenTheModelsCannotBeHad)
{
    qputenv("U7_MODEL_BASE", "http://127.0.0.1:9");
    U7TrackClip* video = draft.Add(Video());
    draft.Set(video, {{Params::kEnabled, "1"}});
    draft->SelectTrackClip({video});
    ASSERT_TRUE(test::WaitUntil([&] {
        return Status()->isVisible() && Status()->styleSheet().contains(Theme::kErrorText.name(), Qt::CaseInsensitive);
    }));

    EXPECT_TRUE(Switch()->isChecked());
    EXPECT_TRUE(Find<QWidget>("facePrivacyOptions")->isVisible());
    ClickSwitch();
    EXPECT_EQ(Stored(video, Params::kEnabled), "0");
    EXPECT_FALSE(Switch()->isChecked());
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

// Models installed before this run are loaded to tell whether they are models, which takes a while: the switch
// returns at once, the page says that it prepares them, and the analysis follows once they are found good.
TEST_F(FacePrivacyPage, ModelsStillToBeLookedAtLetTheSwitchReturnAtOnceAndThenTheFacesAreFound)
{
    if (const QString missing = test::InstallFaceModels(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    Settle();
    U7LocalAi::SetTestLoadDelay(std::chrono::seconds(2));
    const test::HeldUpTime held;
    ClickSwitch();
    EXPECT_LT(held.Elapsed(), std::chrono::seconds(1));
    EXPECT_TRUE(Switch()->isChecked());
    EXPECT_TRUE(Status()->isVisible());
    EXPECT_EQ(Status()->text(), "正在准备人脸识别模型…");
    const bool settled = Settled(video);
    U7LocalAi::SetTestLoadDelay({});
    ASSERT_TRUE(settled);
    EXPECT_EQ(U7FacePrivacyAnalyzer::Instance()->GetState(video->GetIDString()), U7FacePrivacyAnalyzeState::Ready);
    EXPECT_EQ(Stored(video, Params::kEnabled), "1");
    EXPECT_EQ(U7FacePrivacyModelStore::Instance().ReadyIfKnown(), true);
}

// A clip that has face privacy on, shown while its models are still to be looked at, is analysed once they are found
// good, and showing it is no edit.
TEST_F(FacePrivacyPage, AClipThatHasItOnIsAnalysedOnceItsModelsAreLookedAtWithoutAStepToUndo)
{
    if (const QString missing = test::InstallFaceModels(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    U7TrackClip* video = draft.Add(Video());
    draft.Set(video, {{Params::kEnabled, "1"}});
    U7CommandManager::Instance()->ClearAllCommands();
    draft->SelectTrackClip({video});
    ASSERT_TRUE(Settled(video));
    EXPECT_EQ(U7FacePrivacyAnalyzer::Instance()->GetState(video->GetIDString()), U7FacePrivacyAnalyzeState::Ready);
    EXPECT_EQ(Stored(video, Params::kEnabled), "1");
    EXPECT_FALSE(U7CommandManager::Instance()->CanUndo());
}

TEST_F(FacePrivacyPage, FacesChosenToHideThatNothingCanCoverAreToldInRed)
{
    constexpr char kWithoutModule[] = "VELDRA_TEST_WITHOUT_AI_MODULE";
    if (test::ChildTest::PlaysChild(kWithoutModule)) {
        // A draft stored with the analysis of one face, opened where the models are installed and the AI module is
        // missing: the faces show uncovered in the monitor, and the page must say why.
        if (const QString missing = test::InstallFaceModels(); !missing.isEmpty()) {
            test::ChildTest::Say("status " + missing.toUtf8());
            return;
        }
        QByteArray bytes;
        RecordStream out(&bytes);
        out << 2 << true << QString() << qint64{80} << 1 << 7 << QSize(2, 1) << QByteArray("RGBArgba") << 1;
        out << qint64{0} << 0.25f << 0.25f << 0.5f << 0.5f;
        auto* video = dynamic_cast<VisualClip*>(draft.Add(Video()));
        draft.Set(video, {{Params::kEnabled, "1"}});
        const bool restored = U7FacePrivacyAnalyzer::Instance()->RestoreResultFromParams(
            video->GetIDString(), video->GetFilepath(), video->GetMaterialStartPos(), video->GetRawDuration(),
            {{Params::kAnalysis, bytes.toBase64().toStdString()}});
        draft->SelectTrackClip({video});
        Settle();
        const bool red = Status()->styleSheet().contains(Theme::kErrorText.name(), Qt::CaseInsensitive);
        test::ChildTest::Say("status " + QByteArray(restored ? "" : "unrestored ") +
                             QByteArray(Status()->isVisible() ? "shown " : "hidden ") + (red ? "red " : "plain ") +
                             Status()->text().toUtf8());
        return;
    }
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    test::ChildTest child(kWithoutModule, "1", test::WithoutAiModule());
    const std::optional<QByteArray> said = child.LineAfter("status ");
    ASSERT_TRUE(said) << "the page said nothing";
    EXPECT_THAT(said->toStdString(), testing::StartsWith("shown red "));
    EXPECT_THAT(said->toStdString(), testing::HasSubstr("本地 AI 模块无法加载"));
    child.Finish();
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

// A detector of twelve outputs that are not YuNet's heads: the store takes it, the engine refuses it in English while
// the analysis loads it, and the user reads the page's words in the interface's language.
TEST_F(FacePrivacyPage, AnAnalysisThatTheEngineFailsIsToldInThePagesWords)
{
    test::ModelServer server;
    server.Serve(U7FacePrivacyModelStore::kYuNetFile, test::MakeStandInModel("yunet_other_heads.onnx"));
    server.Serve(U7FacePrivacyModelStore::kEmbedFile, test::MakeStandInModel(U7FacePrivacyModelStore::kEmbedFile));
    for (const auto& [english, words] :
         {std::pair{false, "人脸识别模型无法使用"}, std::pair{true, "The face model cannot be used"}}) {
        U7Controller::GetU7Controller()->SetUiLanguage(english);
        InstallTranslations(english);
        U7TrackClip* video = draft.Add(Video());
        draft->SelectTrackClip({video});
        ClickSwitch();
        ASSERT_TRUE(Settled(video));
        EXPECT_THAT(U7FacePrivacyAnalyzer::Instance()->GetError(video->GetIDString()).toStdString(),
                    testing::HasSubstr("YuNet"));
        ASSERT_TRUE(test::WaitUntil([&] { return Status()->isVisible(); }));
        EXPECT_EQ(Status()->text().remove(QChar(0x200B)), words);
    }
}

} // namespace
