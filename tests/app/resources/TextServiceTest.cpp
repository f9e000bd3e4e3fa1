/*
 * Checks how text is requested from the service, how the reply is read, and how concept documents
 * are turned into prompts and back. Each request test first builds a CloudService and may script a
 * fault on a path. It then either runs a ScriptGenerationTask, whose whole reply comes back in one
 * report, or starts a TextEventStream, whose pieces Listen gathers in a Heard until the stream
 * ends. The parameterised fixtures repeat the same checks for each kind of trouble and for streams
 * with and without a started request queue. The SceneDocs and SceneParse tests need no service and
 * call SceneDocDataUtil directly.
 */
#include "resources/ai/TextService.h"
#include "resources/ai/SceneDocDataUtil.h"
#include "support/CloudService.h"
#include "support/TaskReport.h"
#include "support/Wait.h"
#include "transport/HttpAsyncRequestManager.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace {

using test::CloudService;
using test::Fault;

// Environment variable holding the base address of the text service. TextTrouble overwrites it in
// SetUp, when its service member already exists, so the address given there is the one in force.
constexpr char kTextBase[] = "U7_TEXT_BASE";

/// A short reply whose Chinese characters and events a split can cut anywhere.
const QByteArray kShortDocument = QString(R"(答：{"result": {"style": "明亮", "actions": ["拿起"]}})").toUtf8();
// The two events differ on purpose: one has a space after "data:" and the other has none. No blank
// line follows the second event, so the end of the reply has to complete it.
const QByteArray kShortStream =
    QString(
        "data: {\"stage\": \"reasoning\", \"content\": \"构思\"}\n\ndata:{\"stage\":\"answer\",\"content\":\"夏天\"}")
        .toUtf8();

// The task has no parent, and nothing here keeps the pointer. Callers hand it straight to RunTask
// or to the task manager.
ScriptGenerationTask* NewTask(const QString& id, const QString& prompt, int silenceMs = 5000)
{
    auto* task = new ScriptGenerationTask(id);
    task->prompt = prompt;
    task->silenceLimitMs = silenceMs;
    return task;
}

/// What a page sees of one streamed request.
struct Heard {
    QString reasoning;
    QString answer;
    QStringList failures;
    // Counts the ends instead of noting one, so that a test can tell one end from two when a
    // stream is started again.
    int ends = 0;
};

// The connections have no receiver object, so each lambda runs directly in the thread that emits
// the signal and writes through the reference. The Heard passed in must still exist whenever the
// stream emits.
void Listen(TextEventStream& stream, Heard& heard)
{
    QObject::connect(&stream, &TextEventStream::reasoningPiece,
                     [&heard](const QString& piece) { heard.reasoning += piece; });
    QObject::connect(&stream, &TextEventStream::answerPiece, [&heard](const QString& piece) { heard.answer += piece; });
    QObject::connect(&stream, &TextEventStream::failed, [&heard](const QString& text) { heard.failures << text; });
    QObject::connect(&stream, &TextEventStream::ended, [&heard] { ++heard.ends; });
}

Heard Stream(const QString& path, const QString& prompt, int silenceMs = 5000)
{
    TextEventStream stream;
    stream.silenceLimitMs = silenceMs;
    Heard heard;
    Listen(stream, heard);
    stream.Start(path, prompt);
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that returns a
    // value. After a timeout the caller still gets whatever was heard so far.
    EXPECT_TRUE(test::WaitUntil([&heard] { return heard.ends > 0; }));
    return heard;
}

