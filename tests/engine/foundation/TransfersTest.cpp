/*
 * Runs downloads, uploads and the saving of files against servers started by the tests, which can
 * fail, stall or send without end on request. The fixture sets up the shared managers, replaces
 * the user's answers with recorded ones and releases the managers afterwards, so each test starts
 * anew. Signals and callbacks write into its lists or into local flags, and the test runs events
 * until the awaited result is there. The checks then look at the outcome, at the content of the
 * target and at what else was left in its folder. Some tests move the work to another thread or
 * process, to show who waits for whom and what survives a kill.
 */
#include "PartialFile.h"
#include "PartialFileRecord.h"
#include "api/Downloads.h"
#include "api/UploadTaskManager.h"
#include "foundation/DownloadWorker.h"
#include "foundation/U7DownloadThread.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "foundation/UserPrompts.h"
#include "services/BackgroundDownloadTask.h"
#include "services/BackgroundUploadTask.h"
#include "services/U7FileDownloadWorker.h"
#include "services/U7FileUtilityDialogs.h"
#include "support/ChildTest.h"
#include "support/CloudService.h"
#include "support/LogCapture.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/StreamServer.h"
#include "support/TaskReport.h"
#include "support/ThreadChecker.h"
#include "support/Wait.h"
#include "transport/HttpAsyncRequestManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using test::ReadFile;
using test::ScratchPath;

