/*
 * Drives the project manager through saving, listing, opening, closing and clearing drafts on
 * disk, then compares the folders, scene, decoders and file handles with what should be left. Most
 * tests share one fixture draft and follow the same path: build it, save, close, change something
 * on disk, reopen, check. Closing before the change matters, since the reopening must read the
 * files rather than find the draft still loaded. Two helper structs plant leftovers of killed and
 * running jobs and tell which of them should survive. The recovery suite runs one body over a
 * table of failing autosaves, and the tests outside the fixture make drafts of their own to start
 * and stop the engine.
 */
#include "DraftFixture.h"

#include "PartialFile.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/MediaLinkManager.h"
#include "clipmodel/MediaMeasure.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "foundation/BackgroundWorkHold.h"
#include "foundation/U7TempFileManager.h"
#include "foundation/UserPrompts.h"
#include "foundation/WorkQueue.h"
#include "media/U7ThumbnailStore.h"
#include "media/U7VideoContext.h"
#include "playback/export/ExportStage.h"
#include "session/FirstPicturesAhead.h"
#include "support/CloudService.h"
#include "support/SceneHeld.h"
#include "support/Wait.h"
#include "transport/U7HttpCallUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTimer>

#include <memory>
#include <ostream>
#include <sys/stat.h>

using testing::ElementsAre;
using testing::Key;
using namespace std::chrono_literals;

namespace {

/// What enhancement jobs leave in a draft's folder of enhanced media: two of a version before the record of part files,
/// one killed since, a finished result, and a job that runs now.
struct EnhanceFolder {
    // The part file opened here belongs to `live`, so it stands for a running job only while this
    // struct exists. Keep the struct until the folder has been checked.
    explicit EnhanceFolder(const QString& draft) : path(DraftFolder(draft).EnhanceFolder())
    {
        QDir().mkpath(path);
        // The first two, with a second suffix after .mp4, are to go; the last one is the finished
        // result that Kept() names.
        for (const char* name : {"enhance_2_0a.mp4.video.mp4", "enhance_2_0b.mp4.mux.mp4", "enhance_1_0c.mp4"})
            test::WriteFile(path + '/' + name, "frames");
        test::WriteAbandonedPartFile(path + "/enhance_2_0e.mp4", "frames");
        live = std::make_unique<PartialFile>(path + "/enhance_2_0d.mp4");
        // A constructor cannot use ASSERT, so the outcome of Open() is dropped here. The test that
        // reopens the draft checks that the live file exists before it relies on it.
        std::ignore = live->Open();
    }
    // Hidden files must be asked for, as a part file's name begins with a dot. Sorting by name
    // puts it before enhance_1_0c.mp4, which is the order Kept() returns.
    QStringList Files() const { return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    /// What is to stay: the result, and the live job's file.
    QStringList Kept() const { return {QFileInfo(live->Path()).fileName(), "enhance_1_0c.mp4"}; }

    QString path;
    std::unique_ptr<PartialFile> live;
};

/// What exports into a draft's folder leave there: the film of one that was killed, and that of one that runs now;
/// beside them, the user's own files of the same look, which no export made.
struct ExportLeftovers {
    explicit ExportLeftovers(const QString& draft) : folder(draft)
    {
        test::WriteAbandonedPartFile(folder + "/killed.mp4", "frames");
        // These match the name pattern of part files but were written as plain files, so a cleanup
        // that went by the name alone would delete them and fail the test.
        for (const QString& name : Users())
            test::WriteFile(folder + '/' + name, "the user's");
        live = std::make_unique<PartialFile>(folder + "/live.mp4");
        std::ignore = live->Open();
    }
    // The pattern leaves out the draft's own files, so the list can be compared whole with Kept().
    QStringList Files() const { return QDir(folder).entryList({".partial-*"}, QDir::Files | QDir::Hidden, QDir::Name); }
    QStringList Kept() const
    {
        QStringList kept = Users() << QFileInfo(live->Path()).fileName();
        // The live file's name is not known beforehand, so its place among the user's two is found
        // by sorting, to agree with the order of Files().
        kept.sort();
        return kept;
    }
    static QStringList Users()
    {
        return {".partial-0123456789abcdef0123456789abcdef.mp4", ".partial-0123456789abcdef0123456789abcdef.mp4.lock"};
    }

