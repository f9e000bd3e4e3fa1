/*
 * Checks the HTTP clients against a scripted test service: what each puts on the wire, and which
 * callbacks or signals follow. The first fixture records callbacks as text in one list, so a whole
 * sequence is compared as one string. Blocking calls are made on a worker, and a separate test
 * shows that they refuse the GUI thread. The second fixture adds the asynchronous request queue, a
 * single shared instance that is released after each test, and logs its signals.
 */
#include "api/VocanoHttpAPI.h"
#include "support/CloudService.h"
#include "support/LogCapture.h"
#include "support/Sandbox.h"
#include "support/SignalLog.h"
#include "support/Wait.h"
#include "transport/HttpAsyncRequestManager.h"
#include "transport/HttpClient.h"
#include "transport/HttpSync.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using cloud::StringMap;
using test::Emission;
using test::Emitted;
using test::ScratchPath;
using test::WaitUntil;

// The callbacks write to the fixture and not to the client, so a trace still arrives when the
// client itself is gone.
class Requests : public testing::Test {
protected:
    /// A builder whose callbacks leave their trace in `calls`.
    std::unique_ptr<HttpClient> Traced(const QString& path)
    {
        auto request = std::make_unique<HttpClient>(service.Url(path));
        request->success([this](const QByteArray& body) { calls.append("success " + body); })
            .fail([this](const QString&, int code) { calls.append("fail " + QString::number(code)); })
            .timeout([this] { calls.append("timeout"); })
            .complete([this] { calls.append("complete"); });
        return request;
    }

    // Empties the list as it reads it, so each check sees what happened since the one before.
    std::string TakeCalls() { return std::exchange(calls, {}).join(", ").toStdString(); }
    // There must have been a request already: taking the last of an empty list is not allowed.
    test::LoggedRequest Last() const { return service.Requests().last(); }

    test::CloudService service;
    QStringList calls;
};

