/*
 * Runs the blocking and the asynchronous client end to end against the loopback service and
 * compares what they return, emit, send and log. Faults and canned answers are scripted on the
 * service before the call that is to meet them. The blocking client's calls that wait for a reply
 * are made inside test::OnWorker, while signals are collected with Await, which takes what both
 * clients have emitted so far. Each Await therefore has to account for the signals of the step
 * before it, or they turn up in the next one. Where silence is the expected result, a test first
 * waits for the requests themselves.
 */
#include "Clients.h"

#include "CheckerOrder.h"
#include "api/UploadTaskManager.h"
#include "support/LogCapture.h"
#include "support/Sandbox.h"

#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSignalSpy>
#include <QThread>

#include <thread>

namespace {

using namespace std::chrono_literals;
using test::CloudService;
using test::Emitted;
using test::WaitUntil;

// A body that is no JSON object gives an undefined value here, and lookups chained onto that stay
// undefined, so a bad reply ends as 0 or an empty text in the comparison.
QJsonValue DataOf(const QByteArray& reply)
{
    return QJsonDocument::fromJson(reply)["data"];
}

// Each step feeds the next: the service's code for the phone completes the registration, the
// sign-in signal's fourth argument is the token, and the submission signal's second argument is
// the code to poll for. A signal that is missing yields empty values through value(), not an index
// out of range.
TEST_F(Clients, AUserRegistersSignsInAndFetchesAGeneratedPicture)
{
    test::OnWorker([&] {
        blocking.SendPhoneVerifyCode("138");
        blocking.PhonePasswordRegister("138", service.VerificationCode("138"), "ann", "secret");
    });
    blocking.PhonePasswordLogin("ann", "secret");
    const QString token = Await(1).value(0).arguments.value(3).toString();

    test::OnWorker([&] {
        blocking.textToVideoSubmitGenerate(token, 1, "a cat", "TextToImage", "m", "", "1:1", "", "", "", "", "Gen_1");
    });
    const QString code = Await(1).value(0).arguments.value(1).toString();
    // Each call sends a fresh request, so the order below counts: the status is checked on the
    // first poll and the url taken from the second. An empty list makes at(0) throw, which fails
    // the test.
    const auto poll = [&] {
        test::OnWorker([&] { blocking.getUserAiGenerateInfo(token, U7VideoHttpCall::MediaType::Decal, {code}); });
        return Await(1).value(0).arguments.value(2).value<std::vector<AiGenerateInfo>>().at(0);
    };
    EXPECT_EQ(poll().generateStatus, "InProgress");
    const QString url = poll().outputFileUrl;

    // These bytes are the reference for the download below. downloadImage is given the folder
    // alone, so the file is expected under the last segment of the url.
    const QByteArray picture = test::OnWorker([&] { return blocking.getThumbImage(url); });
    EXPECT_FALSE(QImage::fromData(picture).isNull());
    const QString path = test::ScratchPath("pictures/" + QUrl(url).fileName());
    blocking.downloadImage(QUrl(url), QFileInfo(path).path(), DownloadKind::Picture);
    EXPECT_EQ(Await(1), QList{Emitted("downloadFinished", path)});
    EXPECT_EQ(test::ReadFile(path), picture);

    service.ExpireLogins();
    // The token from the sign-in is now stale. The whole list is compared, so the error has to
    // come alone, with no user information beside it.
    blocking.GetCurUserInfo(token);
    EXPECT_EQ(Await(1), QList{Emitted("httpError", 40302, "登录已过期")});
}

TEST_F(Clients, AnUploadedFileBecomesAnEntryOfTheCloudSpace)
{
    const QString token = service.SignIn();
    // The spy is connected before the task is added, because a signal sent earlier would not be
    // recorded. It keeps its own copy of the arguments, so the resource id in the second one can
    // still be read after the manager is released.
    QSignalSpy uploaded(UploadTaskManager::getInstance(), &UploadTaskManager::taskFinished);
    UploadTaskManager::getInstance()->addTask(test::WriteFile(test::ScratchPath("笔记.txt"), "notes"));
    ASSERT_TRUE(uploaded.wait());
    UploadTaskManager::releaseInstance();

    async.createCloudFolder("folder", token);
    const int folder = Await(1).value(0).arguments.value(2).toInt();
    async.createCloudFile(uploaded[0][1].toInt(), token, folder);
    // Waits until the entry exists, and drops its answer so that the next Await starts with the
    // file list.
    Await(1);
    async.getCloudFileList(token, folder);
    const auto items = Await(1).value(0).arguments.value(2).value<CloudFileListResult>().items;
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].fileName, "笔记.txt");
    EXPECT_EQ(test::OnWorker([&] { return blocking.getThumbImage(items[0].fileResource.previewUrl); }), "notes");
}

