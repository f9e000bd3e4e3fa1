/*
 * Checks how media get into a draft, how their paths are stored and how asset records survive
 * edits and loading. The cloud tests share one path: a file is served under an address, wrapped in
 * a Network material and added, and the result is compared with the draft's Medias folder. Two of
 * them hold the server's answer back to look at the time between request and arrival. MusicPage
 * writes down the events that the asset library sends it, so that a whole sequence can be compared
 * at once.
 */
#include "DraftFixture.h"

#include "clipmodel/MediaLinkManager.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "clipmodel/U7Track.h"
#include "editing/U7Cutter.h"
#include "foundation/UserInputHold.h"
#include "session/AssetLibraryManager.h"
#include "support/CloudService.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>

#include <functional>

using testing::ElementsAre;

namespace {

class DraftMedia : public DraftFixture {
protected:
    U7DraftResourceMgr& media = U7DraftResourceMgr::GetInstance();
    AssetLibraryManager& assets = AssetLibraryManager::GetInstance();
};

/// The page of local music.
struct MusicPage : IAssetObserver {
    MusicPage()
    {
        pageType = AssetUIPageType::MUSIC_LOCAL;
        // The library is handed a pointer to this object, so the destructor has to withdraw it
        // under the same type and source. The page type is set first, because attaching can
        // already bring events: a sound added before the page exists is still expected as its
        // first "+" entry.
        AssetLibraryManager::GetInstance().AttachAssetObserver(kType, kSource, this);
    }
    ~MusicPage() override { AssetLibraryManager::GetInstance().DetachAssetObserver(kType, kSource, this); }

    void UpdateAsset(const AssetInfo& asset, bool added) override { heard << (added ? "+" : "-") + Describe(asset); }
    void RelinkAsset(const AssetInfo& previous, const AssetInfo& current) override
    {
        heard << Describe(previous) + " > " + Describe(current);
    }
    void ClearAsset() override { heard << "clear"; }
    static QString Describe(const AssetInfo& asset)
    {
        // Gives the file's name and its length in milliseconds, such as "a.wav 1000" for a sound
        // of one second.
        return GetMediaName(asset.path) + ' ' + QString::number(asset.duration);
    }

    static constexpr auto kType = AssetType::MUSIC_ASSET;
    static constexpr auto kSource = AssetSourceType::LOCAL_MEDIA;
    QStringList heard;
};

} // namespace

TEST_F(DraftMedia, ACopyReusesAnEqualFileAndNeverReplacesADifferentOne)
{
    // Writes the bytes to a scratch file outside the draft, has it copied in, and gives the copy's
    // path relative to the draft.
    const auto copy = [&](const QString& name, const QByteArray& bytes) {
        return media.AbsoluteToRelativePath(media.ToDraftResource(test::WriteFile(test::ScratchPath(name), bytes)));
    };
    EXPECT_EQ(copy("a/plate.v2.png", "one"), "Medias/plate.v2.png");
    // The same name with other bytes gets a number, placed before the last suffix only:
    // "plate.v2(1).png", not "plate(1).v2.png".
    EXPECT_EQ(copy("b/plate.v2.png", "two"), "Medias/plate.v2(1).png");
    // These bytes differ from plate.v2.png but equal plate.v2(1).png, so the numbered copies must
    // be compared too; otherwise a needless "(2)" would appear.
    EXPECT_EQ(copy("c/plate.v2.png", "two"), "Medias/plate.v2(1).png");
    // A file that is already in Medias can be asked for as well, and reading "one" here shows that
    // the second copy did not overwrite the first.
    EXPECT_EQ(test::ReadFile(media.ToDraftResource(folder + "/Medias/plate.v2.png")), "one");
    EXPECT_EQ(media.ToDraftResource(QString("/missing.png")), "/missing.png");
}

