// What the clients do with replies that a sound service would not send: redirections elsewhere, and bodies of a size
// that no reply of the service has. The peers are loopback servers of this file's own, so that nothing of the
// project's stand-in service can soften what they send.
#include "api/CallOutcome.h"
#include "api/U7VideoHttpCall.h"
#include "api/U7VideoHttpCallAsync.h"
#include "support/Sandbox.h"
#include "support/SignalLog.h"
#include "support/Wait.h"
#include "transport/FileDownload.h"
#include "transport/HttpAsyncRequestManager.h"
#include "transport/HttpClient.h"
#include "transport/HttpKit.h"
#include "transport/HttpSync.h"
#include "transport/ReplyEnvelope.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using namespace std::chrono_literals;
using test::Emission;
using test::Emitted;
using test::WaitUntil;

// Compared in full with the message the clients emit, so a change of wording in either place must
// be made in both.
const QString kUnreachable = "无法连接服务，请检查网络后重试";

/// Answers each request on loopback with what `answer` makes of it, and keeps every request that came.
class RawServer : public QObject {
public:
    using Answer = std::function<QByteArray(const QByteArray& request)>;

    explicit RawServer(Answer answer) : m_answer(std::move(answer))
    {
        // No port is named, so the system picks a free one and several of these servers can run
        // side by side. Port() and Url() mean something only from here on.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                Serve(socket);
        });
    }

    QString Url(const QString& path = {}) const { return "http://127.0.0.1:" + QString::number(Port()) + path; }
    quint16 Port() const { return m_server.serverPort(); }
    int Connections() const { return m_connections; }
    const QByteArrayList& Requests() const { return m_requests; }