    QString folder;
    std::unique_ptr<PartialFile> live;
};

// Adds the drafts' root to the fixture, and the list of drafts as paths relative to it.
class ProjectManager : public DraftFixture {
protected:
    // Keeps the order in which the manager reports the drafts, so a comparison with ElementsAre
    // checks the sorting too. A draft in a subfolder comes out as "group/a".
    QStringList Listed() const
    {
        std::vector<U7ProjectManager::DraftEntry> drafts;
        manager.GetProjectDirs(drafts);
        QStringList names;
        for (const auto& entry : drafts)
            names << QDir(root).relativeFilePath(entry.second);
        return names;
    }

    // Read once, after the base fixture has been constructed; a root set later in a test would not
    // show here.
    const QString root = manager.DefaultProjectRoot();
};

} // namespace

TEST_F(ProjectManager, ListsEveryDraftNewestFirst)
{
    // With the fixture's own draft cleared, only what is made below can be listed.
    manager.ClearProject();
    // The position in this list becomes the file's age in days, so it is also the order expected
    // from Listed().
    const QStringList sceneFiles = {"v1.2/v1.2.json", "v1.2(1)/v1.2(1).json", "group/a/a.json", "b/b.old.json"};
    ASSERT_TRUE(manager.CreateProject("v1.2", "me"));
    // A name already taken gives a second draft, "v1.2(1)", instead of a failure or the first
    // draft again.
    ASSERT_TRUE(manager.CreateProject("v1.2", "me"));
    // Only group/a and b are to be listed from these. The folder inner lies within a draft, c has
    // nothing but ProjInfo.json, and .user begins with a dot. b counts although neither of its
    // files is called b.json.
    for (const char* file : {"group/a/a.json", "group/a/inner/inner.json", "b/b.old.json", "b/a.json",
                             "c/ProjInfo.json", ".user/k/k.json"})
        test::WriteFile(root + '/' + file, "{}");
    // A link back to the root makes the tree endless for a search that follows links.
    QFile::link(root, root + "/group/circle");
    for (int age = 0; age < sceneFiles.size(); ++age) {
        // The file has to be open for its time to be set, and opening it read-only leaves the text
        // alone. v1.2 gets the present time and b.old.json three days ago; b/a.json stays new, yet
        // b must come last.
        QFile file(root + '/' + sceneFiles[age]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        file.setFileTime(QDateTime::currentDateTime().addDays(-age), QFileDevice::FileModificationTime);
    }
    EXPECT_THAT(Listed(), ElementsAre("v1.2", "v1.2(1)", "group/a", "b"));
    // Neither the dot in the name nor the slash at the end may keep the draft from being found.
    EXPECT_EQ(manager.OpenProject(root + "/v1.2/", {}), LoadError::None);
}

TEST_F(ProjectManager, ASaveLeavesTheLengthAndAThumbnailForTheList)
{
    ASSERT_TRUE(draft->InitializeOutput(nullptr));
    draft.Add(test::MakeVideo("a.mp4"));
    ASSERT_TRUE(manager.SaveProject());
    EXPECT_EQ(manager.GetDurationTime(folder), 2000);
    // The root is a folder but no draft, which gives a length of 0.
    EXPECT_EQ(manager.GetDurationTime(root), 0);
    const QImage thumbnail(manager.GetThumbnailFile(folder));
    // The thumbnail is a fifth of the canvas each way: a width of 1920 gives 384.
    ASSERT_EQ(thumbnail.size() * 5, QSize(draft->GetPreviewSettings().width, draft->GetPreviewSettings().height));
    // A quarter across and three quarters down is the middle of the bottom left quarter, far from
    // its edges. The tolerance below allows for the small colour shifts of video coding and
    // scaling.
    const QRgb corner = thumbnail.pixel(thumbnail.width() / 4, thumbnail.height() * 3 / 4);
    EXPECT_NEAR(qBlue(corner), qBlue(test::kBottomLeft), 12);
    EXPECT_NEAR(qRed(corner), qRed(test::kBottomLeft), 12);
}

TEST_F(ProjectManager, TheOpenEndsWhileItsFirstFrameIsDrawnAndHasListedTheLostFiles)
{
    const QString kept = test::MakeVideo("kept.mp4");
    const QString gone = test::MakeVideo("gone.mp4");
    draft.Add(kept);
    draft.Add(gone, test::Frame(30));
    ASSERT_TRUE(manager.SaveProject());
    manager.CloseProject();
    // Removed only after the close, so that the loss is first met by the open that follows.
    ASSERT_TRUE(QFile::remove(gone));

    // Those told of the load ask for the frame under the play head, which holds the scene until it is drawn.
    std::optional<test::SceneHeld> firstFrame;
    // Declared after `firstFrame` and so destroyed before it, which ends the connection while the
    // optional that the lambda refers to still exists.
    QObject listener;
    QObject::connect(draft.Cutter(), &U7Cutter::sceneLoaded, &listener, [&] { firstFrame.emplace(draft->Mutex()); });
    ASSERT_EQ(Reopen(), LoadError::None);
    ASSERT_TRUE(firstFrame);
    // Still held after Reopen() has returned, so the open ended without waiting for the scene. The
    // lost file must be known by then, not found later.
    EXPECT_TRUE(firstFrame->Held()) << "the open waited for the frame to be drawn";
    EXPECT_TRUE(MediaLinkManager::GetInstance().HasLostMaterial(gone));
    EXPECT_FALSE(MediaLinkManager::GetInstance().HasLostMaterial(kept));
}

TEST_F(ProjectManager, ThePicturesAtADraftsBeginningAreDecodedAheadOfItsOpen)
{
    // Without the timeline's pictures and the proxies, which open decoders of their own.
    const BackgroundWorkHold quiet;
    const QString first = test::MakeVideo("first.mp4");
    const QString later = test::MakeVideo("later.mp4");
    draft.Add(first);
    draft.Add(later, test::Frame(30));
    ASSERT_TRUE(manager.SaveProject());
    manager.CloseProject();
    // The baseline: the counts below mean something only if the closed draft left no decoder
    // behind.
    ASSERT_EQ(U7VideoContext::OpenDecoderCount(), 0);

    DecodeFirstPicturesAhead(folder);
    // A folder without a draft adds no decoder. `later` adds none either, since it starts at frame
    // 30 and not at the beginning, so the count is 1.
    DecodeFirstPicturesAhead(folder + "/gone");
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 1);
    ASSERT_EQ(Reopen(), LoadError::None);
    U7VideoContext videos[2];
    for (int index = 0; const QString& path : {first, later}) {
        ASSERT_TRUE(videos[index].Initialize(path));
        videos[index++].Play(0);
    }
    // Two files play on two decoders. A third would mean that the one opened ahead stayed unused
    // beside a new one for the same file.
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 2) << "the first clip's file took over the one decoded ahead";
}

