#include "DraftFixture.h"

#include "clipmodel/SceneDocument.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7TemplateUtil.h"
#include "project/ClipFactory.h"
#include "session/U7TemplateScene.h"
#include "support/CloudService.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

#include <QDir>
#include <QJsonObject>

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

    CloudNamingTemplate()
    {
        SceneDocument scene;
        scene.tracks = {{.type = static_cast<int>(ResourceType::Video),
                         .clips = {{.type = static_cast<int>(ResourceType::Decal),
                                    .subType = static_cast<int>(ResourceSubType::Network),
                                    .duration = 1000,
                                    .resource_id = 7}}}};
        QFile out(file);
        QString noMedia;
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && U7TemplateUtil::WriteTemplateHeader(out) &&
                    U7TemplateUtil::WriteInt64(out, 1000) && U7TemplateUtil::WriteInt32(out, 0) &&
                    U7TemplateUtil::WriteInt32(out, 0) &&
                    U7TemplateUtil::WriteTextBlock(out, SceneDocumentToText(scene)) &&
                    U7TemplateUtil::WriteTextBlock(out, {}) && U7TemplateUtil::SaveResources({}, noMedia, out) &&
                    U7TemplateUtil::SaveVideoFirstFrames({}, out));
        service.Answer(
            kLookUp,
            {{"data", QJsonObject{{"materialInfo",
                                   QJsonObject{{"sourceFile",
                                                QJsonObject{{"previewUrl", QString::fromStdString(picture)}}}}}}}});
    }

    /// The address that the template's clip was given.
    static std::string InnerAddress(const U7TrackClip* clip)
    {
        const auto* inner = clip ? dynamic_cast<const U7TemplateClip&>(*clip).GetTemplateClip(0, 0) : nullptr;
        return inner ? inner->GetMaterial().GetOriginalFilePath().toStdString() : "no clip inside";
    }

    /// What the window's thread was refused or left unasked.
    std::string Refusals() const
    {
        const QRegularExpression refused("Refused a blocking request|was not asked for ahead");
        return log.Lines().filter(refused).join('\n').toStdString();
    }

    const test::CloudService service;
    const test::LogCapture log;
    const QString file = test::ScratchPath("cloud.tpl");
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
    service.Script(kLookUp, {.delayMs = 500});
    const std::unique_ptr<U7TrackClip> made = GenerateTrackClip(&material);
    auto& clip = dynamic_cast<U7TemplateClip&>(*made);

    const test::Heartbeat heartbeat;
    EXPECT_TRUE(clip.Initialize(draft->GetPreviewSettings()));
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests(kLookUp).isEmpty(); }));
    EXPECT_TRUE(clip.IsMaterialLost()) << "filled before the address was there";
    ASSERT_TRUE(test::WaitUntil([&] { return !clip.IsMaterialLost(); }));
    EXPECT_EQ(InnerAddress(&clip), picture);
    EXPECT_EQ(service.Requests(kLookUp).size(), 1);
    EXPECT_EQ(Refusals(), "");
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(400));
}

TEST_F(CloudNamingTemplate, ImportedGetsTheAddressesOfWhatItsClipsNameAlsoWhenTheImportIsRedone)
{
    ASSERT_TRUE(U7TemplateScene::ImportTemplate(file));
    EXPECT_EQ(InnerAddress(draft->GetClip(0, 0)), picture);
    draft.Undo();
    draft.Redo();
    EXPECT_EQ(InnerAddress(draft->GetClip(0, 0)), picture);
    EXPECT_EQ(service.Requests(kLookUp).size(), 1);
    EXPECT_EQ(Refusals(), "");
}

TEST_F(TemplateScene, OpensAsADraftThatShowsItsMediaAfterTheSourcesAreGone)
{
    ASSERT_TRUE(draft->InitializeOutput(nullptr));
    // Two different files of one name, one of them used twice.
    const QString video = test::MakeVideo("sources/a/clip.mp4");
    draft.Add(video);
    draft.Add(video, Frame(60), 0);
    draft.Add(test::MakeVideo("sources/b/clip.mp4", {.frames = 90}), Frame(120), 0);
    draft.Add(test::MakeSound("sources/music.wav", 1));
    draft.AddFade(draft->GetClip(0, 0));
    const std::string layout = draft.Layout();

    const QString file = test::ScratchPath("a.tpl");
    U7TemplateScene scene(file);
    for (const int progress : {5, 10, 15, 85, 100})
        ASSERT_EQ(scene.StepSaveTemplate(false), progress);
    // 7000 ms, three resources, two of them not audio.
    EXPECT_EQ(test::ReadFile(file).left(42),
              "TPL002" + QByteArray(20, '\0') + QByteArray::fromHex("581b000000000000 03000000 02000000"));
    manager.CloseProject();
    ASSERT_TRUE(QDir(test::ScratchPath("sources")).removeRecursively());

    ASSERT_EQ(manager.OpenTemplate("from template", file, {}), LoadError::None);
    QFile::remove(file);
    ASSERT_EQ(manager.OpenProject(manager.GetProjectPath(), {}), LoadError::None);
    EXPECT_EQ(draft.Layout(), layout);
    EXPECT_EQ(test::NumberOf(draft->GetThumbnail(Frame(20))), 20);
    EXPECT_EQ(test::NumberOf(draft->GetThumbnail(Frame(200))), 80);
    EXPECT_THAT(StateOf(manager.GetProjectPath() + "/Medias"),
                ElementsAre(Key("clip(1).mp4"), Key("clip.mp4"), Key("music.wav")));
}

