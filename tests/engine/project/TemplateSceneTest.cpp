#include "DraftFixture.h"

#include "clips/U7TemplateClip.h"
#include "project/ClipFactory.h"
#include "session/U7TemplateScene.h"
#include "support/CloudService.h"
#include "support/EngineTemplates.h"
#include "support/LogCapture.h"
#include "support/Wait.h"
#include "text/U7TextClip.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <vector>

using test::Frame;
using testing::ElementsAre;
using testing::Key;

using TemplateScene = DraftFixture;

namespace {

/// A template whose one clip names a cloud picture by its id alone, packing nothing, and the service that gives that
/// picture's address.
class CloudNamingTemplate : public DraftFixture {
protected:
    static constexpr auto kLookUp = "/material/getMaterialInfo";

    /// Scripts the service's answer to the look-up with the picture's address; `fault` says how the answer comes (late,
    /// or held until released). The service plays the oldest scripted answer first, so the delay and the body are one.
    void AnswerTheLookUp(test::Fault fault = {}) const
    {
        const QJsonObject reply{
            {"data",
             QJsonObject{{"materialInfo",
                          QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", QString::fromStdString(picture)}}}}}}}};
        fault.body = QJsonDocument(reply).toJson();
        service.Script(kLookUp, fault);
    }

    /// The address that the template's clip was given.
    static std::string InnerAddress(const U7TrackClip* clip)
    {
        const auto* inner = clip ? dynamic_cast<const U7TemplateClip&>(*clip).GetTemplateClip(0, 0) : nullptr;
        return inner ? inner->GetMaterial().GetOriginalFilePath().toStdString() : "no clip inside";
    }

    /// The clip that an edit added has the address, and so has the clip of its redo, which asks nothing again.
    void ExpectTheAddedClipToHaveTheAddress()
    {
        EXPECT_EQ(InnerAddress(draft->GetClip(0, 0)), picture);
        draft.Undo();
        draft.Redo();
        EXPECT_EQ(InnerAddress(draft->GetClip(0, 0)), picture);
        EXPECT_EQ(service.Requests(kLookUp).size(), 1);
        EXPECT_EQ(Refusals(), "");
    }

    /// What the window's thread was refused or left unasked.
    std::string Refusals() const
    {
        const QRegularExpression refused("Refused a blocking request|was not asked for ahead");
        return log.Lines().filter(refused).join('\n').toStdString();
    }

    const test::CloudService service;
    const test::LogCapture log;
    const QString file = test::TemplateNamingACloudPicture("cloud", 7);
    const std::string picture =
        service.Serve("/files/sticker.png", test::ReadFile(test::MakePicture("sticker.png"))).toStdString();
};

} // namespace

// The window's thread does not wait for the service: the clip stays lost while its file comes and while what the file's
// clips name is asked for on a worker, and is then filled with the answers.
TEST_F(CloudNamingTemplate, ThatArrivesGetsTheAddressesOfWhatItsClipsNameAskedForOnAWorker)
{
    const QString path = "/files/cloud.tpl";
    U7Material material(ResourceType::Template, service.ServeFile(path, file), "cloud", ResourceSubType::Network);
    material.SetLocalFilePath(test::ScratchPath("gone/cloud.tpl"));
    // The answer waits until the clip has been looked at, however loaded the machine is.
    AnswerTheLookUp({.hold = true});
    const std::unique_ptr<U7TrackClip> made = GenerateTrackClip(&material);
    auto& clip = dynamic_cast<U7TemplateClip&>(*made);

    const test::Heartbeat heartbeat;
    EXPECT_TRUE(clip.Initialize(draft->GetPreviewSettings()));
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(kLookUp).isEmpty(); }));
    test::RunEventsFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(clip.IsMaterialLost()) << "filled before the address was there";
    service.Release(kLookUp);
    ASSERT_TRUE(test::WaitUntil([&] { return !clip.IsMaterialLost(); }));
    EXPECT_EQ(InnerAddress(&clip), picture);
    EXPECT_EQ(service.Requests(kLookUp).size(), 1);
    EXPECT_EQ(Refusals(), "");
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(400));
}