TEST(TextService, TheDocumentRequestSendsThePromptAndTheWholeReplyComesBackWithTheTaskId)
{
    CloudService service;
    const auto report = test::RunTask(NewTask("0", "冰镇柠檬茶"));

    ASSERT_EQ(report.code, 0);
    EXPECT_EQ(report.data.toString(), "0");
    const auto requests = service.Requests(textservice::kJsonCompletionPath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "{\n    \"prompt\": \"冰镇柠檬茶\"\n}\n");
    EXPECT_EQ(requests[0].headers.value("content-type"), "application/json");
    EXPECT_FALSE(requests[0].headers.contains("accept"));
    EXPECT_FALSE(requests[0].headers.contains("token"));

    OneDocPage page;
    ASSERT_TRUE(SceneDocDataUtil::ParseDocumentStr(report.message, page));
    EXPECT_EQ(page.subject, "冰镇柠檬茶");
    // Scene items are joined with "; " after each one, the last included, hence the trailing
    // separator.
    EXPECT_EQ(page.scene, "厨房台面; 户外野餐; ");
    EXPECT_EQ(page.actions, QStringList({"拿起产品", "倒入杯中"}));
}

TEST(TextService, ADocumentCutAtAnyByteArrivesWhole)
{
    CloudService service;
    // Runs from 1 to size - 1, so both parts of the reply hold at least one byte. The first
    // character takes three bytes in UTF-8, so cuts at 1 and 2 fall inside it; decoding each part
    // by itself would spoil it.
    for (int at = 1; at < kShortDocument.size(); ++at) {
        service.Script(textservice::kJsonCompletionPath, {.body = kShortDocument, .splitAt = at});
        const auto report = test::RunTask(NewTask("0", "p"));
        ASSERT_EQ(report.code, 0) << at;
        ASSERT_EQ(report.message, QString::fromUtf8(kShortDocument)) << at;
    }
}

TEST(TextService, TwoRequestsAtOnceEachGetTheirOwnReply)
{
    CloudService service;
    std::map<QString, QString> subjects;
    // As the context of the connections, it has the lambda run in this test's thread even if a
    // task emits from another, so the map needs no lock. Declared after the map, it is destroyed
    // first, which cuts the connections before the map goes.
    QObject receiver;
    for (const QString id : {"0", "1"}) {
        auto* task = NewTask(id, "商品" + id);
        QObject::connect(task, &BackgroundTask::taskFinished, &receiver,
                         [&subjects](int, const QString& text, const QVariant& data) {
                             OneDocPage page;
                             // The result is not looked at here: a reply that does not parse
                             // leaves the subject empty, and the comparisons below then fail.
                             SceneDocDataUtil::ParseDocumentStr(text, page);
                             subjects[data.toString()] = page.subject;
                         });
        BackgroundTaskManager::GetInstance()->RegisterTask(task);
    }
    ASSERT_TRUE(test::WaitUntil([&subjects] { return subjects.size() == 2; }));
    EXPECT_EQ(subjects["0"], "商品0");
    EXPECT_EQ(subjects["1"], "商品1");
}

/// A way for the service to fail; the base address is the service's unless `base` gives another.
struct Trouble {
    const char* name;
    int code;
    Fault fault;
    // A function and not a string, so that the address is worked out in SetUp while the test runs,
    // not when the table of values is built.
    std::function<QString()> base = {};
};

class TextTrouble : public testing::TestWithParam<Trouble> {
protected:
    void SetUp() override
    {
        const Trouble& trouble = GetParam();
        // Set for any path, because the two tests of this fixture call different ones: the
        // document request and the stream.
        service.Script(CloudService::kAnyPath, trouble.fault);
        if (trouble.base)
            qputenv(kTextBase, trouble.base().toUtf8());
    }
    // gtest calls this even after a failed assertion, and before the service member is destroyed.
    void TearDown() override { service.Release(); }

    CloudService service;
};

TEST_P(TextTrouble, TheDocumentRequestReportsAFailureWithoutText)
{
    // The limit of 300 ms keeps the Silence case short. That case alone expects kSilentCode; the
    // other four end with kFailedCode.
    const auto report = test::RunTask(NewTask("3", "p", 300));
    EXPECT_EQ(report.code, GetParam().code);
    EXPECT_EQ(report.message, "");
    EXPECT_EQ(report.data.toString(), "3");
}

