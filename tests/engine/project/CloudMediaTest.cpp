#include "DraftFixture.h"

#include "PlatformLock.h"
#include "aimodels/U7ModelStore.h"
#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/CloudMediaIndex.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "clipmodel/U7PreviewSetting.h"
#include "clips/U7DecalClip.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/DownloadWorker.h"
#include "foundation/WorkQueue.h"
#include "project/ClipFactory.h"
#include "support/CloudService.h"
#include "support/EngineLateFiles.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace {

class CloudMedia : public testing::Test {
protected:
    CloudMedia() { Cache().Initialize(root); }
    ~CloudMedia() override { CloudMediaManager::ReleaseInstance(); }

    static CloudMediaManager& Cache() { return CloudMediaManager::GetInstance(); }
    static QString Fetch(const QString& address, bool wait = true)
    {
        const U7Material material(ResourceType::Video, address, {}, ResourceSubType::Network);
        return Cache().TryGetLocalFilePath(&material, wait);
    }
    /// `count` videos served at /files/NAME0.mp4 and on, each with its index as its bytes, whose requests are answered
    /// as `fault` says.
    std::vector<std::pair<QString, ResourceType>> ServeVideos(const QString& name, int count, const test::Fault& fault)
    {
        std::vector<std::pair<QString, ResourceType>> media;
        for (int index = 0; index < count; ++index) {
            const QString path = QString("/files/%1%2.mp4").arg(name).arg(index);
            media.emplace_back(service.Serve(path, QByteArray::number(index)), ResourceType::Video);
            service.Script(path, fault);
        }
        return media;
    }
    void Restart()
    {
        CloudMediaManager::ReleaseInstance();
        Cache().Initialize(root);
    }

    const test::CloudService service;
    const QString root = test::ScratchPath("root");
    const QString folder = root + "/.cloudMediaCache";
};

} // namespace

TEST_F(CloudMedia, AddressesOfOneNameKeepTheirOwnBytesFromRunToRun)
{
    const QString first = service.Serve("/files/a/clip.mp4", "first");
    const QString second = service.Serve("/files/b/clip.mp4", "second");
    EXPECT_EQ(Fetch(first, false), first);
    EXPECT_EQ(test::ReadFile(Fetch(second)), "second");
    EXPECT_NE(Fetch(first), Fetch(second));
    EXPECT_TRUE(Fetch(first).endsWith(".mp4"));

    Restart();
    EXPECT_EQ(test::ReadFile(Cache().GetLocalFile(first + "?signature=new")), "first");
    EXPECT_EQ(test::ReadFile(Fetch(second)), "second");
    EXPECT_EQ(service.Requests("/files/a/clip.mp4").size() + service.Requests("/files/b/clip.mp4").size(), 2);
    const QByteArray lastUse = test::ReadFile(folder + "/medias.txt").trimmed().split('|').last();
    EXPECT_NEAR(lastUse.toDouble(), static_cast<double>(QDateTime::currentMSecsSinceEpoch()), 3'600'000);
}

TEST_F(CloudMedia, AnAddressWhoseCopyIsThereStartsNoDownload)
{
    const QString address = service.Serve("/files/clip.mp4", "bytes");
    const QString copy = Fetch(address);
    const DownloadWorker::Factory workers = DownloadWorker::Current();
    int started = 0;
    DownloadWorker::Current() = [&] {
        ++started;
        return workers();
    };
    // A lookup that found no copy starts one so, and the download it missed may have ended in between.
    EXPECT_TRUE(Cache().DownloadFile(address, copy, DownloadKind::CloudMedium));
    DownloadWorker::Current() = workers;
    EXPECT_EQ(started, 0);
    EXPECT_EQ(test::ReadFile(Fetch(address)), "bytes");
}

TEST_F(CloudMedia, AFailedOrDeletedDownloadLeavesNothingAndIsFetchedAgain)
{
    const QString address = service.Serve("/files/clip.mp4", QByteArray(5000, 'x'));
    for (const test::Fault& fault : {test::Fault{.status = 404}, test::Fault{.cut = true}}) {
        service.Script("/files/clip.mp4", fault);
        EXPECT_EQ(Fetch(address), "");
        EXPECT_THAT(StateOf(folder + "/Video"), testing::IsEmpty());
    }
    for (int round = 0; round < 2; ++round) {
        const QString copy = Fetch(address);
        EXPECT_EQ(test::ReadFile(copy).size(), 5000);
        QFile::remove(copy);
    }
}

// A copy put into the cache after a download of its address failed is the address's file: the failure is no longer
// told as why the file could not be had.
TEST_F(CloudMedia, ACopyAddedAfterAFailedDownloadClearsTheFailure)
{
    const QString address = service.Serve("/files/cover.png", "served");
    service.Script("/files/cover.png", {.status = 500});
    EXPECT_EQ(Fetch(address), "");
    ASSERT_NE(Cache().FailureOf(address), QString());

    ASSERT_TRUE(Cache().AddMediaFile(address, test::WriteFile(test::ScratchPath("cover.png"), "added")));
    EXPECT_EQ(Cache().FailureOf(address), QString());
    EXPECT_EQ(test::ReadFile(Cache().GetLocalFile(address)), "added");
}