TEST_F(TemplateScene, ImportedClipsKeepTheirOwnMediaInTheDraft)
{
    for (const QString& file : {MakeTemplate("short", 20), MakeTemplate("long", 50)}) {
        ASSERT_TRUE(U7TemplateScene::ImportTemplate(file));
        QFile::remove(file);
    }
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(manager.SaveProject());
        ASSERT_EQ(Reopen(), LoadError::None);
    }
    for (const auto& [track, number] : {std::pair(0, 20), {1, 50}}) {
        const auto* clip = dynamic_cast<U7TemplateClip*>(draft->GetClip(track, 0));
        EXPECT_EQ(test::NumberOf(QImage(clip->GetResourceFile(0, 0))), number);
    }
}

TEST_F(TemplateScene, ADamagedOrNewerOneIsRefusedAndNoFileChanges)
{
    const QString file = MakeTemplate("a", 20);
    const QByteArray whole = test::ReadFile(file);
    const FolderState before = StateOf(manager.DefaultProjectRoot());
    std::vector<std::pair<QByteArray, LoadError>> cases = {
        {"TPL003" + whole.mid(6), LoadError::NewerVersion},
        {QByteArray(whole).replace("\"tracks\":[", "\"tracks\":{"), LoadError::Unreadable},
        {QByteArray(whole).replace(42, 4, "\xff\xff\xff\x7f"), LoadError::Unreadable}};
    for (int part = 0; part < 20; ++part)
        cases.emplace_back(whole.left(whole.size() * part / 20), LoadError::Unreadable);

    for (const auto& [bytes, error] : cases) {
        test::WriteFile(file, bytes);
        Reopen();
        EXPECT_FALSE(U7TemplateScene::ImportTemplate(file)) << bytes.size();
        EXPECT_EQ(draft->GetTrackCount(), 0);
        EXPECT_EQ(manager.OpenTemplate("new", file, {}), error) << bytes.size();
        ASSERT_TRUE(StateOf(manager.DefaultProjectRoot()) == before) << bytes.size();
    }
    EXPECT_EQ(manager.OpenTemplate("new", file + ".missing", {}), LoadError::NotFound);
}

TEST_F(TemplateScene, AClipFileThatCannotBeReadOutlastsTheNextSave)
{
    ASSERT_TRUE(U7TemplateScene::ImportTemplate(MakeTemplate("a", 20)));
    ASSERT_TRUE(manager.SaveProject());
    ASSERT_EQ(Reopen(), LoadError::None);
    const FolderState saved = StateOf(folder);
    const QString file = folder + "/Template/tpl_0_0.cpl";
    const QString backups = folder + "/Template/Backup";
    const QByteArray whole = test::ReadFile(file);
    EXPECT_FALSE(QFileInfo::exists(backups));

    for (const QByteArray& damaged : {QByteArray(whole).replace(0, 1, "X"), whole.left(100), whole.chopped(1)}) {
        Restore(folder, saved);
        test::WriteFile(file, damaged);
        ASSERT_EQ(Reopen(), LoadError::None);
        ASSERT_EQ(Reopen(), LoadError::None);
        EXPECT_EQ(draft->GetTrackCount(), 1);
        ASSERT_TRUE(manager.SaveProject());
        EXPECT_TRUE(StateOf(backups) == FolderState({{"tpl_0_0.cpl", damaged}})) << damaged.size();
    }

    // Without room to unpack it or to copy it, the draft is not opened at all.
    Restore(folder, saved);
    {
        const test::FullDisk disk(10);
        EXPECT_EQ(Reopen(), LoadError::Unreadable);
    }
    EXPECT_FALSE(manager.SaveProject());
    EXPECT_TRUE(test::ReadFile(file) == whole);
}

TEST_F(TemplateScene, ANameInsideOneCannotWriteOutsideItsFolder)
{
    const QString file = MakeTemplate("a", 20);
    // As long as the name it replaces, so the file stays whole.
    test::WriteFile(file, test::ReadFile(file).replace("picture.png", "../../x.png"));
    ASSERT_EQ(manager.OpenTemplate("new", file, {}), LoadError::None);
    EXPECT_EQ(draft->GetClip(0, 0)->GetFilepath(), manager.GetProjectPath() + "/Medias/x.png");
    EXPECT_FALSE(QFileInfo::exists(manager.DefaultProjectRoot() + "/x.png"));
}

TEST_F(TemplateScene, ACancelOrAFullDiskKeepsTheFileThatWasThere)
{
    draft.Add(test::MakeSound("a.wav", 1));
    const QString file = test::WriteFile(test::ScratchPath("out/a.tpl"), "the earlier one");
    const FolderState before = StateOf(test::ScratchPath("out"));
    for (int steps = 0; steps < 5; ++steps) {
        U7TemplateScene scene(file);
        for (int step = 0; step < steps; ++step)
            scene.StepSaveTemplate(false);
        EXPECT_EQ(scene.StepSaveTemplate(true), U7TemplateScene::kFinished);
        EXPECT_EQ(StateOf(test::ScratchPath("out")), before);
    }
    ASSERT_EQ(SaveAsTemplate(test::ScratchPath("whole.tpl")), U7TemplateScene::kFinished);
    for (const qint64 room : {qint64{10}, QFileInfo(test::ScratchPath("whole.tpl")).size() - 1}) {
        const test::FullDisk disk(room);
        EXPECT_EQ(SaveAsTemplate(file), U7TemplateScene::kFailed);
        EXPECT_EQ(StateOf(test::ScratchPath("out")), before);
    }
}