const QByteArray kBytes(300'000, 'v');
constexpr auto kMedium = DownloadKind::CloudMedium;
/// Half the file, then silence. Qt reports no progress in a transfer's first 100 ms.
const test::Fault kStall{.delayMs = 200, .hang = true, .cut = true, .times = test::Fault::kAlways};

// Shared ground for the transfer tests. A test scripts the server through service, starts a
// transfer, and reads what was reported from outcomes, warnings and offered.
class Transfers : public testing::Test {
protected:
    Transfers()
    {
        HttpAsyncRequestManager::getInstance()->initialize(3, 6);
        UserPrompts& prompts = UserPrompts::Current();
        // The prompts are shared by the whole process, so answers set by an earlier test are
        // dropped before the fixture adds its own.
        prompts = UserPrompts::Unanswered();
        prompts.warn = [this](QWidget*, const QString& title, const QString&) { warnings << title; };
        prompts.askSavePath = [this](QWidget*, const QString&, const QString& name, const QString& filter) {
            offered = name + ' ' + filter;
            return target;
        };
    }

    ~Transfers() override
    {
        // This body runs before the members are destroyed, so the managers are released while
        // service is still there.
        BackgroundTaskManager::ReleaseInstance();
        DownloadTaskManager::releaseInstance();
        UploadTaskManager::releaseInstance();
        HttpAsyncRequestManager::releaseInstance();
        U7TempFileManager::ReleaseInstance();
    }

    /// Records each outcome as its message up to the colon, behind a "+" for success.
    template <typename Downloader>
    void Watch(Downloader& downloader)
    {
        // Without a context object the lambda runs on the thread that emits the signal. The check
        // inside it therefore shows that the outcome is emitted on the main thread itself, not
        // just delivered there.
        QObject::connect(&downloader, &Downloader::downloadFinished,
                         [this](bool success, const QString&, const QString& message) {
                             EXPECT_EQ(QThread::currentThread(), qApp->thread());
                             outcomes << (success ? "+" : "") + message.section(':', 0, 0);
                         });
    }

    QString NextOutcome()
    {
        // Taking the list empties it for the next transfer. If two outcomes have come by then,
        // both are in the joined text, and the caller's comparison with a single one fails.
        EXPECT_TRUE(test::WaitUntil([this] { return !outcomes.isEmpty(); }));
        return std::exchange(outcomes, {}).join(' ');
    }

    // Hidden files count too, because the name of a partial file can begin with a dot.
    QStringList SavedFiles() const { return QFileInfo(target).dir().entryList(QDir::Files | QDir::Hidden); }

    /// Saves the video as a page does, and returns once the save has ended.
    void SaveVideo(const QString& from)
    {
        bool ended = false;
        U7FileUtility::DownloadVideoFile(nullptr, from, [&] { ended = true; });
        EXPECT_TRUE(test::WaitUntil([&] { return ended; }, std::chrono::minutes(1)));
    }

    test::CloudService service;
    // This initializer calls service, which must therefore stay declared before it.
    const QString url = service.Serve("/media/a.mp4", kBytes);
    const QString target = ScratchPath("saved/片.mp4");
    QStringList outcomes;
    QStringList warnings;
    QString offered;
};

TEST_F(Transfers, TheDownloadThreadReportsEachOutcomeOnce)
{
    U7DownloadThread download;
    Watch(download);
    const auto fetch = [&](const QString& from, const QString& to) {
        download.Download(from, to, kMedium);
        return NextOutcome();
    };
    // A destination that cannot be created has a message of its own, unlike the failures of
    // network and disk below.
    EXPECT_EQ(fetch(url, target + "/no/folder"), "无法创建文件");
    EXPECT_EQ(fetch(test::CloudService::ClosedUrl(), target), "下载错误");
    for (const test::Fault& fault : {test::Fault{.status = 404}, test::Fault{.cut = true}}) {
        // Without .times a fault is used up by one request, so each round scripts its own and the
        // later download gets the whole file.
        service.Script("/media/a.mp4", fault);
        EXPECT_EQ(fetch(url, target), "下载错误");
    }
    {
        // There is room for 299,999 of the 300,000 bytes, so only the very end of the file fails
        // to fit. The block ends the shortage before the next download.
        const test::FullDisk disk(kBytes.size() - 1);
        EXPECT_EQ(fetch(url, target), "下载错误");
    }
    EXPECT_EQ(fetch(url, target), "+下载完成");
    EXPECT_EQ(ReadFile(target), kBytes);

    service.Script("/media/a.mp4", kStall);
    download.Download(url, target, kMedium);
    // The second cancel must add nothing: the outcome is compared with a single message.
    download.Cancel();
    download.Cancel();
    EXPECT_EQ(NextOutcome(), "下载已取消");

    bool underWay = false;
    // After its first half the server sends nothing more. Once progress has been seen, the
    // transfer is sure to be still open when the end of the test destroys the object.
    QObject::connect(&download, &U7DownloadThread::progressChanged, [&underWay] { underWay = true; });
    download.Download(url, target, kMedium);
    EXPECT_TRUE(test::WaitUntil([&] { return underWay; })) << "and it is destroyed in the middle of that one";
}

// Qt can take the server's close for the end of the body when it meets Qt's own progress through the request at
// the wrong moment, which a busy machine makes likely: many cut downloads, and none may pass for a whole file.
TEST_F(Transfers, NoCutDownloadIsReportedFinished)
{
    U7DownloadThread download;
    Watch(download);
    service.Script("/media/a.mp4", {.cut = true, .times = test::Fault::kAlways});
    QStringList seen;
    for (int n = 0; n < 40; ++n) {
        download.Download(url, target, kMedium);
        seen << NextOutcome();
    }
    // The outcomes are compared as one list after all 40 rounds, so a failure shows how many
    // downloads passed for whole and which ones.
    EXPECT_EQ(seen, QStringList(40, "下载错误"));
}

TEST_F(Transfers, ADownloadPastItsBoundFailsAndKeepsNoMore)
{
    U7FileDownloadWorker worker;
    Watch(worker);
    // This server's body has no end, so only the bound for subtitles can stop the download.
    const test::StreamServer endless;
    worker.startDownload(endless.Url("/a.srt"), target, DownloadKind::Subtitle);
    EXPECT_EQ(NextOutcome(), "下载错误");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(test::PartFilesOf(target), QStringList());
    // The same worker must be usable again after a failure.
    worker.startDownload(url, target, kMedium);
    EXPECT_EQ(NextOutcome(), "+下载完成");
}

TEST_F(Transfers, ADownloadReadsTheNetworkNoFurtherAheadThanItHasWritten)
{
    // Far more than one read, and far less than what a reader without a bound takes while the writer is held.
    constexpr qint64 kFarAhead = 64 * 1024 * 1024;
    const test::StreamServer server;
    QThread thread;
    thread.start();
    U7FileDownloadWorker worker;
    worker.moveToThread(&thread);
    // As the context of the connection, this object brings the outcome to the main thread, so
    // outcomes is not touched by two threads.
    const QObject here;
    QObject::connect(&worker, &U7FileDownloadWorker::downloadFinished, &here,
                     [this](bool, const QString&, const QString& message) { outcomes << message; });
    // The call is queued to the worker's thread. Started directly, the download would run on the
    // wrong one.
    QMetaObject::invokeMethod(&worker, [&] { worker.startDownload(server.Url(), target, kMedium); });
    ASSERT_TRUE(test::WaitUntil([&] { return test::PartBytesOf(target) > 0; }));

    // The worker's thread is held, as a slow disk holds it.
    std::atomic<qint64> sentWhileHeld = -1;
    // While this sleeps, the worker's thread can neither handle events nor write. The count is
    // taken before the thread is let go, so it holds what the server could send without the
    // writer; until then -1 means "not measured yet".
    QMetaObject::invokeMethod(&worker, [&] {
        QThread::msleep(500);
        sentWhileHeld = server.Sent();
    });
    ASSERT_TRUE(test::WaitUntil([&] { return sentWhileHeld >= 0; }));
    // The difference is what was sent but not yet written, that is, what waits in buffers on the
    // way.
    EXPECT_LT(sentWhileHeld - test::PartBytesOf(target), kFarAhead);

    QMetaObject::invokeMethod(&worker, &U7FileDownloadWorker::cancelDownload);
    EXPECT_EQ(NextOutcome(), "下载已取消");
    // An object can be moved away only from the thread it lives in, so the worker moves itself.
    // The blocking call waits until that is done; afterwards the thread can stop and the worker
    // can be destroyed here.
    QMetaObject::invokeMethod(
        &worker, [&] { worker.moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

TEST_F(Transfers, AStalledDownloadTimesOut)
{
    U7FileDownloadWorker worker(std::chrono::milliseconds(500));
    Watch(worker);
    // Data does arrive at first, so it is the silence after the first half that has to end the
    // download.
    service.Script("/media/a.mp4", kStall);
    worker.startDownload(url, target, kMedium);
    EXPECT_EQ(NextOutcome(), "下载超时");
}

// The engine's blocking downloads wait for a download thread of their own and run no events of the caller's thread
// meanwhile: on a worker, a silent server holds up nothing but that worker, until the download's own limit.
TEST_F(Transfers, ABlockingDownloadRunsNoEventsOfItsCallerAndEndsAtTheDownloadsLimit)
{
    // The factory is shared by the whole process and is put back at the end, or later tests would
    // get workers with the 500 ms limit. The checks here do not leave the test early, so that line
    // is reached.
    const DownloadWorker::Factory workers = DownloadWorker::Current();
    DownloadWorker::Current() = [] { return std::make_unique<U7FileDownloadWorker>(std::chrono::milliseconds(500)); };
    service.Script("/media/a.mp4", {.hang = true, .times = test::Fault::kAlways});
    QImage image;
    QString folder;
    struct Call {
        const char* name;
        std::function<bool()> fails;
    };
    // Each entry is true when its download failed. A local copy tells this by returning the
    // address instead of a path.
    const Call calls[] = {
        {"a file", [&] { return !U7FileUtility::DownloadFile(url, target, kMedium); }},
        {"a local copy", [&] { return U7FileUtility::ToLocalFile(url, folder, kMedium) == url; }},
        {"a picture", [&] { return !U7FileUtility::DownloadImage(url, image); }},
    };
    for (const auto& [name, fails] : calls) {
        SCOPED_TRACE(name);
        {
            // On the caller's own thread the heartbeat must stand still: a single beat would mean
            // that the call ran events while it waited.
            const test::Heartbeat heartbeat;
            EXPECT_TRUE(fails());
            EXPECT_EQ(heartbeat.Beats(), 0) << "the call ran its caller's events";
        }
        const test::Heartbeat heartbeat;
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(test::OnWorker(fails));
        // The lower limit shows that the call really waited for the silent server; 400 instead of
        // 500 leaves room for inexact timers.
        EXPECT_GE(clock.elapsed(), 400);
        // Now the call waits on a worker, and the main thread must go on beating without a gap as
        // long as the download's limit.
        EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    DownloadWorker::Current() = workers;
}

TEST_F(Transfers, ALocalCopyBelongsToOneAddressAndIsNeverAFailedDownload)
{
    QString folder;
    service.Script("/media/a.mp4", {.status = 404});
    EXPECT_EQ(U7FileUtility::ToLocalFile(url, folder, kMedium), url);
    EXPECT_TRUE(folder.endsWith("/tolocalfile"));

    EXPECT_EQ(U7FileUtility::ToLocalFile(url, folder, kMedium), folder + "/a.mp4");
    // Another address with the same file name gets a copy of its own, a(1).mp4, instead of the
    // first one's content.
    EXPECT_EQ(ReadFile(U7FileUtility::ToLocalFile(service.Serve("/other/a.mp4", "other"), folder, kMedium)), "other");
    EXPECT_EQ(ReadFile(U7FileUtility::ToLocalFile(url, folder, kMedium)), kBytes);
    // The failed request and the one that succeeded make two. The last call for this address was
    // answered from the copy.
    EXPECT_EQ(service.Requests("/media/a.mp4").size(), 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"a(1).mp4", "a.mp4"}));
}

TEST_F(Transfers, ImagesLoadFromAddressesAndPaths)
{
    QImage image;
    ASSERT_TRUE(U7FileUtility::DownloadImage(service.ServeFile("/p", test::MakePicture("a.png", {160, 90}, 5)), image));
    EXPECT_FALSE(U7FileUtility::DownloadImage(test::CloudService::ClosedUrl(), image));
    // The failed download before this must leave the picture already loaded as it was.
    EXPECT_EQ(test::NumberOf(image), 5);
    EXPECT_FALSE(U7FileUtility::DownloadImage(url, image));
    // A path is not an address: the percent sign and the blank in this name have to be taken
    // literally.
    EXPECT_TRUE(U7FileUtility::DownloadImage(test::MakePicture("100% 图.png"), image));
    // A picture without an end must fail as well, instead of being read for ever.
    const test::StreamServer endless;
    EXPECT_FALSE(U7FileUtility::DownloadImage(endless.Url(), image));
}

TEST_F(Transfers, APictureThatFailsIsLoggedWithoutItsSignedFields)
{
    service.Script("/media/a.mp4", {.status = 404});
    QImage image;
    const test::LogCapture log;
    EXPECT_FALSE(U7FileUtility::DownloadImage(url + "?Signature=s3cr3t", image));
    // With an empty log the loop below would check nothing and pass.
    ASSERT_FALSE(log.Lines().isEmpty());
    for (const QString& line : log.Lines())
        EXPECT_FALSE(line.contains("s3cr3t")) << line.toStdString();
}

TEST_F(Transfers, SavingAnImageReplacesTheChosenFile)
{
    test::WriteFile(target, "old");
    // The local file is there, so its content is saved and its name offered, although the address
    // names another file. Everything after the first dot counts as the suffix.
    U7FileUtility::DownloadFile(nullptr, test::WriteFile(ScratchPath("a.v2.png"), "local"), url);
    EXPECT_EQ(offered, "a.v2.png 图片 (*.v2.png)");
    // Source and destination are the same file here, and its content must survive the copy.
    U7FileUtility::DownloadFile(nullptr, target, url);
    EXPECT_EQ(ReadFile(target), "local");

    service.Script("/media/a.mp4", {.cut = true});
    bool failed = false;
    QObject listener;
    QObject::connect(DownloadTaskManager::getInstance(), &DownloadTaskManager::taskFailed, &listener,
                     [&] { failed = true; });
    // Without a local file the address is downloaded. The cut transfer must leave the earlier
    // content in place.
    U7FileUtility::DownloadFile(nullptr, {}, url);
    ASSERT_TRUE(test::WaitUntil([&] { return failed; }));
    EXPECT_EQ(ReadFile(target), "local");

    // The fault is used up, so the same call now succeeds and replaces the file.
    U7FileUtility::DownloadFile(nullptr, {}, url);
    EXPECT_TRUE(test::WaitUntil([&] { return ReadFile(target) == kBytes; }));
}

TEST_F(Transfers, SavingAVideoWarnsOfAFailureAndThenKeepsTheOldFile)
{
    test::WriteFile(target, "old");
    service.Script("/media/a.mp4", {.cut = true});
    SaveVideo(url);
    EXPECT_EQ(ReadFile(target), "old");

    SaveVideo(url);
    EXPECT_EQ(offered, "a.mp4 视频 (*.mp4)");
    EXPECT_EQ(ReadFile(target), kBytes);
    // One warning in total: the failed save gave it, and the successful one added none.
    EXPECT_EQ(warnings, QStringList{"下载失败"});
    EXPECT_EQ(SavedFiles().size(), 1);
}

/// The user's side of a download: the progress it was shown, and a cancel as soon as some has come.
class CancellingPrompt : public DownloadPrompt {
public:
    CancellingPrompt(std::function<void()> cancel, QList<std::int64_t>& shown)
        : m_cancel(std::move(cancel)), m_shown(shown)
    {
    }
    void ShowProgress(std::int64_t received, std::int64_t total, int) override
    {
        m_shown << total;
        // The cancel waits for the event loop, so that it does not run inside the very call that
        // reports the progress.
        if (received > 0)
            QTimer::singleShot(0, m_cancel);
    }

private:
    std::function<void()> m_cancel;
    QList<std::int64_t>& m_shown;
};

TEST_F(Transfers, SavingAVideoShowsProgressAndCancelsSilently)
{
    // The stalled server cannot finish the file, so the save can end only by the cancel.
    service.Script("/media/a.mp4", kStall);
    QList<std::int64_t> shown;
    int prompts = 0;
    UserPrompts::Current().showDownload = [&](QWidget*, std::function<void()> cancel) {
        ++prompts;
        return std::make_unique<CancellingPrompt>(std::move(cancel), shown);
    };
    SaveVideo(url);
    EXPECT_EQ(prompts, 1);
    ASSERT_FALSE(shown.isEmpty());
    // The full size is known although only half of the file came.
    EXPECT_EQ(shown.last(), kBytes.size());
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(SavedFiles().isEmpty());
}

/// The user's side of a download that keeps the display up until it is asked to cancel.
class PatientPrompt : public DownloadPrompt {
public:
    // The way to cancel is handed out to the test, which calls it when it wants to.
    explicit PatientPrompt(std::function<void()>& cancel, std::function<void()> given) { cancel = std::move(given); }
    void ShowProgress(std::int64_t, std::int64_t, int) override {}
};

TEST_F(Transfers, WhileAVideoSaveWaitsForASilentServerTheWindowGoesOnAnswering)
{
    service.Script("/media/a.mp4", {.hang = true, .times = test::Fault::kAlways});
    std::function<void()> cancel;
    UserPrompts::Current().showDownload = [&](QWidget*, std::function<void()> given) {
        return std::make_unique<PatientPrompt>(cancel, std::move(given));
    };
    bool ended = false;
    const test::Heartbeat heartbeat;
    U7FileUtility::DownloadVideoFile(nullptr, url, [&] { ended = true; });
    // The call must return before the save has ended, even though the server is silent.
    EXPECT_FALSE(ended);
    test::RunEventsFor(std::chrono::milliseconds(600));
    EXPECT_FALSE(ended);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    EXPECT_GT(heartbeat.Beats(), 10);
    // A nested beat would mean that the save waits in an event loop of its own inside the
    // caller's.
    EXPECT_EQ(heartbeat.NestedBeats(), 0);

    ASSERT_TRUE(cancel);
    cancel();
    ASSERT_TRUE(test::WaitUntil([&] { return ended; }));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_TRUE(SavedFiles().isEmpty());
}

// Without a display that goes with the window, the save must notice by itself whether the window it was asked from is
// still there when it tells its end.
TEST_F(Transfers, AVideoSaveWarnsOverItsWindowOnlyWhileTheWindowIsThere)
{
    UserPrompts& prompts = UserPrompts::Current();
    // A QPointer becomes null when its window is destroyed, and so tells the save whether the
    // window is still there.
    prompts.watch = [](QWidget* window) { return QPointer<QObject>(window); };
    QWidget* warnedOver = nullptr;
    prompts.warn = [&](QWidget* parent, const QString& title, const QString&) {
        warnings << title;
        warnedOver = parent;
    };
    for (const bool windowGoes : {false, true}) {
        // The delay leaves time to destroy the window before the failure arrives.
        service.Script("/media/a.mp4", {.status = 500, .delayMs = 300});
        auto window = std::make_unique<QWidget>();
        // After the window is gone this pointer is no longer used; in the other round it is only
        // compared.
        const QWidget* const asked = window.get();
        bool ended = false;
        U7FileUtility::DownloadVideoFile(window.get(), url, [&] { ended = true; });
        if (windowGoes)
            window.reset();
        ASSERT_TRUE(test::WaitUntil([&] { return ended; }));
        // The list is emptied for the second round. The warning must come in both, with or without
        // a window.
        EXPECT_EQ(std::exchange(warnings, {}), QStringList{"下载失败"});
        EXPECT_EQ(warnedOver, windowGoes ? nullptr : asked);
        EXPECT_TRUE(SavedFiles().isEmpty());
    }
}

// The child's half of the test below: saves the video at the address into the file, both in its environment, with the
// user data of the test that started it, and runs until it is killed.
constexpr char kChildSave[] = "VELDRA_CHILD_VIDEO_SAVE";
constexpr char kChildSaveHome[] = "VELDRA_CHILD_VIDEO_SAVE_HOME";

TEST_F(Transfers, WhatAKilledVideoSaveLeftInTheChosenFolderGoesAtTheNextStart)
{
    if (const std::optional<QString> save = test::ChildTest::PlaysChild(kChildSave)) {
        // The child takes over the home folder of the test that started it, so both find the same
        // records.
        qputenv("HOME", qgetenv(kChildSaveHome));
        // The address is the part before the first bar; all that follows is the path.
        const QString into = save->section('|', 1);
        UserPrompts::Current().askSavePath = [into](QWidget*, const QString&, const QString&, const QString&) {
            return into;
        };
        U7FileUtility::DownloadVideoFile(nullptr, save->section('|', 0, 0), {});
        test::ChildTest::Say("saving");
        // The download needs events to go on, and the child must not end by itself, since an
        // orderly end could tidy up.
        for (;;)
            test::RunEventsFor(std::chrono::milliseconds(100));
    }
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    // The child inherits the environment and reads the folder from there.
    qputenv(kChildSaveHome, qgetenv("HOME"));
    // Half of it comes, and then nothing until the end of the test.
    const test::StreamServer server(-1, 200'000, "video/mp4");
    const QString folder = QFileInfo(target).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    // This file is named like a partial one but belongs to the user. The cleaning must leave it
    // alone, so the name by itself is not enough to delete a file.
    const QString mine = test::WriteFile(folder + "/.partial-0123456789abcdef0123456789abcdef.mp4", "the user's");
    const auto killedHalfWay = [&] {
        test::ChildTest child(kChildSave, server.Url("/a.mp4") + '|' + target);
        ASSERT_TRUE(child.LineAfter("saving"));
        // Killed once the half has been written.
        const auto written = [&] {
            // The partial file is recognised by its size of 200,000 bytes, which is all the server
            // sends.
            const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
            return std::ranges::any_of(files, [](const QFileInfo& file) { return file.size() == 200'000; });
        };
        ASSERT_TRUE(test::WaitUntil(written)) << SavedFiles().join(' ').toStdString();
        child.Kill();
        // More than one file shows that the killed child left something beside the user's;
        // otherwise the cleaning below would prove nothing.
        ASSERT_GT(SavedFiles().size(), 1) << "its litter";
    };
    const std::string left = QFileInfo(mine).fileName().toStdString();

    killedHalfWay();
    // What the next start of the program does.
    PartialFileRecord::RemoveAbandoned();
    EXPECT_EQ(SavedFiles().join(' ').toStdString(), left);

    // Or the next writer into that folder.
    killedHalfWay();
    {
        // Creating the writer and letting it go without writing is enough to clean the folder, and
        // it leaves no file of its own.
        const PartialFile next(target);
    }
    EXPECT_EQ(SavedFiles().join(' ').toStdString(), left);
}

TEST(UserPrompts, WithoutAnApplicationNothingIsChosenAndADownloadShowsNothing)
{
    const UserPrompts defaults = UserPrompts::Unanswered();
    // An empty path stands for "nothing chosen", and a null prompt for "no display".
    EXPECT_TRUE(defaults.askSavePath(nullptr, "保存视频", "a.mp4", "视频 (*.mp4)").isEmpty());
    EXPECT_EQ(defaults.showDownload(nullptr, [] {}), nullptr);
}

TEST_F(Transfers, ADownloadTaskReportsOnlyItsOwnDownload)
{
    const auto taskFor = [](const QString& from, const QString& to) {
        auto* task = new BackgroundDownloadTask("key");
        task->setDownloadFile(from, to, kMedium);
        return task;
    };
    service.Script("/media/a.mp4", {.delayMs = 300});
    // The quick task ends while the other still waits for its delayed answer. Its outcome must not
    // be taken for the end of the second task.
    BackgroundTaskManager::GetInstance()->RegisterTask(taskFor(service.Serve("/quick", "q"), ScratchPath("quick")));
    const test::TaskReport report = test::RunTask(taskFor(url, target));
    EXPECT_EQ(report.code, 0);
    // On success the message holds the path of the saved file.
    EXPECT_EQ(ReadFile(report.message), kBytes);
    EXPECT_EQ(report.data, "key");

    EXPECT_EQ(test::RunTask(taskFor(test::CloudService::ClosedUrl(), target)).code, -1);
    EXPECT_EQ(test::RunTask(taskFor({}, target)).code, -1);
}

TEST_F(Transfers, AnUploadTaskGivesEachFileItsResourceId)
{
    const auto upload = [](const QStringList& files) {
        auto* task = new BackgroundUploadTask("key");
        task->setUploadFiles(files);
        return test::RunTask(task);
    };
    const QString first = test::WriteFile(ScratchPath("1.png"), "first");
    // The empty name in the middle must keep its place and get the id 0, so that ids and files can
    // be matched by position.
    const test::TaskReport report = upload({first, {}, test::WriteFile(ScratchPath("3.png"), "third")});
    ASSERT_EQ(report.code, 0);
    const QVariantList ids = report.data.toList();
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(service.Uploaded(ids[0].toInt()), "first");
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(service.Uploaded(ids[2].toInt()), "third");

    // One missing file fails the whole batch, even though the other could be uploaded.
    EXPECT_EQ(upload({ScratchPath("missing.png"), first}).message, "文件上传失败");
    EXPECT_EQ(upload({}).code, -1);
}

TEST(ByteSizes, ChangeUnitAtEachPowerOf1024)
{
    // The unit is chosen before rounding: 1,048,575 bytes are still below 1 MB and become 1024.0
    // KB. A negative size is shown as 0 B.
    const std::pair<std::int64_t, const char*> cases[] = {{-5, "0 B"},          {1023, "1023 B"},
                                                          {1024, "1.0 KB"},     {(1 << 20) - 1, "1024.0 KB"},
                                                          {1 << 20, "1.00 MB"}, {1 << 30, "1.00 GB"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(U7FileUtility::FormatByteSize(bytes), text);
}

} // namespace