TEST_F(DraftMedia, OnlyCloudMediaAreCopiedIntoTheDraft)
{
    const test::CloudService service;
    // One real video serves both as the local clip and as the body behind the cloud address, so
    // only the way it is added differs.
    const QString local = test::MakeVideo("a.mp4");
    const U7Material remote(ResourceType::Video, service.ServeFile("/files/b.mp4", local), "b",
                            ResourceSubType::Network, 9);
    EXPECT_EQ(draft.Add(local)->GetFilepath(), local);
    const U7TrackClip* clip = draft.Add(remote);
    EXPECT_EQ(clip->GetFilepath(), folder + "/Medias/b.mp4");
    // The material carries resource id 9, but the clip made from it is expected to have -1.
    EXPECT_EQ(clip->GetResourceId(), -1);
}

// A draft's copy is named after the address's file where it can be; a name longer than a file's may be leaves the
// copy the name that the cache gave it, still inside the draft, since the cache is trimmed.
TEST_F(DraftMedia, ACloudMediumWhoseNameNoFileCanHaveIsStillCopiedIntoTheDraft)
{
    const test::CloudService service;
    // 304 characters with the suffix, more than the 255 that common file systems allow in a name.
    const QString name = QString(300, u'a') + ".mp4";
    const U7Material remote(ResourceType::Video, service.ServeFile("/files/" + name, test::MakeVideo("a.mp4")), "a",
                            ResourceSubType::Network, 9);
    const U7TrackClip* clip = draft.Add(remote);
    ASSERT_TRUE(clip);
    EXPECT_EQ(QFileInfo(clip->GetFilepath()).absolutePath().toStdString(), (folder + "/Medias").toStdString());
    EXPECT_TRUE(clip->GetFilepath().endsWith(".mp4")) << clip->GetFilepath().toStdString();
    EXPECT_TRUE(QFileInfo(clip->GetFilepath()).isFile());
}

// The GUI thread's road: the call returns at once, the window goes on at its period while the server keeps the file,
// the user's input goes nowhere meanwhile, and the clip is added once, from the draft's own copy, when the file has
// come.
TEST_F(DraftMedia, ACloudMaterialIsAddedWhenItsFileHasComeAndTheUserWaitsMeanwhile)
{
    const test::CloudService service;
    const U7Material remote(ResourceType::Video, service.ServeFile("/files/b.mp4", test::MakeVideo("b.mp4")), "b",
                            ResourceSubType::Network, 9);
    // The server keeps the file until Release, which makes the time before its arrival as long as
    // the test needs.
    service.Script("/files/b.mp4", {.hold = true});
    struct Input : QObject {
        // Counts key presses and reports them as handled; the count is never zero after the
        // increment, so the result is true for each press.
        bool event(QEvent* event) override { return event->type() == QEvent::KeyPress && ++keys; }
        int keys = 0;
    } input;
    const auto press = [&input] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
        // Goes through the application's normal delivery, so a count that stays at 0 means the
        // press was stopped on its way to the object.
        QCoreApplication::sendEvent(&input, &key);
    };
    std::vector<bool> ended;
    // Started before the call, so that the longest gap includes any time the call itself blocks
    // the thread.
    const test::Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    U7Cutter::Instance().FetchAndAddClip(remote, -1, true, 0, [&](bool added) { ended.push_back(added); });
    // The file is still held at this point, so returning within half a second shows that the call
    // did not wait for it.
    EXPECT_LT(clock.elapsed(), 500);
    press();
    test::RunEventsFor(std::chrono::milliseconds(600));
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(U7Cutter::Instance().GetTrackCount(), 0);
    EXPECT_EQ(input.keys, 0) << "the user's input reached the window during the edit";

    service.Release("/files/b.mp4");
    ASSERT_TRUE(test::WaitUntil([&] { return !ended.empty(); }));
    // Leaves time for a second callback or a second clip to show itself; the checks below demand
    // exactly one of each.
    test::RunEventsFor(std::chrono::milliseconds(100));
    EXPECT_THAT(ended, ElementsAre(true));
    ASSERT_EQ(U7Cutter::Instance().GetTrackCount(), 1);
    EXPECT_EQ(U7Cutter::Instance().GetTrack(0)->GetClip(1)->GetFilepath(), folder + "/Medias/b.mp4");
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(300));
    // The count must be 1, not 2: this press arrives, and the one made during the fetch was
    // dropped rather than kept and delivered later.
    press();
    EXPECT_EQ(input.keys, 1) << "the input did not come back";
}

