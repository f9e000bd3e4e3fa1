/*
 * Sets the model source U7_MODEL_BASE to nothing or to a local test server, clicks through the
 * pages of a video clip and compares the status lines they show. The parameterized case runs in
 * two interface languages: it asks for face privacy, opens the beauty sub-page, and returns with a
 * source that lacks the files. The other case moves the selection between two clips and checks
 * that the message stays with the clip that asked. The environment variable and the analyzer
 * singleton are shared by the whole process, so a case sets the variable itself and the fixtures
 * shut the analyzer down.
 */
#include "VideoPageFixture.h"

#include "kit/Translations.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7ModelStore.h"
#include "properties/PropertyWidgetBase.h"
#include "properties/video/VideoBeautyRetouchPropertySub.h"
#include "shell/U7Controller.h"
#include "support/ModelServer.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QLabel>

using enum PropertyPageId;

namespace {

// Both texts are compared whole, so a change of wording in the translations has to be made here
// too.
struct Language {
    const char* name;
    bool english;
    const char* noSource;
    const char* notOnTheServer;
};

/// A status line as it reads: the page lets it break inside long paths with zero-width spaces.
QString Words(const QLabel* label)
{
    // text() returns a copy, so the label keeps its break points.
    return label->text().remove(QChar(0x200B));
}

class ModelSource : public test::VideoPanel, public testing::WithParamInterface<Language> {
protected:
    // TearDown runs before the fixture's members are destroyed, so the analyzer stops while the
    // draft and the panel still exist.
    void TearDown() override { U7FacePrivacyAnalyzer::Instance()->Shutdown(); }
};

// A TEST_F case has no parameter, so this fixture leaves out WithParamInterface.
class ModelSourceOfOneClip : public test::VideoPanel {
protected:
    void TearDown() override { U7FacePrivacyAnalyzer::Instance()->Shutdown(); }
};

// A new user has set no model source: the pages say so in their own language, with where to set it, and fetch
// nothing. A source without the files is named in words too.
TEST_P(ModelSource, EachModelPageSaysInWordsWhyTheModelsCannotBeHad)
{
    const test::ModelServer server;
    // Read after the server is made and before the variable is emptied, so that the last part of
    // the case can put the source back.
    const QByteArray serverBase = qgetenv("U7_MODEL_BASE");
    qputenv("U7_MODEL_BASE", "");
    U7Controller::GetU7Controller()->SetUiLanguage(GetParam().english);
    InstallTranslations(GetParam().english);
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    Settle();

    auto* privacy = Find<QCheckBox>("facePrivacySwitch");
    ASSERT_TRUE(privacy);
    // The click goes 8 pixels in from the left, onto the tick box; the middle of a wide check box
    // may be empty space that takes no click.
    QTest::mouseClick(privacy, Qt::LeftButton, {}, QPoint(8, privacy->height() / 2));
    EXPECT_EQ(Words(Find<QLabel>("facePrivacyStatus")), GetParam().noSource);
    EXPECT_FALSE(Find<QCheckBox>("facePrivacySwitch")->isChecked()) << "no box is left ticked";
    EXPECT_EQ(Stored(video, U7FacePrivacyParams::kEnabled), "0");

    auto* host = qobject_cast<PropertyWidgetBase*>(panel.CurrentHost());
    ASSERT_TRUE(host);
    ASSERT_TRUE(host->SwitchToSubPage(Video_Beauty));
    Settle();
    EXPECT_EQ(Words(Find<QLabel>("beautyStatus")), GetParam().noSource);

    Settle();
    // The test server is up all the while, so an empty request list for these names shows that
    // neither page tried to fetch.
    for (const char* name : {U7BeautyRetouchModelStore::kYuNetFile, U7BeautyRetouchModelStore::kLandmarkerFile,
                             U7BeautyRetouchModelStore::kParsingFile, U7BeautyRetouchModelStore::kPersonDetFile,
                             U7BeautyRetouchModelStore::kPoseFile, U7FacePrivacyModelStore::kEmbedFile})
        EXPECT_THAT(server.Requests(name), testing::IsEmpty()) << name;

    // With a source that lacks the files, the page says which, in words.
    qputenv("U7_MODEL_BASE", serverBase);
    ASSERT_TRUE(host->SwitchToSubPage(Video_Base_Base));
    Settle();
    // Looked up again because the page was changed in between and the earlier pointer may no
    // longer be the switch on show.
    privacy = Find<QCheckBox>("facePrivacySwitch");
    QTest::mouseClick(privacy, Qt::LeftButton, {}, QPoint(8, privacy->height() / 2));
    // The download runs on after the click, and its error can be read once the store is no longer
    // busy.
    ASSERT_TRUE(test::WaitUntil([] { return !U7FacePrivacyModelStore::Instance().IsDownloading(); }));
    EXPECT_EQ(Words(Find<QLabel>("facePrivacyStatus")), GetParam().notOnTheServer);
}

TEST_F(ModelSourceOfOneClip, AFailedRequestIsToldOnTheClipThatMadeItOnly)
{
    qputenv("U7_MODEL_BASE", "");
    U7TrackClip* asked = draft.Add(Video());
    U7TrackClip* other = draft.Add(Video());
    // A hidden label counts as no message, whatever text it still holds.
    const auto status = [&] {
        auto* label = Find<QLabel>("facePrivacyStatus");
        return label->isVisible() ? Words(label) : QString();
    };
    draft->SelectTrackClip({asked});
    Settle();
    auto* privacy = Find<QCheckBox>("facePrivacySwitch");
    QTest::mouseClick(privacy, Qt::LeftButton, {}, QPoint(8, privacy->height() / 2));
    ASSERT_TRUE(status().startsWith("未设置模型来源")) << status().toStdString();

    draft->SelectTrackClip({other});
    Settle();
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(Find<QWidget>("facePrivacyProgress")->isVisible());
    draft->SelectTrackClip({asked});
    Settle();
    EXPECT_TRUE(status().startsWith("未设置模型来源")) << status().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ModelSource,
    testing::Values(Language{"Chinese", false,
                             "未设置模型来源：请用部署设置 U7_MODEL_BASE 指定模型服务器的地址，或存放模型文件的文件夹"
                             "（file:///…）。",
                             "下载错误: 服务器上没有 face_detection_yunet_2023mar.onnx（HTTP 404）"},
                    Language{"English", true,
                             "No model source is set: give the address of a model server, or a folder holding the "
                             "model files (file:///…), in the deployment setting U7_MODEL_BASE.",
                             "Download error: The server has no face_detection_yunet_2023mar.onnx (HTTP 404)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
