/*
 * Feeds reply bodies and texts to the readers of the cloud records and compares what they give
 * with the expected values. The tests are mostly tables: each row's text has its quotes turned
 * into JSON's, goes through the record's static reader, and is traced by its body so that a
 * failing row can be told from the others. Malformed input must come back as an ordinary value,
 * such as an empty optional or a default record. The tests share only constants and helpers, so
 * they can run in any order.
 */
#include "api/CloudRecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// Each record read from the shapes of reply that the service gives, and from malformed ones. Bodies are written with
// single quotes, which are easier to read in a table.

namespace {

QByteArray Body(const char* text)
{
    // Every single quote is replaced, so a body cannot hold an apostrophe in its text.
    return QByteArray(text).replace('\'', '"');
}

template <typename Record>
struct ReplyCase {
    const char* body;
    Record expected;
};

constexpr char kNoJson[] = "<html><body>502 Bad Gateway</body></html>";
const CloudReplyStatus kOk{.answered = true, .code = 0, .msg = "ok"};
// For bodies that give a code but no "msg", where kOk would not compare equal.
const CloudReplyStatus kCodeZero{.answered = true, .code = 0};

TEST(TransferStatusReply, ReadsTheFiguresOfBothFormsAndTheQueue)
{
    // `result` comes as an object of figures or as a plain number: with code 2, a `result` of 3
    // means three tasks ahead. `stop_signal` becomes `finished`. Input that holds no JSON object
    // gives an empty optional.
    const ReplyCase<std::optional<TransferTaskStatus>> cases[] = {
        {"{'code':0,'result':{'progress':0.25,'stop_signal':false}}",
         TransferTaskStatus{.reply = kCodeZero, .progress = 0.25}},
        {"{'code':0,'result':{'progress':1,'stop_signal':true}}",
         TransferTaskStatus{.reply = kCodeZero, .progress = 1, .finished = true}},
        // The older form gives the figures beside the code.
        {"{'code':0,'progress':0.5,'stop_signal':true}",
         TransferTaskStatus{.reply = kCodeZero, .progress = 0.5, .finished = true}},
        {"{'code':2,'result':3}", TransferTaskStatus{.reply = {.answered = true, .code = 2}, .tasksAhead = 3}},
        {"{'result':{'progress':0.5}}", TransferTaskStatus{.reply = {.answered = true}, .progress = 0.5}},
        // An empty object is a reply all the same, with no code.
        {"{}", TransferTaskStatus{}},
        {"", std::nullopt},
        {"[1,2]", std::nullopt},
        {kNoJson, std::nullopt},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(TransferTaskStatus::FromReply(Body(body)), expected);
    }
}

TEST(TransferResultReply, ReadsTheAddressWhereThereIsOne)
{
    // Only a `result` that is itself text counts as the address. An object gives an empty one,
    // even with a `url` inside.
    const ReplyCase<QString> cases[] = {
        {"{'code':0,'result':'http://cdn.example/out.mp4'}", "http://cdn.example/out.mp4"},
        {"{'code':0,'result':{'url':'http://cdn.example/out.mp4'}}", ""},
        {"{'code':0}", ""},
        {kNoJson, ""},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(TransferResultInfo::FromReply(Body(body)).result, expected);
    }
}

TEST(DeletionReplies, AreDeletedOnlyOnTheServicesWord)
{
    // The second to fourth rows each spoil one thing: another text under code 0, the right text
    // under code 500, and the right text with no code at all.
    const ReplyCase<DeletionReply> cases[] = {
        {"{'code':0,'msg':'ok','data':'删除成功'}", {.reply = kOk, .data = "删除成功"}},
        {"{'code':0,'msg':'ok','data':'记录不存在'}", {.reply = kOk, .data = "记录不存在"}},
        {"{'code':500,'msg':'busy','data':'删除成功'}",
         {.reply = {.answered = true, .code = 500, .msg = "busy"}, .data = "删除成功"}},
        {"{'data':'删除成功'}", {.reply = {.answered = true}, .data = "删除成功"}},
        {"{'code':0,'data':{'ok':true}}", {.reply = kCodeZero}},
        {kNoJson, {}},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        const DeletionReply reply = DeletionReply::FromReply(Body(body));
        // The same record must come from the decoded object as from the raw bytes. A body that is
        // not JSON decodes to an empty object, so there both readers have to give the default
        // record.
        EXPECT_EQ(reply, expected);
        // As a blocking call hands it over, decoded already.
        EXPECT_EQ(DeletionReply::FromObject(QJsonDocument::fromJson(Body(body)).object()), expected);
        // Only the first row counts as deleted, and it is recognised by its address. That works
        // because the loop binds to the rows by reference; a copy would never match, and a new row
        // must not be put before the first.
        EXPECT_EQ(reply.Deleted(), &expected == &cases[0].expected);
    }
}

TEST(ChatCompletionReplies, ReadTheFirstChoicesMessage)
{
    // In the first row the backslashes survive the raw string, so each \' turns into \" and the
    // content is JSON kept as text inside JSON. `read` tells that an object was found, and
    // `hasChoices` that its list had an element, even one without a message.
    const ReplyCase<ChatCompletionReply> cases[] = {
        {R"({'choices':[{'message':{'content':'{\'items\':[]}'}},{'message':{'content':'second'}}]})",
         {.read = true, .hasChoices = true, .content = "{\"items\":[]}"}},
        {"{'choices':[{'finish_reason':'length'}]}", {.read = true, .hasChoices = true}},
        {"{'choices':[]}", {.read = true}},
        {"{'error':{'message':'quota'}}", {.read = true}},
        {kNoJson, {}},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(ChatCompletionReply::FromReply(Body(body)), expected);
    }
}

TEST(ChatCompletionReplies, FindTheObjectOfAContent)
{
    // The content is parsed as JSON in its own right; an array or plain prose gives no object.
    EXPECT_EQ(ChatCompletionReply::ObjectIn(R"({"items":[1]})"), QJsonObject({{"items", QJsonArray{1}}}));
    EXPECT_EQ(ChatCompletionReply::ObjectIn("[1]"), std::nullopt);
    EXPECT_EQ(ChatCompletionReply::ObjectIn("Here are the items."), std::nullopt);
}

TEST(PictureSuitePlans, ReadBothFormsOfTheListInsideTheText)
{
    // The object may stand amid prose. Under `images` a title of 3 becomes an empty text and a
    // missing description is filled with one, while in the separate lists the number 2 becomes
    // "2". If either list has nothing in it, no titles are kept and `listed` stays unset.
    const ReplyCase<PictureSuitePlan> cases[] = {
        {"Here is the plan: {'result':{'images':[{'title':'主图','description':'白底'},{'title':3}]}} Enjoy.",
         {.titles = {"主图", ""}, .descriptions = {"白底", ""}, .read = true, .listed = true}},
        // The two lists may differ in length; each element is read as text.
        {"{'result':{'图片标题':['主图',2],'图片描述':['白底']}}",
         {.titles = {"主图", "2"}, .descriptions = {"白底"}, .read = true, .listed = true}},
        {"{'result':{'图片标题':['主图'],'图片描述':[]}}", {.read = true}},
        {"{'result':{'images':[]}}", {.read = true}},
        {"{'answer':'none'}", {.read = true}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PictureSuitePlan::FromText(QString::fromUtf8(Body(text))), expected);
    }
}

TEST(PictureSuitePlans, KeepTheParsersWordsForATextWithoutAnObject)
{
    // Three ways to have no object: no braces at all, braces around broken JSON, and a closing
    // brace that comes before the opening one, so that the two enclose nothing.
    for (const char* text : {"no plan today", "{'result': {'images': [}", "} reversed {"}) {
        SCOPED_TRACE(text);
        const PictureSuitePlan plan = PictureSuitePlan::FromText(QString::fromUtf8(Body(text)));
        EXPECT_FALSE(plan.read);
        EXPECT_FALSE(plan.parseError.isEmpty());
        EXPECT_TRUE(plan.titles.isEmpty());
    }
    // Where the parser stopped, inside the object.
    EXPECT_GT(PictureSuitePlan::FromText(QString::fromUtf8(Body("{'result': {'images': [}"))).parseErrorOffset, 0);
}

} // namespace