TEST_F(DraftMedia, ACloudMaterialWhoseDraftHasBeenLeftBeforeItsFileCameGoesIntoNoOther)
{
    const test::CloudService service;
    const U7Material remote(ResourceType::Video, service.ServeFile("/files/b.mp4", test::MakeVideo("b.mp4")), "b",
                            ResourceSubType::Network, 9);
    service.Script("/files/b.mp4", {.hold = true});
    std::vector<bool> ended;
    U7Cutter::Instance().FetchAndAddClip(remote, [&](bool added) { ended.push_back(added); });
    // The order matters: the first draft is closed and another is open before the file is
    // released, so the late file meets a project that did not ask for it. The callback must still
    // come, with false, or a caller would wait for ever.
    manager.CloseProject();
    ASSERT_TRUE(manager.CreateProject("another", "author"));
    service.Release("/files/b.mp4");
    ASSERT_TRUE(test::WaitUntil([&] { return !ended.empty(); }));
    EXPECT_THAT(ended, ElementsAre(false));
    EXPECT_EQ(U7Cutter::Instance().GetTrackCount(), 0);
    // The hold on input has to end when the clip is refused too, or the user could do nothing in
    // the new draft.
    EXPECT_FALSE(UserInputHold::Active());
}

// A new draft whose clips all went is thrown away at its close unless it holds what cannot be had again: the copy of a
// cloud library's file can be fetched again; a result made for the user (a material that names no resource) or a
// repaired video cannot.
TEST_F(DraftMedia, ANewDraftWhoseOnlyFilesAreCopiesOfTheCloudsLibraryIsClearedAtItsClose)
{
    const test::CloudService service;
    const U7Material library(ResourceType::Video, service.ServeFile("/files/b.mp4", test::MakeVideo("b.mp4")), "b",
                             ResourceSubType::Network, 9);
    const U7TrackClip* added = draft.Add(library);
    ASSERT_TRUE(added);
    const QString copy = added->GetFilepath();
    ASSERT_TRUE(copy.startsWith(folder + "/Medias/"));
    // While the clip is on a track the draft counts as holding something, although its file could
    // be fetched again.
    EXPECT_FALSE(manager.HoldsNothing());
    // Undo takes the clip and its track away but leaves the copied file on disk. That is the state
    // to test: a file in Medias that no clip uses and that must not keep the draft alive.
    draft.Undo();
    ASSERT_EQ(U7Cutter::Instance().GetTrackCount(), 0);
    ASSERT_TRUE(QFileInfo(copy).isFile());
    EXPECT_TRUE(manager.HoldsNothing());
    manager.ClearProject();
    EXPECT_FALSE(QDir(folder).exists());
}

TEST_F(DraftMedia, ANewDraftThatHoldsAResultOrARepairedVideoIsKept)
{
    const test::CloudService service;
    const QString footage = test::MakeVideo("c.mp4");
    // A Network material like the library's, but with kNoResourceId in place of an id such as 9,
    // so its copy counts as something to keep.
    const U7Material result(ResourceType::Video, service.ServeFile("/results/c.mp4", footage), "c",
                            ResourceSubType::Network, U7Material::kNoResourceId);
    // Each maker leaves one file in Medias and no track, and returns the file's path. An empty
    // path stands for failure and is caught by the check on the path's beginning.
    const struct {
        const char* name;
        std::function<QString()> make;
    } kept[] = {
        {"a result",
         [&] {
             const U7TrackClip* added = draft.Add(result);
             const QString copy = added ? added->GetFilepath() : QString();
             draft.Undo();
             return copy;
         }},
        {"a repaired video",
         [&] {
             // Put straight into the folder, with no clip or edit behind it, so the engine can
             // learn of it only from the disk.
             const QString repaired = folder + "/Medias/已修复_c.mp4";
             return QFile::copy(footage, repaired) ? repaired : QString();
         }},
    };
    for (const auto& [name, make] : kept) {
        SCOPED_TRACE(name);
        // Both rows run in the same draft. The file of one row is removed at the end of its round,
        // so this check proves that the next answer is due to the next file alone.
        EXPECT_TRUE(manager.HoldsNothing());
        const QString file = make();
        ASSERT_TRUE(file.startsWith(folder + "/Medias/")) << file.toStdString();
        ASSERT_EQ(U7Cutter::Instance().GetTrackCount(), 0);
        EXPECT_FALSE(manager.HoldsNothing());
        ASSERT_TRUE(QFile::remove(file));
    }
}