/// How many of this process's open files are that file.
int OpenHandlesOf(const QString& path)
{
    // The links under /proc name the resolved path, so the path asked for has to be resolved as
    // well.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    // Linux shows one link here for each open descriptor, so a file opened twice counts twice.
    for (const QFileInfo& handle :
         QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += handle.symLinkTarget() == target;
    return count;
}

TEST_F(ProjectManager, AClosedDraftHoldsNoneOfItsFilesOpen)
{
    const QString video = test::MakeVideo("clip.mp4", {.sound = "sine=440"});
    const QString sound = test::MakeSound("clip.wav", 1);
    // Only looked at, as the search for a lost file looks at those it might be.
    const QString candidate = test::MakeVideo("candidate.mp4");
    // The timeline's pictures keep a decoder of their own.
    U7ThumbnailStore::Instance()->EnableWarmup(false);
    draft.Add(video);
    draft.Add(sound);
    ASSERT_GT(MediaMeasure::Of(candidate, ResourceType::Video).durationMs, 0);
    ASSERT_TRUE(manager.SaveProject());
    manager.CloseProject();
    for (const QString& path : {video, sound, candidate})
        EXPECT_EQ(OpenHandlesOf(path), 0) << qPrintable(path);

    // The first round closed a draft whose clips had just been added; this one closes a draft
    // loaded from its scene file.
    ASSERT_EQ(Reopen(), LoadError::None);
    manager.CloseProject();
    for (const QString& path : {video, sound})
        EXPECT_EQ(OpenHandlesOf(path), 0) << qPrintable(path);
}

TEST_F(ProjectManager, ADecoderOpenedAheadThatNoClipTookOverClosesWithTheDraftOrItsFailedOpen)
{
    const BackgroundWorkHold quiet;
    // A draft with text alone has no clip that could take over the decoder.
    draft.AddText("words");
    ASSERT_TRUE(manager.SaveProject());
    manager.CloseProject();
    const QString elsewhere = test::MakeVideo("elsewhere.mp4");

    U7VideoContext::DecodeAhead(elsewhere, 0);
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 1) << "kept through the open, for a clip to take over";
    manager.CloseProject();
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 0) << "a closed draft holds none of its files open";

    // The same again for an open that fails: there is no draft whose close could end the decoder,
    // so the failure itself has to.
    U7VideoContext::DecodeAhead(elsewhere, 0);
    EXPECT_EQ(manager.OpenProject(root + "/missing", {}), LoadError::NotFound);
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 0);
}