TEST_F(Requests, EachVerbSendsItsParametersInItsOwnWay)
{
    service.Script("/echo", {.body = "ok", .times = test::Fault::kAlways});

    // The space becomes %20, and the plus, ampersand and equals signs are escaped, since left bare
    // they would change the meaning of the query. The é goes out as its two UTF-8 bytes, C3 and
    // A9.
    test::OnWorker([&] { Traced("/echo")->param("a b", "1+1&=é").param("n", 2).get(); });
    EXPECT_EQ(TakeCalls(), "success ok, complete");
    EXPECT_EQ(Last().query, "a%20b=1%2B1%26%3D%C3%A9&n=2");

    // The parameters go into the body here, not the query, and in the order of their keys: b was
    // given first, yet a is sent first.
    test::OnWorker([&] { Traced("/echo")->params({{"b", 2}, {"a", "x y"}}).put(); });
    EXPECT_EQ(Last().method, "PUT");
    EXPECT_EQ(Last().body, "a=x%20y&b=2");

    // The content type of the JSON body wins over the one set by hand, although that was spelled
    // in lower case.
    test::OnWorker([&] { Traced("/echo")->header("content-type", "text/plain").json("{\"a\":\"中\"}").post(); });
    EXPECT_EQ(Last().headers["content-type"], "application/json; charset=utf-8");
    EXPECT_EQ(Last().body, "{\"a\":\"中\"}");

    // A body was given, but DELETE goes out without it.
    test::OnWorker([&] { Traced("/echo")->json("{}").remove(); });
    EXPECT_EQ(Last().method, "DELETE");
    EXPECT_EQ(Last().body, "");

    // The three calls above left their traces. They have to go, or the wait for two entries would
    // be over before the upload ends.
    calls.clear();
    const QString file = test::WriteFile(ScratchPath("a.txt"), "A");
    // An upload returns at once, and the temporary client is destroyed at the end of this
    // statement. That both callbacks still come shows that a running upload does not need it.
    Traced("/echo")->upload(QStringList{file, file});
    ASSERT_TRUE(WaitUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(Last().parts.size(), 2);
    EXPECT_EQ(Last().parts.value(1).name, "files");
}

TEST_F(Requests, EachEndHasItsOwnCallbacks)
{
    // A status of 404 is passed on as Qt's own error number, ContentNotFoundError, which is 203.
    test::OnWorker([&] { Traced("/missing")->get(); });
    EXPECT_EQ(TakeCalls(), "fail 203, complete");

    service.Script("/slow", {.hang = true});
    test::OnWorker([&] { Traced("/slow")->timeout(1).get(); });
    // Leaves time for a late callback. After a timeout neither fail nor complete may follow.
    test::RunEventsFor(100ms);
    EXPECT_EQ(TakeCalls(), "timeout");

    // A file that can't be read fails before anything is sent, within the call itself. That is why
    // it needs neither a worker nor a wait, and why no complete follows.
    Traced("/echo")->upload(QString("/no/such/file"));
    EXPECT_EQ(TakeCalls(), "fail -1");
    EXPECT_TRUE(service.Requests("/echo").isEmpty());

    service.Serve("/here", "ok");
    auto request = Traced("/here");
    // The new success callback replaces the tracing one and destroys the client from within its
    // own get. The call must finish without touching the client again, and still report complete,
    // the one trace left.
    test::OnWorker([&] { request->success([&](const QByteArray&) { request.reset(); }).get(); });
    EXPECT_EQ(TakeCalls(), "complete");
}

TEST_F(Requests, TheDebugLogMasksSecrets)
{
    service.Script("/login", {.body = R"({"accessToken": "SECRET1", "name": "shown"})"});
    const test::LogCapture log;
    test::OnWorker([&] {
        // The secrets sit in a query and in a JSON body, under differently spelled keys. The third
        // follows an escaped quote, so masking that took this quote for the end of the value would
        // leave it in the log.
        Traced("/login?Signature=SECRET2&page=1")->debug(true).json(R"({"newPassword":"a\"SECRET3"})").post();
        Traced("/missing?access-token=SECRET4")->debug(true).get();
    });

    const QString text = log.Lines().join('\n');
    // The four secrets share their first letters, so one search covers them. The next check makes
    // sure that the log was not simply left empty.
    EXPECT_FALSE(text.contains("SECRET")) << text.toStdString();
    EXPECT_TRUE(text.contains("shown") && text.contains("page=1")) << text.toStdString();
}