TEST_F(Clients, TheUploadLogsTheStoragesAnswerWithItsSignedFieldsMasked)
{
    service.SignIn();
    // Capturing starts after the sign-in, so that no line logged by it can be counted as the
    // upload's.
    const test::LogCapture log;
    QSignalSpy uploaded(UploadTaskManager::getInstance(), &UploadTaskManager::taskFinished);
    UploadTaskManager::getInstance()->addTask(test::WriteFile(test::ScratchPath("logged.txt"), "logged"));
    ASSERT_TRUE(uploaded.wait());
    UploadTaskManager::releaseInstance();

    const QStringList lines = log.Lines().filter("请求成功:");
    ASSERT_EQ(lines.size(), 1) << log.Lines().join('\n').toStdString();
    const QString resourceId = QString::number(uploaded[0][1].toInt());
    EXPECT_TRUE(lines[0].contains(QString(R"("resourceId":%1)").arg(resourceId))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(R"("key":")" + resourceId + '"')) << lines[0].toStdString();
    // The first check wants the mask in the field's place. The second searches the whole line for
    // the name followed by a dash, so a value of that form is caught outside its field too.
    for (const char* name : {"policy", "OSSAccessKeyId", "signature"}) {
        EXPECT_TRUE(lines[0].contains(QString(R"("%1":"***")").arg(name))) << lines[0].toStdString();
        EXPECT_FALSE(lines[0].contains(QString(name) + '-')) << lines[0].toStdString();
    }
}

TEST_F(Clients, TheBlockingUploadPostsAFileOrBytesToTheStorage)
{
    const QString file = test::WriteFile(test::ScratchPath("a.txt"), "text");
    // The size 4 and the checksum both describe the content "text", so the ticket fits these bytes
    // and no others. The upload of "other bytes" below fails with the same ticket.
    const QByteArray ticket = test::OnWorker(
        [&] { return blocking.GetUploadParam(file, "a.txt", 4, "text/plain", U7HttpCallUtil::calculateMd5(file)); });
    // The ticket is a parameter of its own, so that a case can pass a broken one. With no data
    // given, the content comes from the file at the path.
    const auto upload = [&](const QString& path, const QByteArray& ticket, const QByteArray& data = {}) {
        return test::OnWorker([&] { return blocking.UploadFile(path, ticket, {}, data); });
    };

    EXPECT_TRUE(upload(file, ticket));
    EXPECT_EQ(service.Uploaded(DataOf(ticket)["resourceId"].toInt()), "text");
    // The bytes are passed in, so a path that cannot be opened does no harm.
    EXPECT_TRUE(upload("/no/such/file", ticket, "text"));
    const auto posted = service.Requests().last();
    QStringList parts;
    // Name and file name are run together: a plain field adds just its name, and the last word is
    // the part "file" sent as "no-name". The order is compared as well, with the file after the
    // signed fields.
    for (const auto& part : posted.parts)
        parts.append(part.name + part.fileName);
    EXPECT_EQ(parts.join(' '), "OSSAccessKeyId httptype key policy signature fileno-name");
    EXPECT_EQ(Await(0).size(), 0) << "the storage's empty reply is no error";

    EXPECT_FALSE(upload(file, ticket, "other bytes"));
    // Counted after the refused upload, since the next two must fail before anything is sent: one
    // has neither a readable file nor bytes, the other a ticket that is no JSON.
    const auto sent = service.Requests().size();
    EXPECT_FALSE(upload("/no/such/file", ticket));
    EXPECT_FALSE(upload(file, "<html>"));
    EXPECT_EQ(service.Requests().size(), sent);

    // The scripted page answers one request. The first submission meets it and fails, the second
    // gets the service's usual answer.
    service.Script("/feedback/submitCrashStack", {.body = "<html>"});
    EXPECT_FALSE(test::OnWorker([&] { return blocking.SubmitDumpFile(file); }));
    EXPECT_TRUE(test::OnWorker([&] { return blocking.SubmitDumpFile(file); }));
}

TEST_F(Clients, AnalyticsGoOutFromAnyThreadAndAreNeverAnswered)
{
    // Every request fails, so an analytics call that did report its outcome would leave a signal
    // for the last check to find.
    service.Script(CloudService::kAnyPath, {.status = 500, .times = test::Fault::kAlways});
    // A plain std::thread runs no Qt event loop and has ended before the requests are counted, so
    // they must not depend on the thread that asked for them.
    std::thread([&] {
        blocking.sendBatchEventLog({1, 2}, 1700000000000, "S", "1.0");
        blocking.sendPageUseData("PageSubType::A", "S", "1.0");
        blocking.sendPageUseData("B", "S", "1.0");
    }).join();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests().size() == 3; }));
    // Gives a late error signal time to arrive before Await(0) looks for one.
    test::RunEventsFor(100ms);

    const auto batch = service.Requests("/point/pcBatchView").at(0);
    EXPECT_EQ(batch.Json(), Json("{'sessionId':'S','appVersion':'1.0','batchStartTimeMs':'1700000000000',"
                                 "'eventCount':2,'events':[1,2]}"));
    EXPECT_EQ(batch.headers["content-type"], "application/json");
    EXPECT_EQ(batch.headers["u7-software-channel"], "77");
    QStringList queries;
    QMap<QString, int> numbers;
    for (const auto& view : service.Requests("/point/pcView")) {
        // The running number is the last field and depends on what the process sent before, so it
        // is cut off and compared apart. From "e=B&v=1&s=S&appVersion=1.0&t=8" the text before
        // "&t=" goes to the list, and 8 is kept under "e=B".
        const qsizetype number = view.query.lastIndexOf("&t=");
        queries.append(view.query.left(number));
        numbers[view.query.section('&', 0, 0)] = view.query.mid(number + 3).toInt();
    }
    // The two requests may arrive in either order.
    queries.sort();
    EXPECT_EQ(queries, (QStringList{"e=B&v=1&s=S&appVersion=1.0", "e=PageSubType::A&v=1&s=S&appVersion=1.0"}));
    // Numbered in the order they were sent, counting on from the process's earlier ones.
    EXPECT_EQ(numbers["e=B"], numbers["e=PageSubType::A"] + 1);
    EXPECT_EQ(Await(0).size(), 0);
}

