/*
 * Drives the text service's chat call against a scripted CloudService and checks both directions:
 * the exact body and headers that go out, and the record made of each kind of reply. A test
 * scripts a Fault for the chat path, Ask runs the waiting call on a worker, and the test then
 * compares the returned ChatAnswer or the requests the service has logged.
 */
#include "api/TextClient.h"
#include "support/CloudService.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using cloud::text::ChatAnswer;
using test::CloudService;
using test::Fault;

constexpr char kChatPath[] = "/chat/completions";

cloud::text::ChatRequest Question()
{
    return {.model = "vision-1",
            .content = QJsonArray{QJsonObject{{"type", "text"}, {"text", "你好"}}},
            .schemaName = "video_scripts",
            .schema = QJsonObject{{"type", "object"}},
            .temperature = 0.5,
            .maxTokens = 1500};
}

ChatAnswer Ask(const QString& url, const cloud::text::ChatRequest& request = Question())
{
    // The short limit is what ends the "no answer" case below, whose reply never comes; that row
    // costs the whole 400 ms.
    return test::OnWorker([&] { return cloud::text::AskChatAndWait(QUrl(url), request, "tok-1", 400ms); });
}

TEST(ChatCompletion, TheQuestionGoesOutCompactWithTheTokenAndOnlyTheGivenKeys)
{
    CloudService service;
    service.Script(kChatPath, {.body = QByteArray(R"({"choices":[{"message":{"content":"{}"}}]})")});
    cloud::text::ChatRequest request = Question();
    Ask(service.Url(kChatPath), request);
    // An unset limit must leave the key out of the body, not send it as null or 0.
    request.maxTokens.reset();
    Ask(service.Url(kChatPath), request);

    const auto sent = service.Requests(kChatPath);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(QString::fromUtf8(sent[0].body),
              R"({"max_tokens":1500,"messages":[{"content":[{"text":"你好","type":"text"}],"role":"user"}],)"
              R"("model":"vision-1","response_format":{"json_schema":{"name":"video_scripts","schema":)"
              R"({"type":"object"}},"type":"json_schema"},"temperature":0.5})");
    EXPECT_EQ(sent[0].headers.value("access-token"), "tok-1");
    EXPECT_EQ(sent[0].headers.value("content-type"), "application/json");
    EXPECT_FALSE(sent[1].body.contains("max_tokens"));
}

TEST(ChatCompletion, EachWayTheReplyEndsIsItsOwnRecord)
{
    // A row that leaves out the last field expects empty content, so a reply that is no answer
    // must not leak text into it.
    struct Case {
        const char* name;
        Fault fault;
        ChatAnswer::End end;
        int status;
        QString errorName;
        QString replyText;
        QString content = {};
    };
    // The content is JSON held in a string: replyText keeps the escaped bytes as received, while
    // content is unescaped once, to {"items":[]}.
    const QByteArray answered = R"({"choices":[{"message":{"content":"{\"items\":[]}"}}]})";
    const Case cases[] = {
        {"an answer", {.body = answered}, ChatAnswer::End::Content, 200, "NoError", answered, R"({"items":[]})"},
        {"no choices",
         {.body = QByteArray(R"({"choices":[]})")},
         ChatAnswer::End::NoChoices,
         200,
         "NoError",
         R"({"choices":[]})"},
        {"an error page", {.body = QByteArray("<html>")}, ChatAnswer::End::Unreadable, 200, "NoError", "<html>"},
        {"an error status",
         {.status = 500, .body = QByteArray("服务忙")},
         ChatAnswer::End::NetworkFailed,
         500,
         "InternalServerError",
         "服务忙"},
        {"another status", {.status = 203, .body = QByteArray("{}")}, ChatAnswer::End::Status, 203, "NoError", "{}"},
        {"no answer", {.hang = true}, ChatAnswer::End::NetworkFailed, 0, "OperationCanceledError", ""},
    };
    CloudService service;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        service.Script(kChatPath, each.fault);
        const ChatAnswer answer = Ask(service.Url(kChatPath));
        EXPECT_EQ(answer.end, each.end);
        EXPECT_EQ(answer.status, each.status);
        EXPECT_EQ(answer.errorName, each.errorName);
        EXPECT_EQ(answer.replyText, each.replyText);
        EXPECT_EQ(answer.content, each.content);
    }
    service.Release();

    // A refused connection ends as NetworkFailed just as the time-out does; only errorName tells
    // ConnectionRefusedError from OperationCanceledError.
    const ChatAnswer refused = Ask(CloudService::ClosedUrl() + kChatPath);
    EXPECT_EQ(refused.end, ChatAnswer::End::NetworkFailed);
    EXPECT_EQ(refused.errorName, "ConnectionRefusedError");
}

} // namespace