TEST_F(Requests, AFailedDownloadLeavesNoFileToPassForAFinishedOne)
{
    const QByteArray bytes(100'000, 'x');
    const QString url = service.Serve("/clip", bytes);
    const QString target = ScratchPath("clip");
    HttpSync helper;
    helper.Initialize();
    QSignalSpy answers(&helper, &HttpSync::downloadRespond);
    // Starts a download, waits for its answer and takes it out, so that calls in a row each get
    // their own.
    const auto download = [&] {
        helper.Download(url, target, DownloadKind::CloudMedium);
        EXPECT_TRUE(WaitUntil([&] { return !answers.isEmpty(); }));
        return answers.takeFirst()[0].value<HttpSync::HttpResult>();
    };

    // The scripted faults are used up one for each request, in this order: the first download
    // meets the 404, the second a body cut short.
    service.Script("/clip", {.status = 404});
    service.Script("/clip", {.cut = true});
    EXPECT_EQ(download(), HttpSync::Failed);
    EXPECT_EQ(download(), HttpSync::Failed);
    {
        // Room for 1000 bytes against a body of 100000, so writing fails partway. The block ends
        // the shortage before the next download.
        const test::FullDisk fullDisk(1000);
        EXPECT_EQ(download(), HttpSync::Failed);
    }
    // Also shows that the three failures left nothing at the target, since a file there would have
    // been answered with FileExists, as the next call is.
    EXPECT_EQ(download(), HttpSync::Success);
    EXPECT_EQ(download(), HttpSync::FileExists);
    EXPECT_TRUE(test::ReadFile(target) == bytes);
}

TEST_F(Requests, TheOutsideVideoServiceGetsItsKeyAndModel)
{
    qputenv("U7_OUTSIDE_VIDEO_MODEL", "model-1");
    int status = 0;
    const QByteArray created =
        test::OnWorker([&] { return VocanoHttpAPI::CreateGenerationTask("key", "a cat", &status); });
    EXPECT_EQ(status, 200);
    EXPECT_EQ(Last().method, "POST");
    EXPECT_EQ(Last().path, "/api/v3/contents/generations/tasks");
    EXPECT_EQ(Last().headers["authorization"], "Bearer key");
    EXPECT_EQ(Last().headers["content-type"], "application/json");
    // The body is compared as exact text, compact and with its keys in alphabetical order, so a
    // field added to the request has to be added here as well.
    EXPECT_EQ(Last().body, R"({"content":[{"text":"a cat","type":"text"}],"duration":4,"generate_audio":false,)"
                           R"("model":"model-1","ratio":"16:9","watermark":false})");

    const QString id = QJsonDocument::fromJson(created)["id"].toString();
    ASSERT_FALSE(id.isEmpty()) << created.toStdString();
    // An empty key is not refused on this side: the request goes out with nothing after the
    // scheme.
    const QByteArray read = test::OnWorker([&] { return VocanoHttpAPI::GetGenerationTask("", id, &status); });
    EXPECT_EQ(status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(read)["id"].toString(), id);
    EXPECT_EQ(Last().method, "GET");
    EXPECT_EQ(Last().headers["authorization"], "Bearer ");

    // A refusal's body comes back as it is, with its status.
    service.Script("/api/v3/contents/generations/tasks/" + id, {.status = 401, .body = "wrong key"});
    EXPECT_EQ(test::OnWorker([&] { return VocanoHttpAPI::GetGenerationTask("key", id, &status); }), "wrong key");
    EXPECT_EQ(status, 401);

    // No answer at all: nothing, and no status.
    qputenv("U7_OUTSIDE_VIDEO_BASE", test::CloudService::ClosedUrl().toUtf8());
    // Set to a value that no answer gives, so that the 0 below must have been written by the call.
    status = -1;
    EXPECT_EQ(test::OnWorker([&] { return VocanoHttpAPI::CreateGenerationTask("key", "a cat", &status); }), "");
    EXPECT_EQ(status, 0);
    // The environment belongs to the whole process, so the address is set back to the running
    // service.
    qputenv("U7_OUTSIDE_VIDEO_BASE", service.Url().toUtf8());
}

// On the GUI thread a wait for a reply would freeze the window and run its slots again under the caller: every road
// that waits refuses there at once, as a failure, says so in the log, and sends nothing.
TEST_F(Requests, EveryBlockingRoadRefusesTheGuiThreadAtOnceAndSendsNothing)
{
#ifndef QT_NO_DEBUG
    GTEST_SKIP() << "a debug build stops at the refusal's assertion";
#endif
    // If a road did send its request, it would hang, and the time check would catch it.
    service.Script(test::CloudService::kAnyPath, {.hang = true, .times = test::Fault::kAlways});
    const QString file = test::WriteFile(ScratchPath("a.txt"), "A");
    const QString url = service.Url("/wait");
    // The code is 5, so the trace expected from a refusal reads "fail 5".
    const std::string refused = "fail " + std::to_string(QNetworkReply::OperationCanceledError);
    HttpSync helper;
    int status = 0;
    struct Road {
        const char* name;
        std::function<bool()> endsAsAFailure;
    };
    // The comma runs the request first and then judges its trace. The four verbs report complete
    // after the failure, the upload does not; the helper and the outside service have no callbacks
    // and show the failure by what they return.
    const Road roads[] = {
        {"GET", [&] { return (Traced("/wait")->get(), TakeCalls() == refused + ", complete"); }},
        {"POST", [&] { return (Traced("/wait")->json("{}").post(), TakeCalls() == refused + ", complete"); }},
        {"PUT", [&] { return (Traced("/wait")->put(), TakeCalls() == refused + ", complete"); }},
        {"DELETE", [&] { return (Traced("/wait")->remove(), TakeCalls() == refused + ", complete"); }},
        {"an upload", [&] { return (Traced("/wait")->uploadAndWait(file), TakeCalls() == refused); }},
        {"the helper's GET", [&] { return helper.Get_v2(url, {}, {}).isEmpty(); }},
        {"the helper's POST", [&] { return helper.Post_v2(url, {}, {}, {}).isEmpty(); }},
        {"the helper's upload", [&] { return !helper.UploadFile(url, {}, file, {}, {}); }},
        {"the outside video service",
         [&] { return VocanoHttpAPI::CreateGenerationTask("key", "a", &status).isEmpty(); }},
    };
    for (const auto& [name, endsAsAFailure] : roads) {
        SCOPED_TRACE(name);
        const test::LogCapture log;
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(endsAsAFailure());
        EXPECT_LT(clock.elapsed(), 1000);
        const QStringList said = log.Lines().filter("Refused a blocking request on the GUI thread");
        ASSERT_EQ(said.size(), 1) << log.Lines().join('\n').toStdString();
        // The log line must name the address that was refused. The outside service builds its own,
        // so its row is looked up by a different path.
        EXPECT_TRUE(said[0].contains(QString(name).startsWith("the outside") ? "/generations/tasks" : "/wait"));
    }
    test::RunEventsFor(100ms);
    EXPECT_EQ(service.Requests().size(), 0);
}

// The queue is a singleton, so its settings and finished requests would carry over into the next
// test if it were not released. The destructor's body runs before the members go, while the log
// and the service still exist.
class RequestQueue : public Requests {
protected:
    ~RequestQueue() override { HttpAsyncRequestManager::releaseInstance(); }

    QList<Emission> Await(qsizetype count)
    {
        // Waits for at least this many signals, then a little longer, so that surplus ones are
        // returned too and fail the caller's comparison. With a count of 0 it simply collects what
        // arrives in that time.
        EXPECT_TRUE(WaitUntil([&] { return log.Count() >= count; }));
        test::RunEventsFor(100ms);
        return log.Take();
    }

    // Declared before the log, which takes its address when it is built.
    HttpAsyncRequestManager& queue = *HttpAsyncRequestManager::getInstance();
    test::SignalLog log{&queue};
};

TEST_F(RequestQueue, SendsEachKindOfBodyAndReusesItsRequestsCleanly)
{
    // Before initialize the queue takes no request and answers with an empty id.
    EXPECT_EQ(queue.addGetRequest(service.Url("/echo")), "");
    // One request at a time, so the service sees them in the order they were added and the checks
    // below can go by index.
    queue.initialize(1, 1);
    queue.setAppInfo({"1.2", "7"});
    sVeldraBranchCode = "EC";
    service.Script("/echo", {.body = "ok", .times = test::Fault::kAlways});
    const QString url = service.Url("/echo");
    const QString picture = test::WriteFile(ScratchPath("a.png"), "A");

    // Of the three paths, one is empty and one does not exist. Both are left out without failing
    // the request, so it has 2 parts: the picture and the field.
    queue.addPostFileRequest(url, QMap<QString, QStringList>{{"files", {picture, "", "/no/such/file"}}}, {{"k", "v"}});
    queue.addPostRequest(url, StringMap{{"a b", "1&2"}, {"c", "3"}});
    // The manager is exchanged while requests are still queued, and they must come through all the
    // same.
    queue.setSharedNetworkManager(new QNetworkAccessManager);
    // The caller's software version is 0 and the app's is 1.2; the app's is the one sent.
    queue.addPostRequest(url, "{}", {{"x-mine", "1"}, {"U7-Software-Version", "0"}});
    // The parameters take the place of the query already in the address: q is sent, old is not.
    queue.addGetRequest(url + "?old=1", {{"q", "x y"}});
    // Four requests, each with its outcome and its end, make 8 signals.
    ASSERT_EQ(Await(8).size(), 8);
    // A global that other requests read too, so it is cleared once these have been sent.
    sVeldraBranchCode.clear();

    const auto sent = service.Requests();
    ASSERT_EQ(sent[0].parts.size(), 2);
    EXPECT_EQ(sent[0].parts[0].contentType, "image/png");
    EXPECT_EQ(sent[0].parts[1].Bytes(), "v");
    EXPECT_EQ(sent[1].body, "a%20b=1%262&c=3");
    EXPECT_EQ(sent[1].headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(sent[2].body, "{}");
    EXPECT_EQ(sent[2].headers["content-type"], "application/json; charset=utf-8");
    EXPECT_EQ(sent[2].headers["u7-software-version"], "1.2");
    EXPECT_EQ(sent[2].headers["branch-code"], "EC");
    EXPECT_EQ(sent[3].query, "q=x%20y");
    // The request before this one carried the header. It must not linger when a request object is
    // used again.
    EXPECT_FALSE(sent[3].headers.contains("x-mine"));
}

TEST_F(RequestQueue, ReportsEachOutcomeAndThenTheEndOnce)
{
    queue.initialize(1, 6);
    service.Script("/slow", {.hang = true});
    // With one request at a time the second waits behind this one, so the order of the four
    // signals is fixed: the timeout and its end, then the success and its end.
    const QString slow = queue.addGetRequest(service.Url("/slow"), {}, {}, 1, "a");
    const QString good = queue.addGetRequest(service.Serve("/here", "ok"), {}, {}, 10, "b");
    EXPECT_EQ(Await(4),
              (QList{Emitted("requestTimeout", slow, "a"), Emitted("requestFinished", slow, "a"),
                     Emitted("requestSuccess", good, QByteArray("ok"), "b"), Emitted("requestFinished", good, "b")}));

    const QString bad = queue.addGetRequest(service.Url("/missing"));
    const auto reports = Await(2);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].signal, "requestFailed");
    EXPECT_EQ(reports[0].arguments[2], QNetworkReply::ContentNotFoundError);

    EXPECT_EQ(queue.getRequestStatus(slow), "timeout");
    EXPECT_EQ(queue.getRequestStatus(good), "completed");
    EXPECT_EQ(queue.getRequestStatus(bad), "failed");
    EXPECT_EQ(queue.getRequestStatus("other"), "unknown");
    // A request that has ended can no longer be cancelled, and its status stays as it was.
    EXPECT_FALSE(queue.cancelRequest(good));
}