TEST_F(Clients, WithNoServiceTheLogStaysQuiet)
{
    qputenv("U7_API_BASE", "");
    const test::LogCapture log;
    for (int i = 0; i < 20; ++i) {
        blocking.sendBatchEventLog({}, 0, "S", "1.0");
        blocking.sendPageUseData("A", "S", "1.0");
        test::OnWorker([&] { blocking.GetMaterials(1, 1, 1); });
        async.getCloudFontList();
    }
    // Sixty signals are three for each of the twenty rounds. The analytics calls add none, so the
    // material and font calls must still end with their signals when there is no base to call.
    EXPECT_EQ(Await(60).size(), 60);
    EXPECT_EQ(log.Lines(), QStringList());
}

TEST_F(Clients, CallsFromOtherThreadsAreAllAnsweredOnTheClientsThread)
{
    constexpr int kCalls = 40;
    int answers = 0;
    // Connected without a context object, this runs on whichever thread emits. An answer from
    // another thread, or one with an error code, is not counted and leaves the total short.
    const auto count = [&](int code) { answers += code == 0 && QThread::currentThread() == qApp->thread(); };
    QObject::connect(&async, &U7VideoHttpCallAsync::getCloudFontListFinished, count);
    QObject::connect(&blocking, &U7VideoHttpCall::searchMaterialFinished, count);

    const std::jthread first([&] {
        for (int i = 0; i < kCalls; ++i)
            async.getCloudFontList();
    });
    const std::jthread second([&] {
        blocking.searchMaterial("风景");
        for (int i = 0; i < kCalls; ++i)
            async.getCloudFontList();
    });
    // Forty font lists from each thread and one search make 81. The waiting runs while the threads
    // may still be calling; they are joined at the end of the test.
    Await(2 * kCalls + 1);
    EXPECT_EQ(answers, 2 * kCalls + 1);
}

TEST_F(Clients, ARefusalPassesOnTheJobsIdButNoResult)
{
    // The refusal carries a finished status on purpose: the id must come through and the status
    // must not. The answer is the second of two signals, hence value(1).
    service.Answer("/imageAgent/getTaskInfo",
                   Json("{'code':7,'msg':'no','data':{'imageAgent':{'id':5,'taskStatus':'Complete'}}}"));
    async.getImageAgentTaskInfo(5, "token");
    PictureAgentTaskInfo onlyTheId;
    onlyTheId.id = 5;
    EXPECT_EQ(Await(2).value(1), Emitted("getImageAgentTaskInfoFinished", 7, "no", onlyTheId));

    // Here too the body claims success while the code refuses, and the code has to win.
    service.Answer("/cloudFile/deleteFile", Json("{'code':7,'msg':'no','data':{'success':true}}"));
    async.deleteCloudFile(5, "token");
    EXPECT_EQ(Await(2).value(1), Emitted("deleteCloudFileFinished", 7, "no", false));
}