TEST_F(DraftMedia, PathsAreRelativeOnlyInsideTheDraftAndComeBack)
{
    // On Unix-like systems a backslash and a trailing space are ordinary characters of a name, so
    // neither may be converted or trimmed.
    const QString oddName = test::WriteFile(test::ScratchPath("back\\slash.mp4 "), "x");
    // Each pair must hold in both directions. A sibling folder such as the draft's path with "2"
    // appended shares its beginning but is not inside it, so a plain prefix test would not do.
    // Letter case counts, the double slash in the address must survive, and an empty path stays
    // empty instead of becoming the draft's folder.
    const std::pair<QString, QString> cases[] = {
        {folder + "/Medias/x.mp4", "Medias/x.mp4"},
        {folder, "."},
        {folder + "2/x.mp4", folder + "2/x.mp4"},
        {folder.toUpper() + "/x.mp4", folder.toUpper() + "/x.mp4"},
        {"https://example.com//a.mp4", "https://example.com//a.mp4"},
        {oddName, oddName},
        {"", ""},
    };
    for (const auto& [absolute, stored] : cases) {
        EXPECT_EQ(media.AbsoluteToRelativePath(absolute), stored);
        EXPECT_EQ(media.RelativeToAbsolutePath(stored), absolute);
    }
}

TEST(LostMedia, AReplacementMustBeOfTheSameKindSizeAndLength)
{
    const QString video = test::MakeVideo("a.mp4");
    const QString sound = test::MakeSound("a.wav", 2);
    const QString picture = test::MakePicture("a.png");
    // Lengths may differ by up to one second, the limit included: the 2000 ms sound replaces one
    // of 1000 ms, but not one of 999 ms. Width and height must agree and may not be swapped, as
    // the 90 by 160 picture shows. The suffix may change within a kind, so an .mp4 can replace a
    // .mov, but a video cannot replace a sound.
    const struct {
        const char* lost;
        int durationMs, width, height;
        QString candidate;
        bool matches;
    } cases[] = {{"/1.mov", 2900, 320, 180, video, true},
                 {"/2.mp4", 3100, 320, 180, video, false},
                 {"/3.mp4", 2000, 640, 360, video, false},
                 {"/4.mp3", 1000, 0, 0, sound, true},
                 {"/5.mp3", 999, 0, 0, sound, false},
                 {"/6.mp3", 2000, 0, 0, video, false},
                 {"/7.jpg", 0, 160, 90, picture, true},
                 {"/8.png", 0, 90, 160, picture, false},
                 {"/9.png", 0, 0, 0, "/missing.png", false},
                 {"/10.mkv", 2000, 320, 180, test::MakeVideo("a.mkv"), true},
                 {"/11.flac", 2000, 0, 0, test::MakeSound("a.flac", 2), true}};
    MediaLinkManager& links = MediaLinkManager::GetInstance();
    for (const auto& row : cases) {
        links.AddLostMaterial(row.lost, row.durationMs, row.width, row.height);
        // A second report of the same path must not replace the first: with 0 ms and a size of 1
        // by 1, the rows that should match would fail.
        links.AddLostMaterial(row.lost, 0, 1, 1);
        EXPECT_EQ(links.IsFileMatch(row.lost, row.candidate), row.matches) << row.lost;
    }

    // Declared before the listener and so destroyed after it: the connection is gone before the
    // list it writes to.
    QStringList relinked;
    // The registry lives as long as the program: the listener goes with this test.
    const QObject listener;
    QObject::connect(&links, &MediaLinkManager::materialRelinked, &listener,
                     [&](const QString& from, const QString& to) { relinked << from << to; });
    // An empty replacement changes nothing: no signal is sent, and the path stays in the registry
    // of lost files.
    links.FixLostMaterial("/2.mp4", {});
    links.FixLostMaterial("/1.mov", video);
    EXPECT_THAT(relinked, ElementsAre("/1.mov", video));
    EXPECT_FALSE(links.HasLostMaterial("/1.mov"));
    EXPECT_TRUE(links.HasLostMaterial("/2.mp4"));
}