TEST_F(ProjectManager, WhatIsNoDraftDoesNotOpenAndLeavesTheLastOneAlone)
{
    draft.AddText("words");
    manager.SaveProject();
    const FolderState before = StateOf(root);
    // In turn: a folder that does not exist, a draft's scene file in place of its folder, the
    // folder above the drafts, and an empty path.
    for (const QString& path : {root + "/missing", sceneFile, root, QString()}) {
        // Each round needs a good draft open first, as it is the one that a failed open might
        // damage.
        ASSERT_EQ(Reopen(), LoadError::None);
        EXPECT_EQ(manager.OpenProject(path, {}), LoadError::NotFound) << qPrintable(path);
        EXPECT_EQ(draft->GetTrackCount(), 0);
        // After the failed open the manager must no longer point at the last draft. Otherwise this
        // save would write an empty scene over it, and ClearProject() would delete it; the
        // snapshot catches both.
        EXPECT_FALSE(manager.SaveProject());
        manager.ClearProject();
        ASSERT_TRUE(StateOf(root) == before);
    }
    Reopen();
    manager.CloseProject();
    EXPECT_FALSE(manager.SaveProject()) << "it would store the empty scene";
}

TEST_F(ProjectManager, DeletingADraftSparesWhatElseIsInItsFolder)
{
    const QString picked = test::ScratchPath("Holiday");
    // Medias is also where a draft keeps its own media, so clearing the draft may not simply
    // remove that folder.
    for (const char* file : {"notes.txt", "Template/letter.doc", "Assets/logo.png", "Medias/beach.mp4"})
        test::WriteFile(picked + '/' + file, "the user's");
    const FolderState before = StateOf(picked);
    U7DraftResourceMgr::GetInstance().ToDraftResource(test::MakePicture("a.png"));

    ASSERT_TRUE(manager.SaveProjectAs(picked));
    ASSERT_EQ(manager.OpenProject(picked, {}), LoadError::None);
    manager.AutoSave();
    manager.ClearProject();
    // With the draft cleared, an autosave must not put a folder back into the user's directory;
    // the comparison below would show it.
    manager.AutoSave();
    EXPECT_TRUE(StateOf(picked) == before);

    // The counterpart: a folder with nothing in it but the draft's own files goes entirely.
    ASSERT_EQ(Reopen(), LoadError::None);
    manager.ClearProject();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ProjectManager, ADraftFindsItsOwnMediaAfterAMoveAndOthersAfterSaveAs)
{
    draft.Add(U7DraftResourceMgr::GetInstance().ToDraftResource(test::MakePicture("a.png")));
    manager.SaveProject();
    manager.CloseProject();
    const QString moved = test::ScratchPath("moved/草稿");
    ASSERT_TRUE(QDir().rename(folder, moved));
    ASSERT_EQ(manager.OpenProject(moved, {}), LoadError::None);
    ASSERT_TRUE(manager.SaveProjectAs(root + "/copy"));
    ASSERT_EQ(manager.OpenProject(root + "/copy", {}), LoadError::None);
    // The clip first followed the move from the old folder to `moved`. The copy made by
    // SaveProjectAs() then still refers to the picture there, not to a Medias folder of its own.
    EXPECT_EQ(draft->GetClip(0, 0)->GetFilepath(), moved + "/Medias/a.png");
}