TEST_F(Clients, ARefusedOrFailedCutOutPollStillNamesItsJob)
{
    // The service says nothing of the job in a refusal: the id is the one that was asked about.
    service.Script("/mediaProcess/getMediaProcessInfo", {.code = 7, .msg = "no"});
    async.getMediaProcessInfo(5, "ImageErase", "token");
    EXPECT_EQ(Await(2).value(1), Emitted("getImageEraseInfoFinished", 7, "no", ImageEraseProcessInfo{.id = 5}));

    service.Script("/mediaProcess/getMediaProcessInfo", {.status = 500});
    async.getMediaProcessInfo(6, "ImageErase", "token");
    const QList<test::Emission> failed = Await(2);
    // Guards the indexing below. The code for a failed request is left open, so the signal is
    // checked piece by piece instead of against one whole Emission.
    ASSERT_EQ(failed.size(), 2);
    EXPECT_EQ(failed[1].signal, "getImageEraseInfoFinished");
    EXPECT_NE(failed[1].arguments.value(0).toInt(), 0);
    EXPECT_EQ(failed[1].arguments.value(2).value<ImageEraseProcessInfo>(), ImageEraseProcessInfo{.id = 6});
}

TEST_F(Clients, ArgumentsThatNameNoAnswerGetNone)
{
    service.Script(CloudService::kAnyPath, {.code = 7, .times = test::Fault::kAlways});
    // No client signal will tell that these calls are over, so the queue's own signal is counted
    // instead.
    QSignalSpy ended(HttpAsyncRequestManager::getInstance(), &HttpAsyncRequestManager::requestFinished);
    // With nothing to ask about, the call returns false and sends nothing, which is why six calls
    // make five requests.
    EXPECT_FALSE(async.getVideoTranslateProgress({}, "token", true));
    async.getMaterialsType("Effect");
    async.getAIExampleList("Other", 1, 1, "token");
    async.getMediaProcessInfo(1, "VideoErase", "token");
    async.getUserMediaProcessList("token", "videoerase", 1, 1, 0);
    async.getUserAiGenerateList("Video", "", 1, 1, "token");
    ASSERT_TRUE(WaitUntil([&] { return ended.size() == 5; }));
    EXPECT_EQ(service.Requests().size(), 5);
    EXPECT_EQ(Await(0).size(), 0);
}

TEST_F(Clients, TheAsyncClientOutlivesARestartOfTheQueue)
{
    HttpAsyncRequestManager::releaseInstance();
    // Between the release and the next initialize() the queue takes no calls, and the client
    // reports that by returning false. The same client object then works with the new queue.
    EXPECT_FALSE(async.getCloudFontList());
    HttpAsyncRequestManager::getInstance()->initialize(3, 6);
    EXPECT_TRUE(async.getCloudFontList());
    EXPECT_EQ(Await(1).value(0).signal, "getCloudFontListFinished");
}

TEST_F(Clients, AClientThatIsNotInitialisedOnlyBlocks)
{
    U7VideoHttpCall plain;
    const test::SignalLog log(&plain);
    // Without Initialize() this call must not even reach the service. The two below do get
    // through, but searchMaterial emits no signal and GetMaterialFromId hands its reply back
    // directly.
    plain.GetCurUserInfo("token");
    test::OnWorker([&] { plain.searchMaterial("a"); });
    EXPECT_EQ(DataOf(test::OnWorker([&] { return plain.GetMaterialFromId(101); }))["materialInfo"]["id"], 101);
    EXPECT_EQ(service.Requests("/user/userInfo").size(), 0);
    EXPECT_EQ(log.Count(), 0);
}

TEST_F(Clients, CallsThatHangDoNotKeepAClientOrAThreadAlive)
{
    service.Script(CloudService::kAnyPath, {.hang = true, .times = test::Fault::kAlways});
    const QString file = test::WriteFile(test::ScratchPath("dump"), "dump");
    const test::LogCapture log;
    auto client = std::make_unique<U7VideoHttpCall>();
    client->Initialize();
    client->GenerateQRCode();
    client->sendPageUseData("A", "S", "1.0");
    // Left alone, these two would wait for 350 seconds.
    const std::unique_ptr<QThread> caller(QThread::create([&] {
        EXPECT_EQ(client->Translate({"a"}, "zh", "en"), "");
        EXPECT_FALSE(client->SubmitDumpFile(file));
        // The last use of the client on this thread, paired with the TakeOver after wait(). A call
        // added below it would break that order.
        platform::HandOver(client.get());
    }));
    caller->start();
    // The QR code, the page view and Translate are now all waiting for a reply, so the worker is
    // known to be inside its first blocking call.
    EXPECT_TRUE(WaitUntil([&] { return service.Requests().size() == 3; }));

    // quit() has to end the call in progress and the SubmitDumpFile that follows it. If either
    // ignored it, wait() would sit through the full timeouts.
    caller->quit();
    caller->wait();
    // The caller's thread is joined, and has used the client for the last time.
    platform::TakeOver(client.get());
    // The client goes while its own two requests are still unanswered. Events then run on, so that
    // a late callback would show in the log.
    client.reset();
    test::RunEventsFor(100ms);
    EXPECT_EQ(log.Lines(), QStringList());
}

} // namespace
