/*
 * Runs the upload and download queues, and in a few tests a single FileUploader, FileDownload or
 * HttpSync, against a scripted CloudService owned by the fixture. A test scripts how a path
 * answers, adds tasks, runs events until the expected number of ends has come, and then compares
 * the recorded signals with what the service received or the disk holds. The queues and the
 * request manager are singletons, so the fixture releases them when a test ends. The signal spies
 * accumulate, so a test that provokes several failures in turn has to empty them between rounds.
 */
#include "api/Downloads.h"
#include "api/FileUploader.h"
#include "api/UploadTaskManager.h"
#include "support/CloudService.h"
#include "support/LogCapture.h"
#include "support/Sandbox.h"
#include "support/Wait.h"
#include "transport/FileDownload.h"
#include "transport/HttpAsyncRequestManager.h"
#include "transport/HttpSync.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using test::Fault;
using test::ReadFile;
using test::ScratchPath;
using test::WaitUntil;

constexpr auto kClip = DownloadKind::CloudMedium;
constexpr char kParamPath[] = "/file/requestUploadDemoPost";
constexpr char kStoragePath[] = "/storage";

// Gives the same bytes for the same size, so a test can compare contents without a stored sample.
// Only the low eight bits of i * i / 7 are kept: the first values are 0, 0, 0, 1, 2, 3, 5, 7.
QByteArray Noise(qsizetype size)
{
    QByteArray bytes(size, 0);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * i / 7);
    return bytes;
}

/// A queue with everything it reports about the ends of its tasks.
template <typename Queue>
class TransferTest : public testing::Test {
protected:
    // The body runs before the members are destroyed, so the service and the spies still exist
    // while the queue shuts down. The queue goes before the request manager that uploads depend
    // on.
    ~TransferTest() override
    {
        Queue::releaseInstance();
        HttpAsyncRequestManager::releaseInstance();
    }

    /// Waits for that many ends, and a little longer for any that should not come.
    void ExpectEnds(qsizetype count)
    {
        // Adds up all three kinds of end, so a task that reported both a failure and a cancel
        // would count twice and break the exact comparison below.
        const auto ends = [this] { return finished.size() + failed.size() + cancelled.size(); };
        EXPECT_TRUE(WaitUntil([&] { return ends() >= count; }));
        test::RunEventsFor(100ms);
        // A failed ASSERT leaves only this helper and the calling test goes on, which is why
        // callers check a spy's size before they index into it.
        ASSERT_EQ(ends(), count);
    }

    // The count must match exactly: if more requests than that are already in, this waits out its
    // limit and returns false.
    bool Arrived(qsizetype count, const QString& path = test::CloudService::kAnyPath)
    {
        return WaitUntil([&] { return service.Requests(path).size() == count; });
    }

    test::CloudService service;
    // Must be declared before the spies, whose initialisers connect to it. The reference owns
    // nothing and is dead once releaseInstance() has run.
    Queue& queue = *Queue::getInstance();
    QSignalSpy finished{&queue, &Queue::taskFinished};
    QSignalSpy failed{&queue, &Queue::taskFailed};
    QSignalSpy cancelled{&queue, &Queue::taskCancelled};
};

class Uploads : public TransferTest<UploadTaskManager> {
protected:
    // Without this call an upload fails, as the test with a request queue that does not run shows.
    Uploads() { HttpAsyncRequestManager::getInstance()->initialize(3, 6); }

    const QByteArray bytes = Noise(3'000'000);
    // Written from `bytes`, which therefore has to be declared first. The name is not ASCII, so
    // its way through JSON is tested too.
    const QString file = test::WriteFile(ScratchPath("影片.mp4"), bytes);
};

class Downloads : public TransferTest<DownloadTaskManager> {
protected:
    const QByteArray bytes = Noise(3'000'000);
    // The base class is complete by now, so its service can already hand out an address.
    const QString url = service.Serve("/clip", bytes);
    const QString target = ScratchPath("影片.mp4");
};