TEST_F(ProjectManager, ClearingTheEmptyDraftLeftBehindBySaveAsKeepsTheMediaOfTheCopy)
{
    // As a frame frozen in a draft that was never saved: its picture lies in that draft's folder.
    draft.Add(U7DraftResourceMgr::GetInstance().ToDraftResource(test::MakePicture("a.png")));
    ASSERT_TRUE(manager.SaveProjectAs(root + "/copy"));
    ASSERT_EQ(Reopen(), LoadError::None);
    // The clip went to the copy; what remains here is an empty draft, though the picture still
    // lies in its folder.
    ASSERT_EQ(draft->GetTrackCount(), 0);
    manager.ClearProject();
    // The scene file, named after its folder, goes while the folder itself stays for the picture
    // that the copy uses. Listed() below shows that such a folder no longer counts as a draft.
    EXPECT_FALSE(QFileInfo::exists(folder + "/" + QFileInfo(folder).fileName() + ".json"));

    ASSERT_EQ(manager.OpenProject(root + "/copy", {}), LoadError::None);
    EXPECT_TRUE(QFileInfo(draft->GetClip(0, 0)->GetFilepath()).isFile());
    EXPECT_THAT(Listed(), ElementsAre("copy"));
}

TEST_F(ProjectManager, ABrokenAutoSaveFallsBackToTheDraftWithItsMedia)
{
    draft.Add(U7DraftResourceMgr::GetInstance().ToDraftResource(test::MakePicture("a.png")));
    manager.SaveProject();
    manager.CloseProject();
    // JSON cut off after a key, as a write that broke off would leave it.
    test::WriteFile(folder + "/.autosave/autosave.json", "{\"doc\":");
    AnswerAutoSave(true);
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(draft->GetClip(0, 0)->GetFilepath(), folder + "/Medias/a.png");
    // The autosave that could not be read is removed as well, so it is not offered again at the
    // next open.
    EXPECT_FALSE(QFileInfo::exists(folder + "/.autosave"));
}

namespace {

/// A recovered autosave that fails to load only after its cloud media were asked for, and the draft that then opens.
struct FailedRecovery {
    const char* name;
    /// What fails in the autosave's second clip.
    QByteArray damage;
    /// Whether the service answers the lookup, or proves unreachable.
    bool answered;
    /// The cloud ids that the draft's clips name.
    QList<int> draftIds;
    /// The clips' addresses: the served one, or the stand-in of a lost one.
    QStringList opened;
};

const FailedRecovery kFailedRecoveries[] = {
    // Fails as the timeline is built, after every lookup of the autosave.
    {"AClipBeyondWhatADraftCanHold", R"("trackPos":2147483647)", true, {11}, {"served"}},
    // Fails on a record that neither reader reads: its media list's lookups alone were asked.
    {"ARecordThatNoReaderReads", R"("refStartPos":"0")", true, {11}, {"served"}},
    // What the unreachable service did not answer is not asked again, nor anything else.
    {"AServiceOutOfReach",
     R"("trackPos":2147483647)",
     false,
     {11, 12},
     {"/unavailable-cloud-resource/11", "/unavailable-cloud-resource/12"}},
};

class ProjectManagerRecovery : public ProjectManager, public testing::WithParamInterface<FailedRecovery> {};

void PrintTo(const FailedRecovery& recovery, std::ostream* out)
{
    *out << recovery.name;
}

} // namespace