TEST_F(CloudNamingTemplate, ImportedGetsTheAddressesOfWhatItsClipsNameAlsoWhenTheImportIsRedone)
{
    AnswerTheLookUp();
    ASSERT_TRUE(U7TemplateScene::ImportTemplate(file));
    ExpectTheAddedClipToHaveTheAddress();
}

// A template from the cloud's list is fetched, then added once what its clips name has been asked for on a worker.
TEST_F(CloudNamingTemplate, FetchedAndAddedGetsTheAddressesOfWhatItsClipsNameWithoutHoldingUpTheWindow)
{
    const U7Material material(ResourceType::Template, service.ServeFile("/files/cloud.tpl", file), "cloud",
                              ResourceSubType::Network);
    AnswerTheLookUp({.delayMs = 500});
    const test::Heartbeat heartbeat;
    std::optional<bool> added;
    draft->FetchAndAddClip(material, [&](bool result) { added = result; });
    ASSERT_TRUE(test::WaitUntil([&] { return added.has_value(); }));
    EXPECT_TRUE(*added);
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(400));
    ExpectTheAddedClipToHaveTheAddress();
}

namespace {

/// What a template clip holds inside, as "picture file | text" per inner clip: a file that is there shows its name,
/// a file that is gone "gone".
std::string Inside(U7TrackClip* clip)
{
    auto* holder = dynamic_cast<U7TemplateClip*>(clip);
    if (!holder)
        return "no template clip";
    std::string inside;
    for (U7TrackClip* each : holder->GetSubSceneContainer()->GetClips()) {
        if (const auto* text = dynamic_cast<const U7TextClip*>(each))
            inside += "text " + text->Style().GetText().toStdString() + ";";
        else
            inside += (QFileInfo::exists(each->GetFilepath()) ? QFileInfo(each->GetFilepath()).fileName().toStdString()
                                                              : std::string("gone")) +
                      ";";
    }
    return inside;
}

} // namespace

// A template saved from a draft has no room for the scenes of the draft's template clips, so the editor offers no such
// save: however the draft came to hold one, it knows that it does. The draft's own save and its autosave keep that
// scene with its media and its text.
TEST_F(TemplateScene, ADraftKnowsItHoldsATemplateClipWhoseSceneItsOwnSavesKeep)
{
    const QString picture = test::MakePicture("inner/picture.png", {160, 90}, 30);
    manager.CreateProject("inner", "author");
    draft.Add(picture);
    draft.AddText("inner title");
    const QString inner = test::ScratchPath("inner.tpl");
    ASSERT_EQ(SaveAsTemplate(inner), U7TemplateScene::kFinished);
    QFile::remove(picture);
    const std::string whole = "picture.png;text inner title;";

    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"added", [] {}},
        {"saved and reopened",
         [this] {
             ASSERT_TRUE(manager.SaveProject());
             ASSERT_EQ(manager.OpenProject(manager.GetProjectPath(), {}), LoadError::None);
         }},
        {"recovered from the autosave",
         [this] {
             ASSERT_TRUE(manager.AutoSave());
             const QString at = manager.GetProjectPath();
             const FolderState state = StateOf(at);
             manager.CloseProject();
             Restore(at, state);
             AnswerAutoSave(true);
             ASSERT_EQ(manager.OpenProject(at, {}), LoadError::None);
             EXPECT_EQ(questions, 1);
         }},
        {"removed and brought back",
         [this] {
             draft->RemoveClip({draft->GetClip(0, 0)}, {});
             ASSERT_FALSE(draft->HasChildContainer());
             draft.Undo();
         }},
    };
    for (const auto& [way, bring] : ways) {
        SCOPED_TRACE(way);
        manager.CreateProject("outer", "author");
        ASSERT_NE(draft.Add(U7Material(ResourceType::Template, inner, "inner")), nullptr);
        questions = 0;
        bring();
        EXPECT_EQ(Inside(draft->GetClip(0, 0)), whole);
        EXPECT_TRUE(draft->HasChildContainer());
    }
}