TEST_F(Uploads, AnnounceTheFileThenPostItWithItsCredentials)
{
    const test::LogCapture log;
    const QString id = queue.addTask(file, "mine");
    ExpectEnds(1);

    EXPECT_TRUE(id.startsWith("upload_task_"));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0], id);
    EXPECT_EQ(finished[0][2], "mine");
    // The signal's second value is the number under which the service keeps the body. Comparing
    // inside EXPECT_TRUE keeps a mismatch from printing two arrays of 3,000,000 bytes.
    EXPECT_TRUE(service.Uploaded(finished[0][1].toInt()) == bytes);
    EXPECT_EQ(queue.getTaskStatus(id), "completed");
    EXPECT_EQ(queue.getTaskProgress(id), 100);

    const auto announced = service.Requests(kParamPath).at(0);
    EXPECT_EQ(announced.headers["content-type"], "application/json");
    EXPECT_EQ(announced.Json()["fileName"], "影片.mp4");
    EXPECT_EQ(announced.Json()["fileMimeType"], "video/mp4");
    const auto posted = service.Requests(kStoragePath).at(0);
    QStringList names;
    for (const auto& part : posted.parts) {
        names.append(part.name);
        // The file and its key may appear in the log; the values of the other three parts may not.
        if (part.name != "file" && part.name != "key")
            EXPECT_FALSE(log.Lines().join('\n').contains(part.Bytes())) << "a credential has been logged";
    }
    // The joined names pin the order as well as the set: the file follows the form fields.
    EXPECT_EQ(names.join(' '), "OSSAccessKeyId key policy signature file");
}

TEST_F(Uploads, DirectPostKeepsAHostileNameInsideItsHeader)
{
    // Unescaped, the quote would end the file name and the line break would end the header line.
    // They must arrive as %22 and %0D%0A.
    const QString hostile = test::WriteFile(ScratchPath("a\"b\r\nc.txt"), "text");
    service.Script("/direct", {.body = ""});
    // The oddly cased content type must not displace the multipart one, which carries the
    // boundary. The line break inside x-note must not start a header of its own.
    queue.addTask(service.Url("/direct"), hostile, {{"content-TYPE", "text/plain"}, {"x-note", "1\r\nx-evil: 1"}},
                  {{"field", "值"}}, {});
    ExpectEnds(1);

    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][1], -1);
    const auto request = service.Requests().at(0);
    EXPECT_TRUE(request.headers["content-type"].startsWith("multipart/form-data; boundary="));
    EXPECT_EQ(request.headers["u7-software-channel"], "200");
    EXPECT_FALSE(request.headers.contains("x-evil"));
    ASSERT_EQ(request.parts.size(), 2);
    EXPECT_EQ(request.parts[0].Bytes(), "值");
    EXPECT_EQ(request.parts[1].fileName, "a%22b%0D%0Ac.txt");
    EXPECT_EQ(request.parts[1].Bytes(), "text");
}

TEST_F(Uploads, AFileHoldingLinesOfABoundaryArrivesWholeOnEveryRoad)
{
    // Lines of the boundary that every upload once had, as they would stand between two parts and at the end.
    const QByteArray tricky = "begin\r\n------QtBoundaryExample\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n"
                              "middle\r\n------QtBoundaryExample--\r\nend";
    const QString path = test::WriteFile(ScratchPath("tricky.bin"), tricky);
    // Three of the four uploads below post to this path, so the answer has to last beyond the
    // first.
    service.Script("/form", {.body = "{}", .times = Fault::kAlways});
    const QString form = service.Url("/form");
    HttpAsyncRequestManager::getInstance()->addPostFileRequest(form, QMap<QString, QString>{{"file", path}}, {});
    HttpSync helper;
    ASSERT_TRUE(test::OnWorker([&] {
        // The content type given here names no boundary, yet the request that arrives must have
        // one.
        return helper.UploadFile(form, {{"Content-Type", "multipart/form-data"}}, path, {{"httptype", 41}}, {});
    }));
    queue.addTask(form, path, {}, {}, {});
    queue.addTask(path);
    // Only the two queue tasks are seen by the spies. The posts through the request manager and
    // HttpSync are covered by the wait for three requests at /form.
    ExpectEnds(2);
    ASSERT_TRUE(Arrived(3, "/form"));

    ASSERT_EQ(finished.size(), 2);
    // The larger value drops the direct post's -1, whichever task ended first.
    const int stored = std::max(finished[0][1].toInt(), finished[1][1].toInt()); // A direct post has no id.
    EXPECT_TRUE(service.Uploaded(stored) == tricky) << "the storage form";
    // The content type includes the boundary, so four requests leave four entries only if no
    // boundary repeats.
    QSet<QString> contentTypes;
    for (const auto& request : service.Requests("/form") + service.Requests(kStoragePath)) {
        const auto file = std::find_if(request.parts.begin(), request.parts.end(),
                                       [](const test::FormPart& part) { return part.name == "file"; });
        ASSERT_NE(file, request.parts.end());
        EXPECT_TRUE(file->Bytes() == tricky);
        contentTypes.insert(request.headers["content-type"]);
    }
    EXPECT_EQ(contentTypes.size(), 4) << "each request has a boundary of its own";
}