TEST_P(ProjectManagerRecovery, TheDraftAsksOnlyForWhatAFailedAutoSaveDidNotAsk)
{
    const FailedRecovery& recovery = GetParam();
    const test::CloudService service;
    const QString lookUp = "/material/getMaterialInfo";
    const QString address = service.SampleUrl("video.mp4");
    if (recovery.answered) {
        service.Answer(lookUp,
                       {{"data", QJsonObject{{"materialInfo",
                                              QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", address}}}}}}}});
    } else {
        // The fault repeats for every request, so a second lookup would fail too and show up in
        // the count of requests.
        service.Script(lookUp, {.status = 502, .times = test::Fault::kAlways});
    }
    int boxes = 0;
    // Stands in for the waiting box: counts it, runs the work on a worker thread and returns only
    // when that is done, so the caller finds the results ready.
    UserPrompts::Current().waitBehindBox = [&boxes](const QString&, const std::function<void()>& work) {
        ++boxes;
        WorkQueue worker(1);
        worker.Run(work);
        worker.WaitForIdle();
    };
    // `rest` holds further members without a leading comma: clip(11, "trackPos":0) gives a record
    // that ends in "resource_id":11,"trackPos":0}.
    const auto clip = [](int id, const QByteArray& rest) {
        return R"({"duration":1000,"type":1,"subType":2,"resource_id":)" + QByteArray::number(id) + ',' + rest + '}';
    };
    manager.CloseProject();
    // Id 11 appears in the media list and in both clips. The first clip is sound and the second
    // carries the damage, so lookups are asked for before the load fails.
    test::WriteFile(DraftFolder(folder).AutoSaveFile(),
                    R"({"medias":[{"id":"11","filepath":"","type":"MEDIA_ASSET","subtype":"NETWORK_MEDIA"}],)"
                    R"("doc":{"tracks":[{"type":1,"clips":[)" +
                        clip(11, R"("trackPos":0)") + ',' + clip(11, recovery.damage) + "]}]}}");
    QByteArrayList clips;
    // Each clip lasts 1000, so the count of clips so far gives the next free position: 11 lies at
    // 0 and 12 at 1000.
    for (const int id : recovery.draftIds)
        clips << clip(id, R"("trackPos":)" + QByteArray::number(clips.size() * 1000));
    test::WriteFile(sceneFile, R"({"doc":{"tracks":[{"type":1,"clips":[)" + clips.join(',') + "]}]}}");
    AnswerAutoSave(true);

    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(questions, 1);
    // One request in all, though the autosave names id 11 three times and the draft names it
    // again. With the service out of reach, id 12 is never asked for.
    EXPECT_EQ(service.Requests(lookUp).size(), 1);
    // The draft's records are read behind a box of their own, on its worker, unless the service did not answer.
    EXPECT_EQ(boxes, recovery.answered ? 2 : 1);
    QStringList opened;
    for (const U7TrackClip* each : draft->GetClips())
        opened << each->GetMaterial().GetOriginalFilePath();
    // The service's address is known only once it runs, so the table holds the word "served" and a
    // copy of the list gets the address here.
    EXPECT_EQ(opened, QStringList(recovery.opened).replaceInStrings("served", address));
}

// The case's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(, ProjectManagerRecovery, testing::ValuesIn(kFailedRecoveries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectManager, TheTimerAutoSavesAnOldDraftInTheCurrentFormat)
{
    ASSERT_EQ(Open(R"({"global_settings":{"version":"20240101"}})"), LoadError::None);
    auto* timer = manager.findChild<QTimer*>();
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 60'000);
    // Changing the interval of a running timer restarts it with the new one, which spares the test
    // a minute's wait.
    timer->setInterval(1);
    // The text is checked, not just the file's existence: the opened draft carries another
    // version, so finding this one shows that the autosave was not a copy of the old text.
    EXPECT_TRUE(
        test::WaitUntil([&] { return test::ReadFile(folder + "/.autosave/autosave.json").contains("20260911"); }));
    manager.CloseProject();
    EXPECT_FALSE(timer->isActive());
    // A regular close takes the autosave away, leaving nothing to recover at the next open.
    EXPECT_FALSE(QFileInfo::exists(folder + "/.autosave"));
}

// The draft is in a passing state while an export is set up on it, so the timer leaves it alone until the last of
// the exports under way has ended, one that began while another ran included.
TEST_F(ProjectManager, TheTimerDoesNotAutoSaveWhileAnExportIsUnderWay)
{
    ASSERT_EQ(Open(R"({"global_settings":{"version":"20240101"}})"), LoadError::None);
    auto* timer = manager.findChild<QTimer*>();
    ASSERT_TRUE(timer);
    const QString autoSave = folder + "/.autosave/autosave.json";
    {
        // Held by pointer so that it can end before `second`, which began while it ran.
        auto first = std::make_unique<ExportStage>(*draft.Cutter(), QSize(64, 36));
        const ExportStage second(*draft.Cutter(), QSize(64, 36));
        // One export has ended and one still runs. A plain flag cleared by the first would let the
        // timer save now; the exports have to be counted or tracked one by one.
        first.reset();
        timer->setInterval(1);
        // At an interval of 1 ms the timer has many chances to fire in this time, so the absence
        // of the file is no accident of timing.
        test::RunEventsFor(300ms);
        EXPECT_FALSE(QFileInfo::exists(autoSave)) << "autosaved while an export was under way";
    }
    EXPECT_TRUE(test::WaitUntil([&] { return QFileInfo::exists(autoSave); })) << "not autosaved after the exports";
}

TEST_F(ProjectManager, OpeningADraftRemovesWhatKilledEnhancementsAndExportsLeftButKeepsResultsAndLiveJobs)
{
    ASSERT_TRUE(manager.SaveProject());
    const EnhanceFolder enhance(folder);
    const ExportLeftovers exports(folder);
    // Without this check, a live file that was never created would make the comparison below fail
    // for the wrong reason.
    ASSERT_TRUE(QFileInfo::exists(enhance.live->Path()) && QFileInfo::exists(exports.live->Path()));
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(enhance.Files(), enhance.Kept());
    EXPECT_EQ(exports.Files(), exports.Kept());
}

TEST(DraftsRoot, FollowsTheEditionAndKeepsTheMarkers)
{
    // Both choices last as long as the program, which may run other tests after this one.
    const struct PutBack {
        // Restored in a destructor, so that it also happens when an assertion or exception leaves
        // the test early.
        std::string edition = sVeldraBranchCode;
        ~PutBack()
        {
            sVeldraBranchCode = edition;
            U7ProjectManager::SetDefaultRoot({});
        }
    } putBack;
    EXPECT_TRUE(U7ProjectManager::DefaultProjectRoot().endsWith("/veldra"));
    sVeldraBranchCode = "EC";
    EXPECT_TRUE(U7ProjectManager::DefaultProjectRoot().endsWith("/veldra_cormy"));
    // A root set explicitly takes the place of the edition's. The folder is new, so no marker from
    // an earlier run can be in it.
    U7ProjectManager::SetDefaultRoot(test::ScratchPath("new") + "/root");
    EXPECT_TRUE(U7ProjectManager::IsAppFirstLoad());
    U7ProjectManager::MarkAppLoaded();
    EXPECT_FALSE(U7ProjectManager::IsAppFirstLoad());
    EXPECT_TRUE(U7ProjectManager::ShouldShowNewUserOnboarding());
    U7ProjectManager::MarkNewUserOnboardingFinished();
    // Compares names only: the two markers and nothing else may be in the root.
    EXPECT_THAT(StateOf(test::ScratchPath("new/root")), ElementsAre(Key(".firstLoad"), Key(".newUserOnboardingDone")));
}

TEST(Engine, StopsInTheMiddleOfPlaybackLeavingOnlyTheAutoSaveAndStartsAgain)
{
    const QString video = test::MakeVideo("a.mp4", {.frames = 300, .sound = "sine=440"});
    // The second round, in the same process, shows that the engine can start again after it was
    // stopped during playback.
    for (int run = 0; run < 2; ++run) {
        // Declared outside the block because both paths are checked after the draft, and the
        // engine with it, is gone.
        QString temporary, folder;
        {
            test::Draft draft;
            ASSERT_TRUE(draft->InitializeOutput(nullptr));
            draft.Add(video);
            draft.AddText("words");
            U7ProjectManager::Instance().AutoSave();
            folder = U7ProjectManager::Instance().GetProjectPath();
            temporary = QFileInfo(U7TempFileManager::GetInstance().GetTempDir("purpose")).path();
            EXPECT_FALSE(QFileInfo(temporary).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther));
            draft->StartPlay(PlayContent::All);
            // Waits until the play head is past frame 3, so that the end of the block stops a
            // playback truly under way.
            ASSERT_TRUE(test::WaitUntil([&] { return draft->GetCurTime() > test::Frame(3); }));
        }
        EXPECT_FALSE(QFileInfo::exists(temporary));
        // The draft was not closed by the user's choice, so its autosave has to stay for a
        // recovery.
        EXPECT_TRUE(QFileInfo::exists(folder + "/.autosave/autosave.json"));
    }
}

TEST(Engine, AStartRemovesWhatKilledEnhancementsAndExportsLeftInADraftThatIsNotOpened)
{
    // Owned outside the block: the live part files have to stay open through the end of the first
    // draft and the start of the next.
    std::unique_ptr<EnhanceFolder> enhance;
    std::unique_ptr<ExportLeftovers> exports;
    {
        const test::Draft draft;
        ASSERT_TRUE(U7ProjectManager::Instance().SaveProject());
        enhance = std::make_unique<EnhanceFolder>(U7ProjectManager::Instance().GetProjectPath());
        exports = std::make_unique<ExportLeftovers>(U7ProjectManager::Instance().GetProjectPath());
    }
    // Making this draft is the step under test. It never opens the first one, whose folder must be
    // cleaned all the same.
    const test::Draft another;
    EXPECT_EQ(enhance->Files(), enhance->Kept());
    EXPECT_EQ(exports->Files(), exports->Kept());
}

TEST_F(ProjectManager, AClipWhoseMediaIsAPipeThatNobodyWritesOrADeviceOpensAtOnceAsUnreadable)
{
    const QString pipe = test::ScratchPath("pipe.mp4");
    // Opening a pipe to read waits until someone opens it to write, and /dev/zero never comes to
    // an end, so a plain attempt to read either could hang the open.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& media : {pipe, QString("/dev/zero")}) {
        const QByteArray clip =
            R"({"duration":3000,"trackPos":0,"type":1,"subType":1,"resource_id":-1,"media_path":")" + media.toUtf8() +
            R"("})";
        // The draft itself must open: unreadable media marks its clip as failed, and neither drops
        // the clip nor fails the load.
        ASSERT_EQ(Open(R"({"doc":{"tracks":[{"type":1,"clips":[)" + clip + "]}]}}"), LoadError::None);
        const U7TrackClip* opened = draft->GetClip(0, 0);
        ASSERT_NE(opened, nullptr) << media.toStdString();
        EXPECT_TRUE(opened->MediaReadFailed()) << media.toStdString();
    }
}