// The page is only told that the stream has ended, so that it keeps what it has shown.
TEST_P(TextTrouble, TheStreamOnlyEnds)
{
    const Heard heard = Stream(textservice::kDocumentPath, "p", 300);
    EXPECT_TRUE(heard.failures.isEmpty()) << heard.failures.join('|').toStdString();
    EXPECT_EQ(heard.answer, "");
    EXPECT_EQ(heard.ends, 1);
}

// The empty first argument gives the tests no prefix. In the last two entries the address itself
// makes the request fail, so their fault keeps its defaults.
INSTANTIATE_TEST_SUITE_P(, TextTrouble,
                         testing::Values(Trouble{"ServerError", textservice::kFailedCode, Fault{.status = 500}},
                                         Trouble{"CutReply", textservice::kFailedCode, Fault{.cut = true}},
                                         Trouble{"Silence", textservice::kSilentCode, Fault{.hang = true}},
                                         Trouble{"ClosedPort", textservice::kFailedCode, {}, CloudService::ClosedUrl},
                                         Trouble{"NoAddress", textservice::kFailedCode, {}, [] { return QString(); }}),
                         [](const auto& info) { return info.param.name; });

TEST(TextStream, ReasoningAndAnswerPiecesArriveInOrderOnEveryPath)
{
    CloudService service;
    for (const char* path : {textservice::kDocumentPath, textservice::kScriptPath, textservice::kLyricsPath}) {
        const Heard heard = Stream(path, "夏天");
        EXPECT_EQ(heard.reasoning, "正在构思") << path;
        EXPECT_EQ(heard.answer, "关于夏天") << path;
        EXPECT_TRUE(heard.failures.isEmpty()) << path;
        // The service lives through the whole loop and records requests by path, so the last one
        // for this path belongs to the stream just heard.
        const auto request = service.Requests(path).last();
        EXPECT_EQ(request.headers.value("accept"), "text/event-stream");
        EXPECT_EQ(request.headers.contains("u7-software-version"), QString(path) == textservice::kScriptPath) << path;
    }
}

/// A stream is read on the request queue's thread once the application has started the queue, and on the page's
/// before.
class TextStreamOnEitherThread : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            HttpAsyncRequestManager::getInstance()->initialize(2, 2);
    }
    // Runs for both parameters, so a queue started for one test is not carried into the next,
    // which may need to run without it.
    void TearDown() override { HttpAsyncRequestManager::releaseInstance(); }
};

TEST_P(TextStreamOnEitherThread, EventsCutAtAnyByteArriveWhole)
{
    CloudService service;
    // The cuts also fall inside the word "data", between the two line breaks that part the events,
    // and inside a character. None of them may lose or double a piece.
    for (int at = 1; at < kShortStream.size(); ++at) {
        service.Script(textservice::kDocumentPath, {.body = kShortStream, .splitAt = at});
        const Heard heard = Stream(textservice::kDocumentPath, "p");
        ASSERT_EQ(heard.reasoning, "构思") << at;
        ASSERT_EQ(heard.answer, "夏天") << at;
        ASSERT_TRUE(heard.failures.isEmpty()) << at;
    }
}

TEST(TextStream, AnUnknownStageFailsAndAnEventThatIsNoObjectIsIgnored)
{
    CloudService service;
    // The four events are an array, text that is no JSON, a valid answer, and an object whose
    // stage is neither reasoning nor answer. The first two leave no trace, while the last gives
    // the failure text and its "b" is not added to the answer.
    service.Script(textservice::kDocumentPath,
                   {.body = "data: [1]\n\ndata: not json\n\ndata: {\"stage\": \"answer\", \"content\": \"a\"}\n\n"
                            "data: {\"stage\": \"\", \"content\": \"b\"}\n\n"});
    const Heard heard = Stream(textservice::kDocumentPath, "p");
    EXPECT_EQ(heard.answer, "a");
    EXPECT_EQ(heard.failures, QStringList{"出错了..."});
}

