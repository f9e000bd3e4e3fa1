#include "api/CloudRecords.h"

#include <QJsonObject>
#include <gtest/gtest.h>

// Each record read from the shapes of reply that the service gives, and from malformed ones. Bodies are written with
// single quotes, which are easier to read in a table.

namespace {

QByteArray Body(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

template <typename Record>
struct ReplyCase {
    const char* body;
    Record expected;
};

constexpr char kNoJson[] = "<html><body>502 Bad Gateway</body></html>";

TEST(TransferStatusReply, ReadsTheFiguresOfBothFormsAndTheQueue)
{
    const ReplyCase<std::optional<TransferTaskStatus>> cases[] = {
        {"{'code':0,'result':{'progress':0.25,'stop_signal':false}}", TransferTaskStatus{.code = 0, .progress = 0.25}},
        {"{'code':0,'result':{'progress':1,'stop_signal':true}}",
         TransferTaskStatus{.code = 0, .progress = 1, .finished = true}},
        // The older form gives the figures beside the code.
        {"{'code':0,'progress':0.5,'stop_signal':true}",
         TransferTaskStatus{.code = 0, .progress = 0.5, .finished = true}},
        {"{'code':2,'result':3}", TransferTaskStatus{.code = 2, .tasksAhead = 3}},
        {"{'result':{'progress':0.5}}", TransferTaskStatus{.progress = 0.5}},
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

TEST(MediaProcessReplies, ReadSubmissionsDetailsAndRefusals)
{
    const ReplyCase<MediaProcessReply> cases[] = {
        {"{'code':0,'msg':'ok','data':{'id':42}}", {.read = true, .code = 0, .msg = "ok", .data = {.id = 42}}},
        {"{'code':0,'msg':'ok','data':{'id':7,'processCode':'P7','processStatus':'Complete','processProgress':'100',"
         "'superResolution':{'inputMediaCover':{'previewUrl':'http://c/7.png'},'outputMedia':{'previewUrl':'http://o/"
         "7.mp4'}}}}",
         {.read = true,
          .code = 0,
          .msg = "ok",
          .data = {.id = 7,
                   .processCode = "P7",
                   .processStatus = "Complete",
                   .processProgress = "100",
                   .superResolutionCoverUrl = "http://c/7.png",
                   .superResolutionOutputUrl = "http://o/7.mp4"}}},
        {"{'code':0,'msg':'ok','data':{'id':8,'processStatus':'InProgress','processProgress':'40'}}",
         {.read = true,
          .code = 0,
          .msg = "ok",
          .data = {.id = 8, .processStatus = "InProgress", .processProgress = "40"}}},
        {"{'code':0,'data':{'processStatus':'Complete','videoErase':{'outputMedia':{'previewUrl':'http://o/e.mp4'}}}}",
         {.read = true, .code = 0, .data = {.processStatus = "Complete", .videoEraseOutputUrl = "http://o/e.mp4"}}},
        {"{'code':40301,'msg':'expired'}", {.read = true, .code = 40301, .msg = "expired"}},
        {"{'data':{'id':3}}", {.read = true, .data = {.id = 3}}},
        {"{}", {}},
        {kNoJson, {}},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        const MediaProcessReply reply = MediaProcessReply::FromReply(Body(body));
        EXPECT_EQ(reply, expected);
        EXPECT_EQ(reply.Accepted(), expected.code == 0);
    }
}

TEST(MediaProcessReplies, ListARowForEachElement)
{
    const ReplyCase<std::vector<MediaProcessDetail>> cases[] = {
        {"{'code':0,'data':{'mediaProcessList':[{'id':1,'processStatus':'Complete'},5,{'id':2,'processCode':'P2'}]}}",
         {{.id = 1, .processStatus = "Complete"}, {}, {.id = 2, .processCode = "P2"}}},
        {"{'code':0,'data':{'mediaProcessList':[]}}", {}},
        {"{'code':0,'data':{}}", {}},
        {kNoJson, {}},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(MediaProcessList::FromReply(Body(body)).items, expected);
    }
}

TEST(DeletionReplies, AreDeletedOnlyOnTheServicesWord)
{
    const ReplyCase<DeletionReply> cases[] = {
        {"{'code':0,'msg':'ok','data':'删除成功'}", {.read = true, .code = 0, .msg = "ok", .data = "删除成功"}},
        {"{'code':0,'msg':'ok','data':'记录不存在'}", {.read = true, .code = 0, .msg = "ok", .data = "记录不存在"}},
        {"{'code':500,'msg':'busy','data':'删除成功'}", {.read = true, .code = 500, .msg = "busy", .data = "删除成功"}},
        {"{'data':'删除成功'}", {.read = true, .data = "删除成功"}},
        {"{'code':0,'data':{'ok':true}}", {.read = true, .code = 0}},
        {kNoJson, {}},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        const DeletionReply reply = DeletionReply::FromReply(Body(body));
        EXPECT_EQ(reply, expected);
        EXPECT_EQ(reply.Deleted(), &expected == &cases[0].expected);
    }
}

TEST(ChatCompletionReplies, ReadTheFirstChoicesMessage)
{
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
    EXPECT_EQ(ChatCompletionReply::ObjectIn(R"({"items":[1]})"), QJsonObject({{"items", QJsonArray{1}}}));
    EXPECT_EQ(ChatCompletionReply::ObjectIn("[1]"), std::nullopt);
    EXPECT_EQ(ChatCompletionReply::ObjectIn("Here are the items."), std::nullopt);
}

TEST(PictureSuitePlans, ReadBothFormsOfTheListInsideTheText)
{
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
