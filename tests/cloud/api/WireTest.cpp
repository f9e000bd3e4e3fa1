/*
 * Puts each row of the blocking and async call tables on the wire and checks the request sent, the
 * reply decoded and the signals emitted. Wire points the service addresses at a CloudService,
 * ForEachCall walks both tables, and Exchange answers one call and waits until it has been dealt
 * with. The parameterized suites replace the good reply with a refusal, a broken reply or an
 * address that cannot be reached, and check what callers are told. Requests, signals and log lines
 * gather in the fixture during a test, so each step must take up what the one before it left.
 */
#include "Clients.h"
#include "WireCases.h"
#include "api/CallOutcome.h"
#include "support/LogCapture.h"
#include "support/Sandbox.h"
#include "transport/ReplyEnvelope.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

using test::CloudService;
using test::Emitted;
using test::Fault;

// Contains the word that the destructor of Wire looks for in the log, so a logged token fails the
// test that caused it.
constexpr char kToken[] = "SECRET-TOKEN";

// Writes a logged request the way WireCase::request does. A time stamp at the end of the line
// changes with every run, so "_t=1712" becomes "_t=N"; one elsewhere in the query would be left as
// it is.
QString RequestLine(const test::LoggedRequest& request)
{
    QString line = (request.parts.isEmpty() ? request.method : "FORM") + ' ' + request.path;
    if (!request.query.isEmpty())
        line += '?' + request.query;
    return line.replace(QRegularExpression("_t=\\d+$"), "_t=N");
}

// Brings a form into the same shape as a JSON body. File parts of the same name are gathered in
// one list, so two files sent as "files" give {"files":["a.png","b.png"]}; a text part is stored
// as a plain string.
QJsonObject BodyOf(const test::LoggedRequest& request)
{
    QJsonObject body = request.Json();
    for (const auto& part : request.parts) {
        if (part.fileName.isEmpty())
            body.insert(part.name, QString(part.Bytes()));
        else
            body.insert(part.name, body.value(part.name).toArray() << part.fileName);
    }
    return body;
}