TEST_P(TextStreamOnEitherThread, ASecondRequestEndsTheFirstBeforeItIsSent)
{
    CloudService service;
    service.Script(textservice::kDocumentPath, {.hold = true});
    TextEventStream stream;
    Heard heard;
    Listen(stream, heard);
    stream.Start(textservice::kDocumentPath, "first");
    // The first request must have reached the service before the second starts; otherwise the
    // count taken below would say nothing about their order.
    ASSERT_TRUE(test::WaitUntil([&service] { return service.Requests(textservice::kDocumentPath).size() == 1; }));

    // Stays at -1 until the first end. The lambda then stores the number of requests seen by the
    // service, and the end of the second request no longer changes it. A value of 1 means that the
    // second had not arrived when the first ended.
    int requestsWhenFirstEnded = -1;
    QObject::connect(&stream, &TextEventStream::ended, [&] {
        if (requestsWhenFirstEnded < 0)
            requestsWhenFirstEnded = int(service.Requests(textservice::kDocumentPath).size());
    });
    stream.Start(textservice::kDocumentPath, "second");
    ASSERT_TRUE(test::WaitUntil([&heard] { return heard.ends == 2; }));
    // The held reply is let go only after both ends were heard, so the second request cannot have
    // depended on the first being answered.
    service.Release();
    EXPECT_EQ(requestsWhenFirstEnded, 1);
    EXPECT_EQ(heard.answer, "关于second");
    EXPECT_TRUE(heard.failures.isEmpty());
}

TEST_P(TextStreamOnEitherThread, ASilentServiceLeavesTheWindowAnsweringWhileEachCallWaitsOutItsLimit)
{
    using namespace std::chrono_literals;
    CloudService service;
    // Two uses of the fault: one for the PostJson call and one for the stream, which wait at the
    // same time.
    service.Script(CloudService::kAnyPath, {.hang = true, .times = 2});
    const test::Heartbeat heartbeat;
    const QObject context;
    std::optional<cloud::text::Reply> whole;
    cloud::text::PostJson(QUrl(service.Url("/v1/chat/completions")), "{}", {{"access-token", "t"}}, 600ms, &context,
                          [&whole](const cloud::text::Reply& reply) { whole = reply; });
    TextEventStream stream;
    stream.silenceLimitMs = 600;
    Heard heard;
    Listen(stream, heard);
    stream.Start(textservice::kDocumentPath, "p");

    ASSERT_TRUE(test::WaitUntil([&] { return whole && heard.ends == 1; }, 10s));
    EXPECT_EQ(whole->end, cloud::text::End::Silent);
    EXPECT_TRUE(heard.failures.isEmpty());
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    // Half of the 600 ms limit: a call that blocked this thread until its limit would leave a
    // longer gap than this.
    EXPECT_LT(heartbeat.LongestGap(), 300ms);
    EXPECT_GE(heartbeat.Beats(), 10);
}

INSTANTIATE_TEST_SUITE_P(, TextStreamOnEitherThread, testing::Bool(),
                         [](const auto& info) { return info.param ? "OnTheQueue" : "OnThePage"; });

// The selling point contains "%3" on purpose. If the prompt were filled by one QString::arg call
// after another, a later call would replace that mark inside text already inserted.
ArticleInfo Drink(int length)
{
    return {"清泉", "饮料", "低糖, 100%3天然", "学生", "US (美国)", "en", "产品口播", length};
}

TEST(SceneDocs, TheConceptPromptFillsEachFieldOnceAndAsksForClipsByLength)
{
    const QString prompt = SceneDocDataUtil::ComposePrompt(Drink(9));
    EXPECT_TRUE(prompt.startsWith("有一样饮料商品，名称是清泉，它的卖点是低糖, 100%3天然。该商品针对的目标受众是学生。"
                                  "需要拍摄一段广告视频，视频的形式为产品口播。"));
    EXPECT_TRUE(prompt.contains("视频内容长度在9秒，包含2-3个剪辑。用json格式返回结果文档"));
    EXPECT_TRUE(prompt.endsWith("请确保json元素名称格式的正确。"));
    // Together with the 9 seconds above this fixes the border: 9 asks for 2-3 clips, 10 already
    // for 3-4.
    for (const int length : {10, 15})
        EXPECT_TRUE(SceneDocDataUtil::ComposePrompt(Drink(length)).contains("秒，包含3-4个剪辑。")) << length;

    const QString optimise = SceneDocDataUtil::ComposeOptimizePrompt("一瓶%1水", 12);
    EXPECT_TRUE(optimise.startsWith("现在有一段商品描述信息如下：一瓶%1水。请根据这段商品信息"));
    EXPECT_TRUE(optimise.contains("视频内容长度在12秒，包含3-4个剪辑。"));
}