TEST_F(CloudMedia, AWorkerWaitsForADownloadButStartsNoneAndExitAbandonsIt)
{
    const QString address = service.Serve("/files/clip.mp4", "bytes");
    const auto onWorker = [&] { return std::async(std::launch::async, [&] { return Fetch(address); }).get(); };
    EXPECT_EQ(onWorker(), "");

    service.Script("/files/clip.mp4", {.hang = true, .cut = true});
    Fetch(address, false);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests("/files/clip.mp4").isEmpty(); }));
    Restart();
    EXPECT_THAT(StateOf(folder + "/Video"), testing::IsEmpty());

    Fetch(address, false);
    EXPECT_EQ(test::ReadFile(onWorker()), "bytes") << "although the main thread is blocked";
}

// A page's worker that waits for a copy from a server that never answers is let go when the page goes.
TEST_F(CloudMedia, AWaitOnAWorkQueueEndsWhenTheQueueAbortsItsRunningWaits)
{
    const QString address = service.Serve("/files/clip.mp4", "bytes");
    service.Script("/files/clip.mp4", {.hang = true});
    Fetch(address, false);
    std::optional<QString> local;
    QElapsedTimer clock;
    {
        WorkQueue queue(1);
        queue.Run([&] { local = Fetch(address); });
        ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests("/files/clip.mp4").isEmpty(); }));
        test::RunEventsFor(std::chrono::milliseconds(100));
        clock.start();
        queue.AbortRunningWaits();
    }
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(local, "");
}

// A wait for cloud media runs nothing of the waiting thread's, so that no slot runs under its caller; the main thread's
// other road goes on at once and hears of the copy when it has come.
TEST_F(CloudMedia, AWaitRunsNoEventsOfItsThreadAndTheMainThreadMayHearOfTheCopyInstead)
{
    const QString address = service.Serve("/files/clip.mp4", "bytes");
    service.Script("/files/clip.mp4", {.delayMs = 700});
    {
        const test::Heartbeat heartbeat;
        EXPECT_EQ(test::ReadFile(Fetch(address)), "bytes");
        EXPECT_EQ(heartbeat.Beats(), 0) << "the wait ran the caller's events";
    }

    const U7Material other(ResourceType::Video, service.Serve("/files/other.mp4", "other"), {},
                           ResourceSubType::Network);
    service.Script("/files/other.mp4", {.delayMs = 1500});
    std::optional<QString> local;
    QElapsedTimer clock;
    clock.start();
    const test::Heartbeat heartbeat;
    QObject context;
    Cache().FetchLocalFile(&other, &context, [&](const QString& path) { local = path; });
    EXPECT_LT(clock.elapsed(), 500);
    ASSERT_TRUE(test::WaitUntil([&] { return local.has_value(); }));
    EXPECT_GT(clock.elapsed(), 1000) << "the copy came before the server answered";
    EXPECT_EQ(test::ReadFile(*local), "other");
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    EXPECT_EQ(service.Requests("/files/other.mp4").size(), 1);

    // A context that goes first hears nothing.
    bool heard = false;
    {
        QObject gone;
        const U7Material third(ResourceType::Video, service.Serve("/files/third.mp4", "t"), {},
                               ResourceSubType::Network);
        Cache().FetchLocalFile(&third, &gone, [&](const QString&) { heard = true; });
    }
    test::RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(heard);
}

// What the caller gave goes once it has been answered, not a minute later with the limit: a caller that holds the
// user's input until the answer gives it back at once.
TEST_F(CloudMedia, AnAnsweredFetchLetsGoOfWhatItsCallerGaveIt)
{
    const U7Material material(ResourceType::Video, service.Serve("/files/late.mp4", "late"), {},
                              ResourceSubType::Network);
    service.Script("/files/late.mp4", {.delayMs = 300});
    const auto given = std::make_shared<int>(0);
    bool heard = false;
    QObject context;
    Cache().FetchLocalFile(&material, &context, [given, &heard](const QString&) { heard = true; });
    ASSERT_TRUE(test::WaitUntil([&] { return heard; }));
    EXPECT_EQ(given.use_count(), 1);
}