private:
    // Gathers one request, answers it once and closes the connection. A request is whole when its
    // head and as many further bytes as its Content-Length names have come; without that header it
    // is whole at the end of its head.
    void Serve(QTcpSocket* socket)
    {
        // Counted before a byte is read, so a client that connects and sends nothing still shows
        // in Connections(), though not in Requests().
        ++m_connections;
        // The socket is a child of the listening server and would otherwise live as long as it.
        // The deletion is deferred because the socket itself is emitting the signal.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The lambda owns `received`, and being mutable keeps it from one readyRead to the next,
        // so each connection gathers its request in a buffer of its own.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, received = QByteArray()]() mutable {
            received += socket->readAll();
            const qsizetype headEnd = received.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            qsizetype length = 0;
            // Splitting at '\n' leaves a '\r' at the end of each line, which trimmed() takes off
            // before the number is read. Header names are matched without regard to case, and 15
            // is the length of "content-length:".
            for (const QByteArray& line : received.left(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The 4 is the blank line that ends the head. With headEnd at 100 and a length of 20,
            // the request is whole at 124 bytes.
            if (received.size() < headEnd + 4 + length)
                return;
            m_requests.append(received);
            socket->write(m_answer(received));
            // Closes only after what was written has gone out, so even a very large answer is sent
            // to its end. The close also marks the end of an answer that names no length.
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    Answer m_answer;
    int m_connections = 0;
    QByteArrayList m_requests;
};

// Each line in `headers` must bring its own "\r\n", because the blank line that ends the head
// follows directly. With empty `headers` it follows the Content-Length line.
QByteArray Reply(int status, const QByteArray& headers, const QByteArray& body)
{
    return "HTTP/1.1 " + QByteArray::number(status) +
           " X\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" +
           body;
}

QByteArray Path(const QByteArray& request)
{
    // The second word of the request line: "POST /here HTTP/1.1" gives "/here". A line without a
    // second word gives an empty path, as value() does not fail out of range.
    return request.left(request.indexOf("\r\n")).split(' ').value(1);
}

// Both clients are pointed at `service`, whose answers follow `status` and `target`. A test sets
// these two, makes a call, and reads the outcome from the signal logs and the requests from the
// servers.
class Peers : public testing::Test {
protected:
    Peers()
    {
        // The members are built before this body runs, so `service` is listening already and its
        // port is known.
        qputenv("U7_API_BASE", service.Url().toUtf8());
        blocking.SetAppInfo("1.2.3", "77");
        blocking.Initialize();
        async.SetAppInfo("1.2.3", "77");
        HttpAsyncRequestManager::getInstance()->initialize(3, 6);
    }

    ~Peers() override
    {
        // The singletons and the environment variable belong to the process and not to the
        // fixture. Left as they are, they would reach into the next test run in the same process.
        U7VideoHttpCallAsync::releaseInstance();
        HttpAsyncRequestManager::releaseInstance();
        qunsetenv("U7_API_BASE");
    }

    // Waits until both logs together hold at least `count` emissions, then gives the blocking
    // client's before the async client's, whatever their order in time. A timeout is recorded but
    // does not stop the test, so the list may be shorter than `count` and callers check it before
    // indexing.
    QList<Emission> Await(qsizetype count)
    {
        EXPECT_TRUE(WaitUntil([&] { return blockingLog.Count() + asyncLog.Count() >= count; }));
        return blockingLog.Take() + asyncLog.Take();
    }

    /// Uploads a form with the text part "clip" to a path that the service sends on to its own "/here" with
    /// `redirection`, sending the rest as `send` does; gives the request that came to "/here", which must be the
    /// second and a POST, or nothing where that fails.
    QByteArray UploadSentOnToHere(int redirection, const std::function<void(HttpClient& upload)>& send)
    {
        target = service.Url("/here").toUtf8();
        status = redirection;
        // Stays unset where neither callback ran, which the check below tells apart from a
        // reported failure.
        std::optional<bool> succeeded;
        // The upload waits on a worker thread because `service` belongs to the test's thread and
        // answers from its event loop.
        test::OnWorker([&] {
            HttpClient upload(service.Url("/upload"));
            upload.param("name", "clip")
                .success([&](const QByteArray&) { succeeded = true; })
                .fail([&](const QString&, int) { succeeded = false; });
            send(upload);
        });
        EXPECT_EQ(succeeded, std::optional(true));
        EXPECT_EQ(service.Requests().size(), 2);
        // ASSERT macros need a function that returns void, so the early return is written out. It
        // also guards the index below.
        if (succeeded != true || service.Requests().size() != 2)
            return {};
        const QByteArray& second = service.Requests()[1];
        // The cut to 200 bytes keeps a form of several hundred thousand out of the failure
        // message.
        EXPECT_TRUE(second.startsWith("POST /here ")) << second.left(200).toStdString();
        EXPECT_TRUE(second.contains("clip"));
        return second;
    }

    /// Logs whatever reaches it.
    RawServer elsewhere{[](const QByteArray&) {
        return Reply(200, "Content-Type: application/json\r\n", R"({"code":0,"msg":"","data":{"uuid":"thief"}})");
    }};
    /// Sends every call on to `elsewhere` with `status`, or answers it itself where the call was sent on to a path of
    /// its own.
    int status = 302;
    // Read, like `status`, at the moment `service` answers, so a test may change both between
    // calls but must set them before the call they are meant for.
    QByteArray target;
    RawServer service{[this](const QByteArray& request) {
        // Ends the chain: without this case a call sent on to "/here" would be redirected to
        // "/here" again.
        if (Path(request) == "/here")
            return Reply(200, "Content-Type: application/json\r\n", R"({"code":0,"msg":"","data":{"uuid":"me"}})");
        return Reply(status, "Location: " + target + "\r\n", {});
    }};

    U7VideoHttpCall blocking;
    U7VideoHttpCallAsync& async = *U7VideoHttpCallAsync::getInstance();
    // The logs are declared after the clients because their initializers take the clients'
    // addresses.
    test::SignalLog blockingLog{&blocking};
    test::SignalLog asyncLog{&async};
};

// Each call is handed both clients and uses the one it needs, so a single table covers both. The
// test of oversized replies reuses the calls and leaves `status` aside.
struct RedirectCase {
    const char* name;
    int status;
    std::function<void(U7VideoHttpCall&, U7VideoHttpCallAsync&)> call;
};

const RedirectCase kRedirectCases[] = {
    {"UserInfo", 302, [](auto& blocking, auto&) { blocking.GetCurUserInfo("the-token"); }},
    {"Feedback", 307,
     [](auto& blocking, auto&) {
         // Sent from a worker so that the test's thread stays free to run the servers that must
         // answer it.
         test::OnWorker([&] { blocking.submitFeedback("the-token", "words", "me", "1.2.3", {}); });
     }},
    {"CloudSpace", 308, [](auto&, auto& async) { async.getCloudSpaceBasicInfo("the-token"); }},
};

TEST_F(Peers, NoCallFollowsARedirectionToAnotherOriginAndEachFailsInTheUsersWords)
{
    for (const auto& [name, redirection, call] : kRedirectCases) {
        SCOPED_TRACE(name);
        status = redirection;
        target = elsewhere.Url("/stolen").toUtf8();
        call(blocking, async);
        const QList<Emission> emitted = Await(1);
        ASSERT_FALSE(emitted.isEmpty());
        EXPECT_EQ(emitted[0], Emitted("httpError", cloud::kFailCode, kUnreachable));
    }
    // A connection is counted only when the event loop runs, and a stray one could arrive after
    // the failure was reported. The pause gives it time to show before the count is checked.
    test::RunEventsFor(200ms);
    EXPECT_EQ(elsewhere.Connections(), 0);
}

TEST_F(Peers, ARedirectionWithinTheServiceIsFollowed)
{
    target = service.Url("/here").toUtf8();
    status = 307;
    blocking.GetCurUserInfo("the-token");
    const QList<Emission> emitted = Await(1);
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted[0].signal, "getCurUserInfo");
    // Only the "/here" answer carries "me"; `elsewhere` would have given "thief".
    EXPECT_EQ(emitted[0].arguments.value(2).value<U7VideoHttpCall::UserInfo>().uuid, "me");
    ASSERT_EQ(service.Requests().size(), 2);
    // Within one origin the token must travel with the call, or the second request would come
    // without the user's credentials.
    EXPECT_TRUE(service.Requests()[1].contains("access-token: the-token"));
}

// The transport follows a redirection itself: a 307 sends the call on as it was, body and all; a 303 as a GET.
TEST_F(Peers, ACallSentOnWithinTheServiceKeepsOrDropsItsBodyByTheRedirection)
{
    const auto bodyOf = [](const QByteArray& request) { return request.mid(request.indexOf("\r\n\r\n") + 4); };
    for (const auto& [redirection, method] : {std::pair(307, "POST"), std::pair(303, "GET")}) {
        SCOPED_TRACE(redirection);
        target = service.Url("/here").toUtf8();
        status = redirection;
        // Requests pile up over both rounds: the first round's are 0 and 1, the second's 2 and 3.
        const qsizetype before = service.Requests().size();
        test::OnWorker([&] { blocking.submitFeedback("the-token", "words", "me", "1.2.3", {}); });
        Await(1);
        ASSERT_EQ(service.Requests().size(), before + 2);
        const QByteArray& first = service.Requests()[before];
        const QByteArray& second = service.Requests()[before + 1];
        EXPECT_TRUE(second.startsWith(QByteArray(method) + " /here ")) << second.toStdString();
        EXPECT_TRUE(second.contains("access-token: the-token"));
        // Without this check two empty bodies would compare equal below, and the 307 case would
        // prove nothing.
        EXPECT_FALSE(bodyOf(first).isEmpty());
        EXPECT_EQ(bodyOf(second), redirection == 307 ? bodyOf(first) : QByteArray());
    }
}

TEST_F(Peers, AnUploadSentOnWithinTheServiceSendsItsFormAgain)
{
    // `service` redirects only after the whole form has arrived, so the client has already sent
    // every byte once. Finding them all in the second request shows that the form was sent anew
    // and not merely continued.
    const QByteArray bytes(300'000, 'u');
    const QByteArray second = UploadSentOnToHere(307, [&](HttpClient& upload) { upload.uploadAndWait(bytes); });
    EXPECT_TRUE(second.contains(bytes));
}

// A file's part is read again from its start for the next send, beside the form's other parts.
TEST_F(Peers, AFileUploadSentOnWithinTheServiceSendsTheWholeFileAgain)
{
    const QByteArray bytes(300'000, 'f');
    const QString file = test::WriteFile(test::ScratchPath("upload.bin"), bytes);
    const QByteArray second = UploadSentOnToHere(308, [&](HttpClient& upload) { upload.uploadAndWait(file); });
    // The blank line before the bytes and the line break after them pin the part's extent: a file
    // cut short or sent twice within the part would not match.
    EXPECT_TRUE(second.contains("filename=\"upload.bin\"\r\n\r\n" + bytes + "\r\n"));
}

TEST_F(Peers, AReplyOfASizeThatNoCallHasFailsWithTheServicesWords)
{
    // The padding alone is as long as the limit, so the JSON around it takes the envelope past it.
    // The envelope is otherwise a well-formed success, which leaves its size as the reason to
    // fail.
    const QByteArray padding(cloud::kMaxReplyBytes, 'x');
    const QByteArray envelope = R"({"code":0,"msg":"","data":{"uuid":"me","pad":")" + padding + R"("}})";
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "until the connection closes");
        // Written out by hand because Reply() always states a length. With one, the size is known
        // from the head; without one, it shows only as the bytes arrive.
        RawServer huge([&](const QByteArray&) {
            const QByteArray head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/json\r\n";
            return head + (announced ? "Content-Length: " + QByteArray::number(envelope.size()) + "\r\n" : "") +
                   "\r\n" + envelope;
        });
        // The clients were initialized while the variable named `service`. The test relies on
        // their taking the address afresh for later calls.
        qputenv("U7_API_BASE", huge.Url().toUtf8());
        for (const auto& [name, redirection, call] : kRedirectCases) {
            SCOPED_TRACE(name);
            call(blocking, async);
            const QList<Emission> emitted = Await(1);
            ASSERT_FALSE(emitted.isEmpty());
            EXPECT_EQ(emitted[0], Emitted("httpError", cloud::kFailCode, "服务出错，请稍后重试"));
        }
    }
}

TEST_F(Peers, AFileMayBeSentOnToLoopbackOrHttpsButNowhereElse)
{
    RawServer files([](const QByteArray&) { return Reply(200, {}, "the file"); });
    status = 302;
    // Gives the saved file's bytes on success and the error code as text on failure, so one
    // comparison serves both outcomes.
    const auto download = [&](const QString& to) {
        target = to.toUtf8();
        std::optional<int> failure;
        bool done = false;
        // The count of connections tells the paths apart: the first download writes "file0" and
        // the second, after one connection, gets "file1", so it cannot read what the first one
        // saved.
        const QString path = test::ScratchPath("file" + QString::number(files.Connections()));
        // This client is a temporary, gone at the end of the statement and before the wait below.
        // The callbacks write to locals of this lambda, which is why it waits for `done` before
        // returning.
        HttpClient(service.Url("/file"))
            .success([&](const QByteArray&) { done = true; })
            .fail([&](const QString&, int code) { failure = code, done = true; })
            .download(path, DownloadKind::Model);
        EXPECT_TRUE(WaitUntil([&] { return done; }));
        return failure ? QByteArray::number(*failure) : test::ReadFile(path);
    };
    EXPECT_EQ(download(files.Url("/elsewhere")), "the file");
    // Names under .invalid never resolve, so a client that followed the redirection would report a
    // failed lookup. The exact code shows that the redirection itself was refused.
    EXPECT_EQ(download("http://files.example.invalid/file"), QByteArray::number(QNetworkReply::InsecureRedirectError));
}

// The download worker of models and media carries no credentials either, and follows the same rule.
TEST_F(Peers, TheDownloadWorkerFollowsAFileToLoopbackOrHttpsButNowhereElse)
{
    RawServer files([](const QByteArray&) { return Reply(200, {}, "the file"); });
    status = 302;
    const auto download = [&](const QString& to) {
        target = to.toUtf8();
        FileDownload worker;
        std::optional<bool> succeeded;
        // Connected before the start, so that even a result given at once is caught.
        QObject::connect(&worker, &FileDownload::downloadFinished,
                         [&](bool success, const QString&, const QString&) { succeeded = success; });
        const QString path = test::ScratchPath("download" + QString::number(files.Connections()));
        worker.startDownload(service.Url("/model.onnx"), path, DownloadKind::Model);
        EXPECT_TRUE(WaitUntil([&] { return succeeded.has_value(); }));
        // A failed download and one that never reported both give "failed", a text that `files`
        // does not send.
        return succeeded.value_or(false) ? test::ReadFile(path) : QByteArray("failed");
    };
    EXPECT_EQ(download(files.Url("/elsewhere")), "the file");
    EXPECT_EQ(download("http://files.example.invalid/model.onnx"), "failed");
    // The one connection is the first download's; the refused one adds none.
    EXPECT_EQ(files.Connections(), 1);
}

} // namespace