// QJsonObject sorts its keys, so equal objects give equal text whatever their order, and a failed
// comparison prints readable JSON.
std::string Text(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

class Wire : public Clients {
protected:
    // The base class is built first, so the service already has its address here.
    Wire() { PointBasesAt(service.Url()); }

    ~Wire() override
    {
        // The log is a member of this class and still alive in the destructor's body, so every
        // test of the fixture gets this check.
        const QStringList leaks = log.Lines().filter("SECRET");
        EXPECT_TRUE(leaks.isEmpty()) << leaks.join('\n').toStdString();
    }

    /// Each service gets a prefix of its own, so that a call to the wrong one shows.
    static void PointBasesAt(const QString& base)
    {
        // An empty base sets all four variables to empty text and drops the prefixes; otherwise
        // "/text" alone would be left as an address.
        for (const auto& [name, prefix] : {std::pair{"U7_API_BASE", ""},
                                           {"U7_TEXT_BASE", "/text"},
                                           {"U7_STYLE_TRANSFER_BASE", "/style"},
                                           {"U7_ANALYSIS_BASE", "/analysis"}})
            qputenv(name, base.isEmpty() ? QByteArray("") : base.toUtf8() + prefix);
    }

    void ForEachCall(const auto& check)
    {
        const auto run = [&](auto& client, const auto& cases) {
            for (const auto& row : cases) {
                SCOPED_TRACE(row.request.toStdString() + ' ' + row.body.toStdString());
                check(client, row);
                // Ends the table at the first bad row, since leftover signals or an odd request
                // count would blur the rows after it. The failure stays recorded for the whole
                // test, so the async table then stops after its first row.
                ASSERT_FALSE(HasFailure());
            }
        };
        run(blocking, BlockingCases(file));
        run(async, AsyncCases(file));
    }

    /// Makes the call, a blocking one from a worker as the application does, and returns what it returns.
    static std::optional<QByteArray> Call(auto& client, const auto& row, const QString& token)
    {
        if constexpr (std::is_same_v<std::decay_t<decltype(client)>, U7VideoHttpCall>)
            return test::OnWorker([&] { return row.call(client, token); });
        else
            return row.call(client, token);
    }

    /// Makes the call, and returns its request once the reply has been dealt with.
    test::LoggedRequest Exchange(auto& client, const auto& row, const QString& token)
    {
        // The row's members are laid over code 0 and "ok", so a row may also replace the message.
        QJsonObject reply = Json("{'code':0,'msg':'ok'}");
        const QJsonObject members = Json(row.reply);
        for (const QString& key : members.keys())
            reply.insert(key, members[key]);
        service.Answer(CloudService::kAnyPath, reply);

        // Only a call that hands back the body has a value here, and it must be the whole reply,
        // code and message included.
        if (const auto body = Call(client, row, token))
            EXPECT_EQ(Text(QJsonDocument::fromJson(*body).object()), Text(reply));
        // An async call returns before its reply is in; signals are counted only once nothing is
        // waiting or running in the queue.
        auto* queue = HttpAsyncRequestManager::getInstance();
        EXPECT_TRUE(
            test::WaitUntil([&] { return queue->getWaitingRequestCount() + queue->getRunningRequestCount() == 0; }));
        // The full list is compared, so a stray httpError after a good reply fails, as does a
        // signal from a call that should give none.
        EXPECT_EQ(Await(row.answer ? 1 : 0), row.answer ? QList{*row.answer} : QList<test::Emission>());
        const auto requests = service.Requests();
        // The service keeps all requests of the test, so the running count shows a call that sent
        // none or sent two.
        EXPECT_EQ(requests.size(), ++requestCount);
        return requests.last();
    }

    const test::LogCapture log;
    const QString file = test::WriteFile(test::ScratchPath("a.png"), "picture");
    qsizetype requestCount = 0;
};

TEST_F(Wire, EveryCallSendsItsRequestAndDecodesItsReply)
{
    ForEachCall([&](auto& client, const auto& row) {
        const auto request = Exchange(client, row, kToken);
        EXPECT_EQ(RequestLine(request).toStdString(), row.request.toStdString());
        EXPECT_EQ(Text(BodyOf(request)), Text(Json(row.body)));
        EXPECT_EQ(request.headers.value("access-token", "none"), row.token == Token::Never ? "none" : kToken);

        // The "httptype" member marks the blocking uploads, which must go without the version and
        // channel headers.
        const bool isBlockingUpload = Json(row.body).contains("httptype");
        EXPECT_EQ(request.headers["u7-software-version"], isBlockingUpload ? "" : "1.2.3");
        EXPECT_EQ(request.headers["u7-software-channel"], isBlockingUpload ? "" : "77");
        // Compares two truths: a "POST" line must have a JSON content type, and a "GET" or "FORM"
        // line must not.
        EXPECT_EQ(request.headers["content-type"].startsWith("application/json"), row.request.startsWith("POST"));
        const QJsonObject headers = Json(row.headers);
        // A header given as null in the row reads as "none", which requires that it was not sent.
        for (const QString& name : headers.keys())
            EXPECT_EQ(request.headers.value(name, "none"), headers[name].toString("none")) << name.toStdString();

        // A second exchange with an empty token separates the two remaining kinds: Always still
        // sends the header, IfNotEmpty leaves it out.
        if (row.token != Token::Never)
            EXPECT_EQ(Exchange(client, row, QString()).headers.contains("access-token"), row.token == Token::Always);
    });
}

// A row gives either a fault or a base. The base is called whenever there is no fault, so it must
// not be empty then.
struct Trouble {
    const char* name;
    int code;
    std::optional<Fault> fault = {};
    std::function<QString()> base = {};
};

class WireTrouble : public Wire, public testing::WithParamInterface<Trouble> {};

TEST_P(WireTrouble, EveryCallReportsItsCodeExactlyOnce)
{
    const Trouble& trouble = GetParam();
    if (auto fault = trouble.fault) {
        // One script has to last through both tables.
        fault->times = Fault::kAlways;
        service.Script(CloudService::kAnyPath, *fault);
    } else {
        PointBasesAt(trouble.base());
    }

    ForEachCall([&](auto& client, const auto& row) {
        // An upscaling job is announced only when it has been accepted.
        const bool answered =
            row.answer && !cloud::IsLoginExpired(trouble.code) && row.answer->signal != "submitMediaProcessFinished";
        // A refusal's body still reaches the caller, who can read its code; only a call that ended
        // in kFailCode returns nothing.
        if (const auto body = Call(client, row, kToken))
            EXPECT_EQ(body->isEmpty(), trouble.code == cloud::kFailCode);

        // With code 20001 a call that has a signal of its own emits httpError first and that
        // signal second. When the login has expired, httpError is all there is.
        const auto emitted = Await(answered ? 2 : 1);
        ASSERT_EQ(emitted.size(), answered ? 2 : 1);
        EXPECT_EQ(emitted[0].signal, "httpError");
        EXPECT_EQ(emitted[0].arguments[0], trouble.code);
        EXPECT_NE(emitted[0].arguments[1], "");
        if (!answered)
            return;
        EXPECT_EQ(emitted[1].signal, row.answer->signal);
        // The few signals that begin with a job's id or a flag carry no code; they give 0 or false.
        const QVariant first = row.answer->arguments[0];
        // Read from the good reply: a first argument of integer 0 is a code, so code 20001 is
        // expected in its place. A job id such as 12, or true, is no code, and 0 or false is
        // expected instead.
        const bool carriesCode = first.typeId() == QMetaType::Int && first == 0;
        EXPECT_EQ(emitted[1].arguments[0].toInt(), carriesCode ? trouble.code : 0);
        // The generation id must come back even on failure, so that a caller can tell which of its
        // requests failed.
        if (row.headers.contains("Gen_1"))
            EXPECT_EQ(emitted[1].arguments.last(), "Gen_1");
    });
    // Gives a late second report time to arrive; without the wait, "exactly once" would not be
    // shown.
    test::RunEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Await(0).size(), 0);
    if (!trouble.fault)
        EXPECT_EQ(service.Requests().size(), 0);
}