TEST_F(RequestQueue, HoldsItsLimitAndCancelsInSilence)
{
    queue.initialize(3, 6);
    service.Script(test::CloudService::kAnyPath, {.body = "ok", .hold = true, .times = test::Fault::kAlways});
    QStringList ids;
    for (int i = 0; i < 6; ++i)
        ids.append(queue.addGetRequest(service.Url('/' + QString::number(i))));
    ASSERT_TRUE(WaitUntil([&] { return service.Requests().size() == 3; }));
    // Time for a fourth request to slip past the limit before the count is checked again.
    test::RunEventsFor(100ms);
    EXPECT_EQ(service.Requests().size(), 3);
    EXPECT_EQ(queue.getRunningRequestCount(), 3);
    EXPECT_EQ(queue.getWaitingRequestCount(), 3);

    // Number 3 is still waiting and number 0 is running. Cancelling both frees one place, and
    // since 3 has left the line, 4 takes it. The service has then seen 4 requests, the last for
    // /4.
    EXPECT_TRUE(queue.cancelRequest(ids[3]));
    EXPECT_TRUE(queue.cancelRequest(ids[0]));
    ASSERT_TRUE(WaitUntil([&] { return queue.isRequestRunning(ids[4]) && service.Requests().size() == 4; }));
    EXPECT_EQ(Last().path, "/4");
    EXPECT_EQ(queue.getRequestStatus(ids[0]), "cancelled");

    // These replies reach the worker while this thread is busy, so the cancel overtakes their reports.
    service.Release();
    // Sleeps without running events, so the replies' reports pile up undelivered and the cancel
    // comes before them.
    QThread::msleep(200);
    queue.cancelAllRequests();
    // The log has not been emptied in this test, so this also shows that the two single cancels
    // above emitted nothing.
    EXPECT_EQ(Await(0), QList<Emission>());
}

} // namespace