TEST_F(CloudMedia, ExitTrimsTheLongestUnusedAndNothingOutside)
{
    CloudMediaManager::ReleaseInstance();
    // Sparse files: any two fit into the cache's share of the volume, three do not.
    const qint64 size = std::max<qint64>(DirectoryUtility::GetDiskInfo(root).totalBytes / 25, 800'000'000);
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(QFile::resize(test::WriteFile(folder + "/Video/" + name, {}), size));
    test::WriteFile(root + "/outside", "the user's");
    test::WriteFile(folder + "/medias.txt", "h//x|/../outside|1\nh//a|/Video/a|30\nh//b|/Video/b|20\n"
                                            "h//c|/Video/c|10\ntwo|fields\n");
    Cache().Initialize(root);
    EXPECT_EQ(Cache().GetLocalFile("https://h/c"), folder + "/Video/c");
    CloudMediaManager::ReleaseInstance();
    EXPECT_FALSE(QFileInfo::exists(folder + "/Video/b"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Video/c"));
    EXPECT_TRUE(QFileInfo::exists(root + "/outside"));
}

TEST_F(CloudMedia, ExitWritesTheIndexOnlyWhereAnEntryWasUsedAddedOrDropped)
{
    CloudMediaManager::ReleaseInstance();
    test::WriteFile(folder + "/Video/a", "a");
    // A line that a written index would not hold shows whether it was written again.
    const QByteArray stored = "h//a|/Video/a|30\ntwo|fields\n";
    test::WriteFile(folder + "/medias.txt", stored);
    Cache().Initialize(root);
    EXPECT_EQ(Cache().GetLocalFile("https://h/missing"), "");
    CloudMediaManager::ReleaseInstance();
    EXPECT_EQ(test::ReadFile(folder + "/medias.txt"), stored);

    Cache().Initialize(root);
    EXPECT_EQ(Cache().GetLocalFile("https://h/a"), folder + "/Video/a");
    CloudMediaManager::ReleaseInstance();
    const QByteArray written = test::ReadFile(folder + "/medias.txt");
    EXPECT_TRUE(written.startsWith("h//a|/Video/a|")) << written.toStdString();
    EXPECT_FALSE(written.contains("two|fields"));
    EXPECT_NE(written, "h//a|/Video/a|30\n");
}

TEST(SharedCloudIndex, TwoProgramsThatKeepCopiesAtOnceEachFindTheirOwnAndTheOthersAfterwards)
{
    const QString folder = test::ScratchPath("shared/.cloudMediaCache");
    constexpr int kEach = 30;
    const auto address = [](char program, int n) {
        return QStringLiteral("https://h/%1/%1%2.mp4").arg(program).arg(n);
    };
    // Each writer stands for a program: its own index, opened before the other has written anything.
    const auto keep = [&](char program) {
        CloudMediaIndex index;
        index.Open(folder);
        for (int n = 0; n < kEach; ++n) {
            const QString path = index.ClaimPath(address(program, n), "Video");
            test::WriteFile(path, QByteArray(1, program));
            index.Add(address(program, n), path);
        }
        // As the program's end does.
        index.Save();
    };
    std::thread first(keep, 'a');
    std::thread second(keep, 'b');
    first.join();
    second.join();

    CloudMediaIndex later;
    later.Open(folder);
    for (const char program : {'a', 'b'}) {
        for (int n = 0; n < kEach; ++n)
            EXPECT_EQ(test::ReadFile(later.Find(address(program, n))), QByteArray(1, program)) << program << n;
    }
}

// Two programs that share the drafts root, each opened before the other claimed anything, give two addresses of one
// file name files of their own: neither writes its copy over the other's.
TEST(SharedCloudIndex, TwoProgramsClaimFilesOfTheirOwnForAddressesOfOneName)
{
    const QString folder = test::ScratchPath("one-name/.cloudMediaCache");
    CloudMediaIndex first;
    first.Open(folder);
    CloudMediaIndex second;
    second.Open(folder);
    const QString a = "https://h/a/clip.mp4";
    const QString b = "https://h/b/clip.mp4";
    const QString firstPath = first.ClaimPath(a, "Video");
    const QString secondPath = second.ClaimPath(b, "Video");
    ASSERT_NE(firstPath, secondPath);
    test::WriteFile(firstPath, "a");
    test::WriteFile(secondPath, "b");
    first.Add(a, firstPath);
    second.Add(b, secondPath);
    first.Save();
    second.Save();

    CloudMediaIndex later;
    later.Open(folder);
    EXPECT_EQ(test::ReadFile(later.Find(a)), "a");
    EXPECT_EQ(test::ReadFile(later.Find(b)), "b");
}

// A copy kept under the name of the address's file, as earlier versions named copies, is still the address's: found,
// and claimed again rather than fetched anew, by this program and by one that opened the cache before it was kept.
TEST(SharedCloudIndex, ACopyKeptUnderItsFilesNameStaysTheAddresssCopy)
{
    const QString folder = test::ScratchPath("old-names/.cloudMediaCache");
    CloudMediaIndex other;
    other.Open(folder);
    test::WriteFile(folder + "/Video/clip.mp4", "old");
    test::WriteFile(folder + "/medias.txt", "h//old/clip.mp4|/Video/clip.mp4|10\n");
    CloudMediaIndex index;
    index.Open(folder);
    EXPECT_EQ(index.ClaimPath("https://h/old/clip.mp4", "Video"), folder + "/Video/clip.mp4");
    EXPECT_EQ(index.Find("https://h/old/clip.mp4?signature=new"), folder + "/Video/clip.mp4");
    EXPECT_EQ(other.ClaimPath("https://h/old/clip.mp4", "Video"), folder + "/Video/clip.mp4");
    EXPECT_EQ(other.Find("https://h/old/clip.mp4"), folder + "/Video/clip.mp4");
    // Another address of that name does not take it.
    EXPECT_NE(index.ClaimPath("https://h/new/clip.mp4", "Video"), folder + "/Video/clip.mp4");
}

TEST(SharedCloudIndex, AnEntryOneProgramDroppedIsNotWrittenBackByAnotherThatNeverUsedIt)
{
    const QString folder = test::ScratchPath("dropped/.cloudMediaCache");
    test::WriteFile(folder + "/Video/gone", {});
    test::WriteFile(folder + "/Video/kept", "kept");
    test::WriteFile(folder + "/medias.txt", "h//gone|/Video/gone|10\nh//kept|/Video/kept|20\n");
    CloudMediaIndex dropping;
    dropping.Open(folder);
    CloudMediaIndex other;
    other.Open(folder);
    // An empty copy is deleted when it is looked up.
    EXPECT_EQ(dropping.Find("https://h/gone"), "");
    dropping.Save();
    test::WriteFile(folder + "/Video/new", "new");
    other.Add("https://h/new", folder + "/Video/new");

    const QByteArray stored = test::ReadFile(folder + "/medias.txt");
    EXPECT_FALSE(stored.contains("h//gone|")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("h//kept|/Video/kept|")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("h//new|/Video/new|")) << stored.toStdString();
}

TEST(SharedCloudIndex, WhatAProgramKeptWhileAnotherHeldTheIndexIsWrittenAtItsEnd)
{
    const QString folder = test::ScratchPath("held/.cloudMediaCache");
    test::WriteFile(folder + "/Video/kept", "kept");
    CloudMediaIndex index;
    index.Open(folder);
    {
        // Another program that took the index to write it and then hung, or was stopped.
        const auto held = platform::FileLock::TryTake(folder + "/medias.txt.lock");
        ASSERT_TRUE(held);
        index.Add("https://h/kept", folder + "/Video/kept");
        index.Save();
    }
    EXPECT_TRUE(test::ReadFile(folder + "/medias.txt").contains("h//kept|/Video/kept|"));
    CloudMediaIndex later;
    later.Open(folder);
    EXPECT_EQ(later.Find("https://h/kept"), folder + "/Video/kept");
}

TEST(EngineStart, ClearsWhatAnOlderVersionLeftHalfDownloadedAndNobodysFinishedFile)
{
    // An older version downloaded to "name.part", with no claim beside it.
    const QString models = U7ModelStore::ModelDir();
    const QString cache = U7ProjectManager::DefaultProjectRoot() + "/.cloudMediaCache";
    test::WriteFile(models + "/enhance.onnx.part", "half");
    test::WriteFile(cache + "/VideoAgent/film.mp4.part", "half");
    // A finished download of an address whose name ends so, and a file of the user's beside the drafts.
    const QString cached = test::WriteFile(cache + "/Other/notes.part", "whole");
    test::WriteFile(cache + "/medias.txt", "h//notes.part|/Other/notes.part|10\n");
    const QString users = test::WriteFile(U7ProjectManager::DefaultProjectRoot() + "/mine.part", "the user's");

    const test::Draft draft;
    EXPECT_FALSE(QFileInfo::exists(models + "/enhance.onnx.part"));
    EXPECT_FALSE(QFileInfo::exists(cache + "/VideoAgent/film.mp4.part"));
    EXPECT_EQ(test::ReadFile(cached), "whole");
    EXPECT_EQ(test::ReadFile(users), "the user's");
}

TEST_F(CloudMedia, AGeneratedVoiceIsLookedUpWithTheUsersToken)
{
    const auto voice = [](const char* status, const char* address) {
        return QJsonObject{{"generateStatus", status}, {"resultVoice", QJsonObject{{"previewUrl", address}}}};
    };
    const QString path = "/aiVoice/getVoiceGenerateInfo";
    service.Answer(
        path,
        {{"data", QJsonObject{{"voiceGenerateList", QJsonArray{voice("Complete", "done"), voice("Error", "bad")}}}}});
    EXPECT_EQ(test::OnWorker([] {
                  return U7NetWorkResourceUtil::GetNetworkResourceFromId(ResourceType::Audio,
                                                                         ResourceSubType::AiVoiceFromText, 5, "token");
              }),
              "done");
    EXPECT_EQ(service.Requests(path).value(0).headers["access-token"], "token");
}

// A clip read on the window's thread outside a draft's open, where nothing was asked ahead, is left without its
// address, and the service is not asked there.
TEST_F(CloudMedia, TheWindowsThreadAsksNothingThatWasNotAskedForAhead)
{
    const QString path = "/material/getMaterialInfo";
    const test::LogCapture log;
    EXPECT_EQ(U7NetWorkResourceUtil::GetNetworkResourceFromId(ResourceType::Video, ResourceSubType::Network, 7, {}),
              QString());
    EXPECT_TRUE(service.Requests(path).isEmpty());
    EXPECT_TRUE(log.Lines().join('\n').contains("resource 7 was not asked for ahead"))
        << qPrintable(log.Lines().join('\n'));
}

// A script runs no window, and waits for the address where the window would not.
TEST_F(CloudMedia, AScriptWaitsForTheAddressOfAMediumNamedByItsId)
{
    const QString path = "/material/getMaterialInfo";
    const QString address = service.Serve("/files/scripted.mp4", "scripted");
    service.Answer(
        path,
        {{"data", QJsonObject{{"materialInfo", QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", address}}}}}}}});
    ArrivedMedia::Current().waitForFiles = true;
    const auto restore = qScopeGuard([] { ArrivedMedia::Current().waitForFiles = false; });
    const U7Material material(ResourceType::Video, {}, {}, ResourceSubType::Network, 9);
    EXPECT_EQ(test::ReadFile(Cache().TryGetLocalFilePath(&material, true)), "scripted");
    EXPECT_EQ(service.Requests(path).size(), 1);
}

// An address that comes after the cache has closed starts no download on a download thread that has ended.
TEST_F(CloudMedia, AnAddressAnsweredAfterTheCacheClosedStartsNoDownload)
{
    const QString lookUp = "/material/getMaterialInfo";
    const QString address = service.Serve("/files/late.mp4", "late");
    service.Answer(
        lookUp,
        {{"data", QJsonObject{{"materialInfo", QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", address}}}}}}}});
    const U7Material material(ResourceType::Video, {}, {}, ResourceSubType::Network, 32);
    bool answered = false;
    QObject context;
    Cache().FetchLocalFile(&material, &context, [&](const QString&) { answered = true; });
    // Waited for without running this thread's events, so that the lookup's answer stays queued to it.
    QElapsedTimer waited;
    waited.start();
    while (service.Requests(lookUp).isEmpty() && waited.elapsed() < 10'000)
        QThread::msleep(5);
    ASSERT_EQ(service.Requests(lookUp).size(), 1);
    Cache().Uninitialize();
    test::RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(service.Requests("/files/late.mp4").isEmpty());
    EXPECT_FALSE(answered);
    // Opened again, the cache fetches that address as any other, with no download of the closed one in its way.
    Cache().Initialize(root);
    const U7Material byAddress(ResourceType::Video, address, {}, ResourceSubType::Network);
    std::optional<QString> local;
    Cache().FetchLocalFile(&byAddress, &context, [&](const QString& path) { local = path; });
    ASSERT_TRUE(test::WaitUntil([&] { return local.has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(test::ReadFile(*local), "late");
}

// The main thread does not wait for the service: a fetch of a material that has only its id asks for its address on a
// worker, and then fetches the copy as it would have for the address.
TEST_F(CloudMedia, AFetchOfAMaterialWithOnlyItsIdReturnsAtOnceAndGoesOnWithItsAddress)
{
    const QString lookUp = "/material/getMaterialInfo";
    const QString address = service.Serve("/files/cloud.mp4", "cloud");
    service.Answer(
        lookUp,
        {{"data", QJsonObject{{"materialInfo", QJsonObject{{"sourceFile", QJsonObject{{"previewUrl", address}}}}}}}});
    service.Script(lookUp, {.delayMs = 700});
    const U7Material material(ResourceType::Video, {}, {}, ResourceSubType::Network, 31);
    std::optional<QString> local;
    QElapsedTimer clock;
    clock.start();
    const test::Heartbeat heartbeat;
    QObject context;
    Cache().FetchLocalFile(&material, &context, [&](const QString& path) { local = path; });
    EXPECT_LT(clock.elapsed(), 300);
    ASSERT_TRUE(test::WaitUntil([&] { return local.has_value(); }));
    EXPECT_EQ(test::ReadFile(*local), "cloud");
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(400));
    EXPECT_EQ(service.Requests(lookUp).size(), 1);

    // A service that gives no address answers nothing, and a context that goes first hears nothing.
    service.Script(lookUp, {.code = 404});
    local.reset();
    Cache().FetchLocalFile(&material, &context, [&](const QString& path) { local = path; });
    ASSERT_TRUE(test::WaitUntil([&] { return local.has_value(); }));
    EXPECT_EQ(*local, "");
    bool heard = false;
    {
        QObject gone;
        service.Script(lookUp, {.delayMs = 200});
        Cache().FetchLocalFile(&material, &gone, [&](const QString&) { heard = true; });
    }
    test::RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(heard);
}

// A draft of many cloud files downloads a few of them at a time, so that a thousand clips hold no thousand sockets and
// part files at once; every one of them still comes, and what waits for its turn is let go at the close.
TEST_F(CloudMedia, ManyFilesAskedAtOnceDownloadAFewAtATimeAndAllCome)
{
    constexpr int kFiles = 40;
    constexpr int kFewAtATime = 8;
    std::vector<std::pair<QString, ResourceType>> media;
    for (int index = 0; index < kFiles; ++index) {
        const QString path = QString("/files/clip%1.mp4").arg(index);
        media.emplace_back(service.Serve(path, QByteArray::number(index)), ResourceType::Video);
        service.Script(path, {.hold = true});
    }
    const auto files = [&] { return QDir(folder + "/Video").entryList(QDir::Files | QDir::Hidden).size(); };

    Cache().FetchAhead(media);
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests().isEmpty(); }));
    test::RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_LE(service.Requests().size(), kFewAtATime);
    EXPECT_LE(files(), 2 * kFewAtATime) << "a part file and its record for each download that runs";

    service.Release();
    ASSERT_TRUE(test::WaitUntil([&] {
        return std::ranges::all_of(media,
                                   [](const auto& medium) { return !Cache().GetLocalFile(medium.first).isEmpty(); });
    }));
    for (int index = 0; index < kFiles; ++index)
        EXPECT_EQ(test::ReadFile(Cache().GetLocalFile(media[index].first)), QByteArray::number(index));
    EXPECT_EQ(service.Requests().size(), kFiles);

    // Closed while most of them wait for their turn: none starts after, and nothing is left half written.
    std::vector<std::pair<QString, ResourceType>> more = ServeVideos("more", kFiles, {.hold = true});
    Cache().FetchAhead(more);
    ASSERT_TRUE(test::WaitUntil([&] { return service.Requests().size() > kFiles; }));
    Restart();
    service.Release();
    test::RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_LE(service.Requests().size(), kFiles + kFewAtATime);
    EXPECT_EQ(files(), kFiles) << "the copies of the first files alone";
}

// Files whose server never answers, or sends a byte now and then, keep their turn only for a while: the files asked for
// after them still come, and so do those when they are answered at last.
TEST_F(CloudMedia, FilesThatNeverComeDoNotKeepTheOthersFromTheirTurn)
{
    std::vector<std::pair<QString, ResourceType>> slow = ServeVideos("slow", 8, {.hold = true});
    std::vector<std::pair<QString, ResourceType>> quick;
    for (int index = 0; index < 4; ++index)
        quick.emplace_back(service.Serve(QString("/files/quick%1.mp4").arg(index), "quick"), ResourceType::Audio);
    const auto come = [](const auto& media) {
        return std::ranges::all_of(media,
                                   [](const auto& medium) { return !Cache().GetLocalFile(medium.first).isEmpty(); });
    };

    Cache().FetchAhead(slow);
    Cache().FetchAhead(quick);
    EXPECT_TRUE(test::WaitUntil([&] { return come(quick); }, std::chrono::seconds(20)));
    EXPECT_FALSE(come(slow));
    service.Release();
    EXPECT_TRUE(test::WaitUntil([&] { return come(slow); }));
}

namespace {

/// How many sockets the process holds.
int OpenSockets()
{
    int sockets = 0;
    for (const QFileInfo& entry : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        sockets += entry.symLinkTarget().contains("socket:") ? 1 : 0;
    return sockets;
}

} // namespace

// Files whose server never answers give their turns up, and then their room, to the files asked for after them: one
// asked for after a hundred of them comes within a script's wait, while no more than a few dozen downloads hold a
// socket and a part file. While others wait for room, each of the hundred is tried a few times, then fails as timed
// out.
TEST_F(CloudMedia, AFileBehindAHundredThatNeverComeArrivesWithinOneWait)
{
    constexpr int kStuck = 100;
    constexpr std::chrono::milliseconds kWait(2000);
    const test::ShortCacheWait wait(kWait);
    std::vector<std::pair<QString, ResourceType>> media =
        ServeVideos("stuck", kStuck, {.hang = true, .times = test::Fault::kAlways});
    const QString good = service.Serve("/files/good.mp4", "good");
    media.emplace_back(good, ResourceType::Video);
    const auto files = [&] { return QDir(folder + "/Video").entryList(QDir::Files | QDir::Hidden).size(); };

    const int before = OpenSockets();
    std::atomic<int> mostSockets = 0;
    std::atomic<qsizetype> mostFiles = 0;
    std::atomic<bool> done = false;
    std::thread watch([&] {
        while (!done) {
            mostSockets = std::max(mostSockets.load(), OpenSockets() - before);
            mostFiles = std::max(mostFiles.load(), files());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const auto stop = qScopeGuard([&] {
        done = true;
        watch.join();
    });

    QElapsedTimer clock;
    clock.start();
    {
        const CloudMediaManager::WaitsTogether together;
        Cache().FetchAhead(media);
        EXPECT_EQ(test::ReadFile(Fetch(good)), "good");
    }
    EXPECT_LT(clock.elapsed(), kWait.count());

    // Once none waits for room, those still open run on to their own limit.
    const auto timedOut = [&] {
        return std::ranges::count_if(media, [](const auto& medium) {
            return Cache().FailureOf(medium.first) == CloudMediaManager::tr("下载超时");
        });
    };
    EXPECT_TRUE(test::WaitUntil([&] { return timedOut() >= kStuck - 32; }, std::chrono::seconds(20))) << timedOut();
    done = true;
    EXPECT_LE(mostSockets, 40) << "32 downloads, and a few closing";
    EXPECT_LE(mostFiles, 2 * 32 + 1) << "a part file and its record for each open download, and the good copy";
    for (int index = 0; index < kStuck; ++index)
        EXPECT_LE(service.Requests(QString("/files/stuck%1.mp4").arg(index)).size(), 3) << index;
    EXPECT_EQ(service.Requests(QString("/files/stuck0.mp4")).size(), 3);
}

// A script's files from a server that always takes longer than a turn to begin, more of them than may be open at once:
// a file taken back to make room waits longer at each start, so that every one lands within the wait, none timed out.
TEST_F(CloudMedia, AScriptsFilesFromAServerSlowerThanATurnToBeginAllCome)
{
    constexpr int kFiles = 100;
    // Turns of 166 ms; the server begins after more than one of them.
    const test::ShortCacheWait wait(std::chrono::milliseconds(2000));
    std::vector<std::pair<QString, ResourceType>> media;
    for (int index = 0; index < kFiles; ++index) {
        const QString path = QString("/files/slow%1.mp4").arg(index);
        media.emplace_back(service.Serve(path, QByteArray::number(index)), ResourceType::Video);
        service.Script(path, {.delayMs = 270, .times = test::Fault::kAlways});
    }

    const CloudMediaManager::WaitsTogether together;
    Cache().FetchAhead(media);
    for (int index = 0; index < kFiles; ++index) {
        EXPECT_EQ(test::ReadFile(Fetch(media[index].first)), QByteArray::number(index)) << index;
        EXPECT_EQ(Cache().FailureOf(media[index].first), QString()) << index;
    }
}

// The window waits for no deadline: a big template's files from a server slow to begin all come, however long it takes
// to begin and however many wait for room, none stopped and none failed as timed out.
TEST_F(CloudMedia, TheWindowsFilesFromAServerSlowToBeginAllCome)
{
    constexpr int kFiles = 40;
    // Turns of 100 ms; the server begins only after several of them.
    const test::ShortCacheWait wait(std::chrono::milliseconds(1200));
    std::vector<std::pair<QString, ResourceType>> media;
    for (int index = 0; index < kFiles; ++index) {
        const QString path = QString("/files/late%1.mp4").arg(index);
        media.emplace_back(service.Serve(path, QByteArray::number(index)), ResourceType::Video);
        service.Script(path, {.delayMs = 800, .times = test::Fault::kAlways});
    }

    Cache().FetchAhead(media);
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            return std::ranges::all_of(media, [](const auto& medium) {
                return !Cache().GetLocalFile(medium.first).isEmpty() || !Cache().FailureOf(medium.first).isEmpty();
            });
        },
        std::chrono::seconds(30)));
    for (int index = 0; index < kFiles; ++index) {
        EXPECT_EQ(Cache().FailureOf(media[index].first), QString()) << index;
        EXPECT_EQ(test::ReadFile(Cache().GetLocalFile(media[index].first)), QByteArray::number(index)) << index;
    }
}

// The window's own downloads from a server that never answers fill the room for open downloads, more of them wait for
// room, and none is given up; a file that a script waits for still comes within its wait, ahead of those that wait
// and in the place of one that is open, which waits for another turn and does not fail.
TEST_F(CloudMedia, AScriptsFileBehindTheWindowsThatNeverComeArrivesWithinItsWait)
{
    constexpr int kStuck = 40;
    constexpr std::chrono::milliseconds kWait(2000);
    const test::ShortCacheWait wait(kWait);
    std::vector<std::pair<QString, ResourceType>> media =
        ServeVideos("hung", kStuck, {.hang = true, .times = test::Fault::kAlways});
    Cache().FetchAhead(media);
    ASSERT_TRUE(test::WaitUntil([&] { return service.Requests().size() >= 32; }));

    const QString good = service.Serve("/files/wanted.mp4", "wanted");
    {
        const CloudMediaManager::WaitsTogether together;
        EXPECT_EQ(test::ReadFile(Fetch(good)), "wanted");
    }
    test::RunEventsFor(std::chrono::milliseconds(300));
    for (const auto& [address, type] : media)
        EXPECT_EQ(Cache().FailureOf(address), QString()) << address.toStdString();
}

// The window asked for the file too, and it waits for room behind the window's that never answer: the script's wait
// for it still takes it ahead of them.
TEST_F(CloudMedia, AScriptsFileTheWindowQueuedBehindThoseThatNeverComeArrivesWithinItsWait)
{
    constexpr int kStuck = 40;
    const test::ShortCacheWait wait(std::chrono::milliseconds(2000));
    std::vector<std::pair<QString, ResourceType>> media =
        ServeVideos("held", kStuck, {.hang = true, .times = test::Fault::kAlways});
    const QString good = service.Serve("/files/queued.mp4", "queued");
    media.emplace_back(good, ResourceType::Video);
    Cache().FetchAhead(media);
    ASSERT_TRUE(test::WaitUntil([&] { return service.Requests().size() >= 32; }));

    const CloudMediaManager::WaitsTogether together;
    EXPECT_EQ(test::ReadFile(Fetch(good)), "queued");
}

// A sticker made off the window's thread, while the cache downloads its file, waits for that download and starts none
// of its own once the wait is over: a server that never answers costs one wait, not a second download with its own
// limit.
TEST_F(CloudMedia, AStickerMadeOffTheWindowsThreadTakesTheCachesDownloadAndStartsNoneOfItsOwn)
{
    const test::ShortCacheWait wait(std::chrono::milliseconds(500));
    const QString address = service.Serve("/files/sticker.png", "never");
    service.Script("/files/sticker.png", {.hang = true, .times = test::Fault::kAlways});
    EXPECT_EQ(Fetch(address, false), address);
    ASSERT_TRUE(test::WaitUntil([&] { return service.Requests("/files/sticker.png").size() == 1; }));

    auto made = std::async(std::launch::async, [&] {
        const U7Material material(ResourceType::Decal, address, {}, ResourceSubType::Network);
        const std::unique_ptr<U7TrackClip> clip = GenerateTrackClip(&material);
        clip->Initialize(U7PreviewSetting::FromSize(320, 180));
        return dynamic_cast<U7DecalClip&>(*clip).IsMaterialLost();
    });
    ASSERT_EQ(made.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(made.get());
    test::RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(service.Requests("/files/sticker.png").size(), 1);
}

// With no length announced and no chunks, a body that the server cut by closing looks whole to the network layer: a
// film whose index was in its lost half does not open, and must not pass for the copy of the medium.
TEST_F(CloudMedia, AFilmCutWhereTheServerClosedIsNotKeptAndAWholeOneIs)
{
    const QString film = test::MakeVideo("film.mp4", {.frames = 20});
    const QString address = service.ServeFile("/files/film.mp4", film);
    service.Script("/files/film.mp4", {.cut = true, .unannounced = true});
    EXPECT_EQ(Fetch(address), QString());
    EXPECT_EQ(QDir(folder + "/Video").entryList(QDir::Files | QDir::Hidden), QStringList());

    service.Script("/files/film.mp4", {.unannounced = true});
    const QString copy = Fetch(address);
    EXPECT_EQ(QFileInfo(copy).absolutePath(), folder + "/Video");
    EXPECT_TRUE(test::ReadFile(copy) == test::ReadFile(film));
}

// A claim for an address that the index does not hold takes in what another program kept since, but reads the index
// again only once it has changed: a list of new pictures over a large cache does not hold the window a read a picture.
TEST(SharedCloudIndex, ClaimsReadALargeIndexAgainOnlyOnceItHasChanged)
{
    const QString folder = test::ScratchPath("large/.cloudMediaCache");
    QByteArray text;
    for (int i = 0; i < 20'000; ++i)
        text += QString("h//pictures/kept/%1.png|/Decal/%1.png|%2\n").arg(i).arg(1000 + i).toUtf8();
    test::WriteFile(folder + "/medias.txt", text);
    CloudMediaIndex index;
    index.Open(folder);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 300; ++i)
        index.ClaimPath(QString("https://h/new/%1.png").arg(i), "Decal");
    EXPECT_LT(clock.elapsed(), 2000) << "each claim read the whole index again";

    // Another program keeps a copy under its file's name, as earlier versions did: the next claim finds it.
    test::WriteFile(folder + "/Decal/late.png", "late");
    test::WriteFile(folder + "/medias.txt", text + "h//old/late.png|/Decal/late.png|10\n");
    EXPECT_EQ(index.ClaimPath("https://h/old/late.png", "Decal"), folder + "/Decal/late.png");
}