struct ParseCase {
    const char* name;
    const char* reply;
    bool parses;
    OneDocPage expected; ///< Starting from kBefore.
};

// Every field is filled, so a field that the parser clears or overwrites can be told from one it
// leaves alone.
const OneDocPage kBefore{"旧风格", "旧场景", "旧主体", "旧光线", "旧镜头", "旧音色", {"旧动作"}, "旧旁白", "旧音乐"};

class SceneParse : public testing::TestWithParam<ParseCase> {};

TEST_P(SceneParse, ReadsTheResultOrLeavesThePageAsItWas)
{
    OneDocPage page = kBefore;
    EXPECT_EQ(SceneDocDataUtil::ParseDocumentStr(QString::fromUtf8(GetParam().reply), page), GetParam().parses);
    EXPECT_EQ(SceneDocDataUtil::DocumentToStr(page), SceneDocDataUtil::DocumentToStr(GetParam().expected));
    // Compared separately because the storyboard text has no label for the subject, so the
    // comparison above cannot notice a difference in it.
    EXPECT_EQ(page.subject, GetParam().expected.subject);
}

// A reply may be wrapped in prose and a code fence. An action is a text or an object with a
// description; the number 3 still takes its place in the list, as an empty entry. When the result
// parses, absent fields are emptied, but scene and lens keep their old value if they are neither
// text nor a filled list, as with [] and 5. When it does not parse, the whole page stays as it
// was.
INSTANTIATE_TEST_SUITE_P(
    , SceneParse,
    testing::Values(
        ParseCase{"FencedInProse",
                  "好的：\n```json\n{\"result\": {\"style\": \"s\", \"scene\": [\"a\", \"b\"], \"subject\": \"j\", "
                  "\"lighting\": \"l\", \"lens\": \"wide\", \"voiceover_style\": \"v\", \"actions\": "
                  "[{\"description\": \"x\"}, \"y\", 3], \"voiceover\": \"o\", \"background_music\": \"m\"}}\n```",
                  true,
                  {"s", "a; b; ", "j", "l", "wide", "v", {"x", "y", ""}, "o", "m"}},
        ParseCase{"SceneAndLensKeptWhenNeitherTextNorItems",
                  R"({"result": {"scene": [], "lens": 5}})",
                  true,
                  {"", "旧场景", "", "", "旧镜头", "", {}, "", ""}},
        ParseCase{"NoClosingBrace", "{\"result\": {\"style\": \"s\"", false, kBefore},
        ParseCase{"ErrorBodyWithoutResult", R"({"error": "rate limited"})", false, kBefore},
        ParseCase{"ResultThatIsNoObject", R"({"result": "x"})", false, kBefore},
        ParseCase{"Empty", "", false, kBefore}),
    [](const auto& info) { return info.param.name; });

TEST(SceneDocs, TheStoryboardOfAnEmptyConceptHasEveryLabelInOrder)
{
    // Text fields end with a blank line. The actions differ: their label has its own line, each
    // action follows on a line, and no blank line comes after them.
    EXPECT_EQ(SceneDocDataUtil::DocumentToStr({}),
              "[风格]: \n\n[场景]: \n\n[音色音调]: \n\n[镜头]: \n\n[光线]: \n\n[动作]:\n[旁白]: \n\n[背景音乐]: \n\n");
    OneDocPage page;
    page.actions = {"a", "b"};
    EXPECT_TRUE(SceneDocDataUtil::DocumentToStr(page).contains("[动作]:\na\nb\n[旁白]: "));
}

} // namespace