TEST_F(Uploads, EachFailureIsReportedOnceAndFreesTheWorker)
{
    // The cases fail at different points: a refusal with a code, an HTTP error, a body that is no
    // JSON, no answer at all, and a refusal by the storage. Only the first passes the server's own
    // message on.
    const struct {
        const char* path;
        Fault fault;
        int code;
        QString text;
    } cases[] = {
        {kParamPath, {.code = 40301, .msg = "请先登录"}, 40301, "请先登录"},
        {kParamPath, {.status = 500}, QNetworkReply::InternalServerError, "服务出错，请稍后重试"},
        {kParamPath, {.body = "<html>"}, -10002, "服务出错，请稍后重试"},
        {kParamPath, {.hang = true}, 4, "上传超时"},
        {kStoragePath, {.status = 403}, QNetworkReply::ContentAccessDenied, "服务出错，请稍后重试"},
    };
    for (const auto& [path, fault, code, text] : cases) {
        SCOPED_TRACE(code);
        // An earlier fault must be used up by now: the storage case is reached only if the
        // parameter request, which hung in the case before, succeeds again.
        service.Script(path, fault);
        const QString id = queue.addTask(file);
        ExpectEnds(1);
        ASSERT_EQ(failed.size(), 1);
        // Taking the report out brings the count of ends back to zero, so the next round can
        // expect one again.
        const auto report = failed.takeFirst();
        EXPECT_TRUE(report[1].toString().contains(text)) << qPrintable(report[1].toString());
        EXPECT_EQ(report[2], code);
        EXPECT_EQ(queue.getTaskStatus(id), "failed");
    }

    // An empty path gets neither an id nor a report, so the two ends awaited below belong to the
    // missing file and the good one.
    EXPECT_EQ(queue.addTask(""), "");
    const QString missing = queue.addTask("/no/such/file");
    queue.addTask(file);
    ExpectEnds(2);
    // value() yields an empty list if nothing failed, where an index would be out of range. The
    // last field is the user data, which was not given.
    EXPECT_EQ(failed.value(0), (QVariantList{missing, "文件不存在: /no/such/file", -1, {}}));
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(Uploads, FailInsteadOfWaitingForARequestQueueThatDoesNotRun)
{
    HttpAsyncRequestManager::releaseInstance();
    // Creates a new manager and leaves it uninitialised, so nothing would ever answer the task.
    HttpAsyncRequestManager::getInstance();
    queue.addTask(file);
    ExpectEnds(1);
    EXPECT_EQ(failed.size(), 1);
}

TEST_F(Uploads, RunOneAtATimeAndEachCancelIsReportedOnce)
{
    // Holds the first task at its post. The fault is spent on that one, so the last task can
    // finish.
    service.Script(kStoragePath, {.hang = true});
    const QString running = queue.addTask(file);
    const QString waiting = queue.addTask(file, "second");
    const QString last = queue.addTask(file);
    // Makes sure the cancel meets a post under way and not the announcement before it.
    ASSERT_TRUE(Arrived(1, kStoragePath));
    EXPECT_EQ(service.Requests(kParamPath).size(), 1);
    EXPECT_EQ(queue.getTaskStatus(running), "uploading");
    EXPECT_EQ(queue.getTaskStatus(waiting), "waiting");

    EXPECT_TRUE(queue.cancelTask(waiting));
    EXPECT_EQ(queue.getTaskStatus(waiting), "");
    EXPECT_TRUE(queue.cancelTask(running));
    // The result is left unchecked because the first cancel may or may not have completed; what
    // counts is that no second report follows.
    queue.cancelTask(running);
    ExpectEnds(3);

    // The waiting task comes first because its cancel was asked for first.
    EXPECT_EQ(cancelled, (QList<QVariantList>{{waiting, "second"}, {running, {}}}));
    EXPECT_EQ(finished.value(0).value(0), last);
    EXPECT_FALSE(queue.cancelTask(running));
    EXPECT_FALSE(queue.cancelTask(last));
}

TEST_F(Uploads, ASilentStorageTimesThePostOut)
{
    service.Script(kStoragePath, {.hang = true});
    FileUploader uploader;
    QSignalSpy timedOut(&uploader, &FileUploader::uploadTimeout);
    QSignalSpy uploadFailed(&uploader, &FileUploader::uploadFailed);
    ASSERT_TRUE(uploader.startUpload(service.Url(kStoragePath), file, {}, {}, 300));
    // wait() gives up after five seconds by default, so the limit passed to startUpload has to
    // expire well before that.
    ASSERT_TRUE(uploadFailed.wait());
    test::RunEventsFor(100ms);

    EXPECT_EQ(timedOut.size(), 1);
    EXPECT_EQ(uploadFailed, (QList<QVariantList>{{"上传超时", 4}}));
    EXPECT_EQ(uploader.status(), FileUploader::Failed);
}

TEST_F(Downloads, ReplaceTheFileAndReportTheirProgress)
{
    // The old file is longer than the new one, so a tail left over from it would show in the
    // comparison.
    test::WriteFile(target, Noise(4'000'000));
    QSignalSpy progress(&queue, &DownloadTaskManager::taskProgress);
    const QString id = queue.addTask(url, target, kClip, 7);
    ExpectEnds(1);

    EXPECT_EQ(finished, (QList<QVariantList>{{id, url, target, 7}}));
    EXPECT_TRUE(ReadFile(target) == bytes);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), (QVariantList{id, bytes.size(), bytes.size(), 100, 7}));
    EXPECT_EQ(queue.getTaskProgress(id), 100);
}