// The first argument is left empty on purpose, so the suite has no prefix. The names end up in the
// test names, so they must be unique and free of spaces. An unreadable page, a 502, a closed port
// and an empty address all end in the same code.
INSTANTIATE_TEST_SUITE_P(
    , WireTrouble,
    testing::Values(Trouble{"Refusal", 20001, Fault{.code = 20001}}, Trouble{"NoLogin", 40301, Fault{.code = 40301}},
                    Trouble{"ExpiredLogin", 40302, Fault{.code = 40302}},
                    Trouble{"HtmlBody", -10002, Fault{.body = "<html>Please sign in to the Wi-Fi</html>"}},
                    Trouble{"ServerError", -10002, Fault{.status = 502}},
                    Trouble{"ClosedPort", -10002, {}, CloudService::ClosedUrl},
                    Trouble{"NoAddress", -10002, {}, [] { return QString(); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(Wire, AHangTimesEachKindOfCallOutOnce)
{
    service.Script(CloudService::kAnyPath, {.hang = true, .times = Fault::kAlways});
    async.submitImageAgentTask("p", 8, 6, 1, {}, kToken, "Gen_1");
    // The password contains the watched word too, so this call also shows that passwords stay out
    // of the log.
    blocking.PhonePasswordLogin("ann", "SECRET");
    EXPECT_EQ(test::OnWorker(
                  [&] { return blocking.textToImageAgentSubmitGenerate(kToken, 1, "p", "", "", "", {}, "Gen_2"); }),
              "");
    test::RunEventsFor(std::chrono::milliseconds(200));

    constexpr char kLate[] = "服务没有及时响应，请稍后重试";
    const auto timedOut = Emitted("httpError", -10001, kLate);
    const QList expected{timedOut, Emitted("phonePasswordLogin", -10001, kLate, "", "", ""),
                         timedOut, Emitted("submitGenerateImageFinished", -10001, kLate, "Gen_2"),
                         timedOut, Emitted("submitImageAgentTaskFinished", -10001, kLate, 0, "Gen_1")};
    // The three calls may time out in any order, so order is ignored but repeats are counted:
    // httpError must appear exactly three times among the six.
    EXPECT_TRUE(std::ranges::is_permutation(Await(6), expected));
}

// Without a fault the test uses a closed address, which is how the refused connection is made.
struct Unanswered {
    const char* name;
    int code;
    const char* said;
    std::optional<Fault> fault = {};
};

class WireUnanswered : public Wire, public testing::WithParamInterface<Unanswered> {};

// Callers show the message of a failed call as its reason.
TEST_P(WireUnanswered, AFailedCallSaysWhetherTheServiceAnswered)
{
    const Unanswered& trouble = GetParam();
    if (auto fault = trouble.fault) {
        fault->times = Fault::kAlways;
        service.Script(CloudService::kAnyPath, *fault);
    } else {
        PointBasesAt(CloudService::ClosedUrl());
    }
    EXPECT_EQ(test::OnWorker(
                  [&] { return blocking.textToImageAgentSubmitGenerate(kToken, 1, "p", "", "", "", {}, "Gen_2"); }),
              "");
    async.submitImageAgentTask("p", 8, 6, 1, {}, kToken, "Gen_1");

    const QString said = trouble.said;
    const auto error = Emitted("httpError", trouble.code, said);
    const QList expected{error, Emitted("submitGenerateImageFinished", trouble.code, said, "Gen_2"), error,
                         Emitted("submitImageAgentTaskFinished", trouble.code, said, 0, "Gen_1")};
    const auto emitted = Await(4);
    // The comparison yields only true or false, so the emissions are printed to show what
    // differed.
    EXPECT_TRUE(std::ranges::is_permutation(emitted, expected)) << testing::PrintToString(emitted);
}

// A refused connection and a broken reply share a code, and only the message tells the user
// whether to check the network or try later. The time-out has a code of its own.
INSTANTIATE_TEST_SUITE_P(
    , WireUnanswered,
    testing::Values(Unanswered{"RefusedConnection", -10002, "无法连接服务，请检查网络后重试"},
                    Unanswered{"InternalServerError", -10002, "服务出错，请稍后重试", Fault{.status = 500}},
                    Unanswered{"BadGateway", -10002, "服务出错，请稍后重试", Fault{.status = 502}},
                    Unanswered{"UnreadableReply", -10002, "服务出错，请稍后重试",
                               Fault{.body = "<html>Please sign in to the Wi-Fi</html>"}},
                    Unanswered{"NoAnswerInTime", -10001, "服务没有及时响应，请稍后重试", Fault{.hang = true}}),
    [](const auto& info) { return info.param.name; });

} // namespace