TEST_F(DraftMedia, APageFollowsItsAssetsThroughEditsUndoAndReopening)
{
    const QString first = test::MakeSound("a.wav", 1);
    const QString second = test::MakeSound("b.wav", 2);
    assets.AddAsset(MusicPage::kType, MusicPage::kSource, first, AssetUIPageType::MUSIC_LOCAL);
    // Has the same type and source but another page type, so the page must hear nothing of it.
    assets.AddAsset(MusicPage::kType, MusicPage::kSource, "/voice.wav", AssetUIPageType::MUSIC_AIVOICE);
    MusicPage page;
    // Only the new path is given, yet the event is expected to carry 2000 ms, the length of the
    // second sound.
    assets.UpdateAsset(MusicPage::kType, MusicPage::kSource, first, {.path = second});
    draft.Undo();
    // With the file gone, the 1000 ms in the later events has to come from the stored record, not
    // from reading the sound again.
    QFile::remove(first);
    assets.RemoveAsset(MusicPage::kType, MusicPage::kSource, {.path = first});
    draft.Undo();
    // Saved first, so that reopening finds the asset in the scene file; the page then hears
    // "clear" followed by the asset once more.
    manager.SaveProject();
    Reopen();
    EXPECT_THAT(page.heard, ElementsAre("+a.wav 1000", "a.wav 1000 > b.wav 2000", "b.wav 2000 > a.wav 1000",
                                        "-a.wav 1000", "+a.wav 1000", "clear", "+a.wav 1000"));
}

TEST_F(DraftMedia, OldOddAndUnreachableAssetRecordsAreKept)
{
    // As a draft opens: the lookups were asked ahead, and the service gave no answer.
    const U7NetWorkResourceUtil::LookupBatch unanswered(U7NetWorkResourceUtil::LookupAnswers{.unreachable = true});
    assets.LoadScene({{"-1", "/a.png", "DECAL_ASSET", "LOCAL_MEDIA", 0, 4, 3},
                      {"12", "", "MUSIC_ASSET|TEXT|more", "AIGENERATE_VOICE_FROM_TEXT", 900},
                      {"-1", "/b.mp4", "MEDIA_ASSET|", "elsewhere"},
                      {"-1", "/c.ttf", "FONT_ASSET", "LOCAL_MEDIA"}},
                     {});
    // The records come back in another order than they were loaded, and the font is not among
    // them. "DECAL_ASSET" gains its second part, "MUSIC_ASSET|TEXT|more" is cut to two parts, and
    // the unknown source "elsewhere" is saved as empty. The record with id 12 keeps its empty path
    // and its 900 although the lookup gave no answer.
    EXPECT_THAT(assets.SaveScene(),
                ElementsAre(AssetData{"-1", "/b.mp4", "MEDIA_ASSET|", ""},
                            AssetData{"12", "", "MUSIC_ASSET|TEXT", "AIGENERATE_VOICE_FROM_TEXT", 900},
                            AssetData{"-1", "/a.png", "DECAL_ASSET|DECAL", "LOCAL_MEDIA", 0, 4, 3}));
}