// The cache of a page's pictures takes any file under a picture's name for the picture: a download writes beside the
// file, and only a whole body with a good status takes its name.
TEST_F(Downloads, OnlyAWholeFileWithAGoodStatusTakesTheFilesName)
{
    const struct {
        const char* fault;
        Fault script;
    } cases[] = {
        {"missing, with a page of its own", {.status = 404, .body = "not found"}},
        {"a server error", {.status = 500, .body = Noise(300'000)}},
        {"cut off half way", {.cut = true}},
    };
    for (const auto& [fault, script] : cases) {
        SCOPED_TRACE(fault);
        service.Script("/clip", script);
        queue.addTask(url, target, kClip);
        ExpectEnds(1);
        EXPECT_EQ(failed.size(), 1);
        failed.clear();
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(test::PartFilesOf(target), QStringList());
    }

    // The faults are spent, so the same address now delivers the whole body.
    queue.addTask(url, target, kClip);
    ExpectEnds(1);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(ReadFile(target) == bytes);
    EXPECT_EQ(test::PartFilesOf(target), QStringList());
}

// What has arrived is on disk while the rest is awaited, even a part smaller than a file's write buffer: whoever looks
// at an unfinished download sees its bytes, and a killed editor leaves them where the next start clears them.
TEST_F(Downloads, WhatArrivedIsOnDiskWhileTheRestIsAwaited)
{
    const QString small = service.Serve("/small", Noise(200));
    // Half of the 200 bytes arrive and then nothing more, which is why exactly 100 are expected on
    // disk.
    service.Script("/small", {.hang = true, .cut = true});
    FileDownload download;
    download.startDownload(small, target, kClip);
    EXPECT_TRUE(WaitUntil([&] { return test::PartBytesOf(target) == 100; }, 10s)) << test::PartBytesOf(target);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(Downloads, EachFailureIsReportedOnce)
{
    const auto expectFailure = [&](const QString& from, const QString& to, const QString& beginning) {
        SCOPED_TRACE(from.toStdString());
        queue.addTask(from, to, kClip);
        ExpectEnds(1);
        ASSERT_EQ(failed.size(), 1);
        const QString text = failed.takeFirst()[1].toString();
        EXPECT_TRUE(text.startsWith(beginning)) << text.toStdString();
        // This text is the Signature value in one of the addresses below; no report may repeat it.
        EXPECT_FALSE(text.contains("c2VjcmV0"));
    };
    expectFailure(url, "/no/such/folder/file", "无法创建文件: /no/such/folder/file");
    // The target is opened before anything is asked of the server, so a folder that does not exist
    // costs no request.
    EXPECT_TRUE(service.Requests().isEmpty());
    // In words, without the network layer's texts, which quote the address.
    expectFailure(service.Url("/missing?Signature=c2VjcmV0"), target, "下载错误: 服务器上没有 missing（HTTP 404）");
    expectFailure(test::CloudService::ClosedUrl(), target, "下载错误: 无法连接到服务器，请检查网络后重试");
    service.Script("/clip", {.status = 500});
    expectFailure(url, target, "下载错误: 服务器出错，请稍后重试（HTTP 500）");
    service.Script("/clip", {.cut = true});
    expectFailure(url, target, "下载错误: 连接在文件传完之前断开");

    // The small file fits the write buffer: the full disk is met when it is flushed.
    const QString small = service.Serve("/small", Noise(200));
    // The limit is below both sizes, 3,000,000 and 200, so both downloads must fail. It holds
    // until the end of the test, so these cases come last.
    const test::FullDisk fullDisk(100);
    expectFailure(url, target, "下载错误: 无法写入文件：");
    expectFailure(small, target, "下载错误: 无法写入文件：");
}

TEST_F(Downloads, AnErrorPageIsNoProgress)
{
    QSignalSpy progress(&queue, &DownloadTaskManager::taskProgress);
    service.Script("/clip", {.status = 503, .body = Noise(500'000)});
    queue.addTask(url, target, kClip);
    ExpectEnds(1);
    ASSERT_EQ(failed.size(), 1);
    // Having no progress report at all passes as well; a report that does come must count zero
    // bytes received.
    for (const QVariantList& report : progress)
        EXPECT_EQ(report[1].toLongLong(), 0) << report[1].toLongLong();
}

TEST_F(Downloads, ABodyPastItsBoundFailsAndIsNotKeptGoing)
{
    const qint64 bound = BoundsOf(DownloadKind::Subtitle).maxBytes;
    // One byte over the bound is the smallest body that has to be refused.
    const QString large = service.Serve("/large.srt", Noise(bound + 1));
    FileDownload download;
    QStringList ends;
    // The plus sign marks success, so one string checks both the outcome and the message.
    QObject::connect(
        &download, &FileDownload::downloadFinished,
        [&](bool success, const QString&, const QString& message) { ends << (success ? "+" : "") + message; });
    download.startDownload(large, target, DownloadKind::Subtitle);
    ASSERT_TRUE(WaitUntil([&] { return !ends.isEmpty(); }));
    EXPECT_EQ(ends.takeFirst(), "下载错误: 文件大于 8 MB，不会是所要的文件，下载已停止");
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(test::PartFilesOf(target), QStringList());
    // The same downloader takes the next one as ever.
    download.startDownload(url, target, kClip);
    ASSERT_TRUE(WaitUntil([&] { return !ends.isEmpty(); }));
    EXPECT_EQ(ends.takeFirst(), "+下载完成");
}

TEST_F(Downloads, RunThreeAtATimeInTheOrderAskedFor)
{
    QStringList ids;
    for (const QString name : {"0", "1", "2", "3", "4", "5"}) {
        // Held answers keep the tasks running until they are released by name, which makes the
        // order of starts predictable.
        service.Script('/' + name, {.hold = true});
        ids.append(queue.addTask(service.Serve('/' + name, "x"), ScratchPath(name), kClip));
    }
    ASSERT_TRUE(Arrived(3));
    EXPECT_EQ(queue.getRunningTaskCount(), 3);
    EXPECT_EQ(queue.getWaitingTaskCount(), 3);
    EXPECT_EQ(queue.getTaskProgress(ids[3]), -1);
    EXPECT_FALSE(queue.startTask(ids[0]));
    // Moves the last task to the head of the waiting ones: it starts when /1 ends, ahead of 3 and
    // 4.
    EXPECT_TRUE(queue.startTask(ids[5]));

    service.Release("/1");
    ASSERT_TRUE(Arrived(4));
    EXPECT_EQ(service.Requests().last().path, "/5");
    // A higher limit takes effect at once, without waiting for an end: 0, 2 and 5 are running, and
    // 3 joins them.
    queue.setMaxConcurrentTasks(4);
    ASSERT_TRUE(Arrived(5));
    EXPECT_EQ(service.Requests().last().path, "/3");

    // A lower limit stops nothing that runs. After /0 ends, 2, 3 and 5 are still going, so 4 has
    // to wait.
    queue.setMaxConcurrentTasks(1);
    service.Release("/0");
    ExpectEnds(2);
    EXPECT_EQ(queue.getTaskStatus(ids[4]), "waiting");
    service.Release();
    ExpectEnds(6);
    EXPECT_EQ(finished.size(), 6);
}

TEST_F(Downloads, ACancelIsReportedOnceAndLeavesNothingUnderTheFilesName)
{
    queue.initialize(1);
    // Part of the body comes and then silence, so the cancel falls in the middle of a transfer.
    service.Script("/clip", {.hang = true, .cut = true});
    const QString running = queue.addTask(url, target, kClip);
    const QString waiting = queue.addTask(url, ScratchPath("other"), kClip);
    ASSERT_TRUE(WaitUntil([&] { return test::PartBytesOf(target) > 0; }));
    EXPECT_FALSE(QFileInfo::exists(target)) << "while the body comes";
    queue.cancelAllTasks();
    ExpectEnds(2);

    // The waiting task is reported before the running one, although it was added later.
    EXPECT_EQ(cancelled, (QList<QVariantList>{{waiting, {}}, {running, {}}}));
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(test::PartFilesOf(target), QStringList());

    // The worker must not take its next failure for a cancel.
    queue.addTask(service.Url("/missing"), target, kClip);
    ExpectEnds(3);
    EXPECT_EQ(failed.size(), 1);
}

TEST_F(Downloads, ReleasingTheQueueStopsTransfersThatHang)
{
    queue.initialize(1);
    service.Script("/clip", {.hang = true});
    queue.addTask(url, target, kClip);
    const QString waiting = queue.addTask(url, target, kClip);
    ASSERT_TRUE(Arrived(1));
    // Runs while the release is under way: a listener that asks for a new task then must get an
    // empty id.
    QObject::connect(&queue, &DownloadTaskManager::taskCancelled,
                     [&] { EXPECT_EQ(DownloadTaskManager::getInstance()->addTask(url, target, kClip), ""); });

    // Capturing starts only here, so the check for an empty log covers the release alone.
    const test::LogCapture log;
    DownloadTaskManager::releaseInstance();
    test::RunEventsFor(50ms);
    // Only the task that never started is reported as cancelled; the running one is stopped
    // without a signal.
    EXPECT_EQ(cancelled, (QList<QVariantList>{{waiting, {}}}));
    EXPECT_EQ(log.Lines(), QStringList());
}

} // namespace
