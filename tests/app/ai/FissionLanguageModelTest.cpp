/*
 * Checks how the fission chat calls turn a video analysis and a product into model requests, and
 * how the replies become records. The FissionChat tests run a call against CloudService and then
 * read back the logged request: model, token, schema, prompt text and pictures. A derived fixture
 * scripts one faulty reply per case and compares the error text. The tests outside the fixtures
 * exercise the JSON writer and the reply parsers without a service. The model name comes from the
 * process environment, so it has to be set before a call and cleared afterwards.
 */
#include "ai/fission/FissionLanguageModel.h"
#include "ai/fission/VideoAnalysisTools.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

namespace ai = VideoFussionAIInterface;
using test::CloudService;
using test::Fault;

constexpr char kChatPath[] = "/aiPrompt/appChatStream/chat/completions";
constexpr char kToken[] = "token-of-the-user";

// Holds the service and the model name that the calls need. Environment variables outlive a test,
// so TearDown clears both, including the silence limit that just the failure cases set.
class FissionChat : public testing::Test {
protected:
    void SetUp() override { qputenv("U7_CHAT_MODEL", "vision-model-1"); }
    void TearDown() override
    {
        service.Release();
        qunsetenv("U7_CHAT_MODEL");
        qunsetenv("U7_TEXT_SILENCE_SECONDS");
    }

    // Gives an empty object when nothing was sent, because last() on an empty list is undefined; a
    // check then fails on an absent value instead of crashing the run.
    QJsonObject LastRequest() const
    {
        const auto requests = service.Requests(kChatPath);
        return requests.isEmpty() ? QJsonObject() : requests.last().Json();
    }
    QJsonArray LastContent() const
    {
        const QJsonObject body = LastRequest();
        return body["messages"][0]["content"].toArray();
    }
    QString LastPrompt() const { return LastContent().at(0)["text"].toString(); }

    CloudService service;
};

// Builds a reference analysis with the given number of scenes. The ten values of finalResult are
// filled in by position and all differ, so a prompt that swaps two fields is noticed: the second,
// 俯拍, has to turn up as the viewpoint and the third, 厨房, as the scene.
VideoAnalysisResult Reference(int scenes)
{
    VideoAnalysisResult result;
    for (int n = 1; n <= scenes; ++n)
        result.storyboards.push_back({QString("主题%1").arg(n), "场景", "手法", "台词"});
    result.finalResult = {"旧杯子", "俯拍", "厨房", "女生", "特写", "手机", "杯子", "倒水", "清爽", "明亮"};
    return result;
}

FissionGoodsInfo Goods(const QStringList& pictures = {})
{
    FissionGoodsInfo goods;
    goods.imagePaths = pictures;
    // The %2 looks like a QString::arg placeholder. If a later arg() call ran over a prompt that
    // already held the name, it would be replaced; the tests expect 保温杯%2 to come through
    // unchanged.
    goods.goodsName = "保温杯%2";
    goods.targetCustomer = "上班族";
    goods.targetMarket = "国内";
    return goods;
}

TEST(FissionRecords, EveryKeyIsWrittenWithItsTypeAndOddTextsSurvive)
{
    VideoFissionGenerationData data;
    data.goodsInfo.goodsName = "引号\"与\n换行";
    data.duration = 12.25;
    data.keyframeInfos.push_back({3.5, "/k/0.jpg", 0.42, 2, static_cast<SceneCutType>(7)});
    data.sceneChangePoints.push_back({3.5, 0.42, Gradual});

    const QJsonObject json = QJsonDocument::fromJson(data.ToJsonText().toUtf8()).object();

    EXPECT_EQ(json["goodsInfo"]["goodsName"].toString(), "引号\"与\n换行");
    EXPECT_EQ(json["duration"].toDouble(), 12.25);
    EXPECT_EQ(json["keyframeInfos"][0]["cutType"].toString(), "Uniform");
    EXPECT_EQ(json["sceneChangePoints"][0]["cutType"].toString(), "Gradual");
    EXPECT_TRUE(data.ToJsonText().contains("\"storyBoardIndex\": 2,\n"));
    EXPECT_EQ(json["fissionDocument"].toObject().keys(),
              (QStringList{"changeDesc1", "changeDesc2", "docChanges", "newDocuments", "title"}));
    EXPECT_EQ(json["dupDocument"]["sceneDetail"].toObject().size(), 10);
    EXPECT_TRUE(json["dupDocument"]["newDocuments"].isArray());
    EXPECT_EQ(json["newDocDetail"]["stageProp"].toString(), "");
    EXPECT_EQ(ModelName(Seedance2), "Seedance2");
}

TEST_F(FissionChat, TheAnalysisAsksWithTheSchemaTheTokenAndEveryReadableKeyframe)
{
    const QString first = test::MakePicture("fission/key0.jpg");
    // The second keyframe names a file that was not created. It has to drop out together with its
    // caption, which leaves the prompt and two pairs of picture and caption, five entries in all.
    const std::vector<SceneKeyframeInfo> keyframes{{3.5, first, 0.42, 2, HardCut},
                                                   {5, test::ScratchPath("fission/gone.jpg"), 0, 3, Uniform},
                                                   {8, first, 0, 3, Uniform}};
    // The HardCut at 3 and the Gradual at 7 part two scenes; the Uniform points at 5 and 10 do
    // not. Over 10 seconds this gives 0 to 3, 3 to 7 and 7 to 10, which the prompt below must
    // state.
    const std::vector<SceneChangePoint> points{{3, 0.5, HardCut}, {5, 0, Uniform}, {7, 0.3, Gradual}, {10, 0, Uniform}};
    QString error = "untouched";

    const VideoAnalysisResult result = test::OnWorker([&] {
        return ai::analyzeWithMultimodal({"广告", 10, 720, 1280, 30}, keyframes, points, kToken, {}, &error);
    });

    EXPECT_EQ(error, "untouched");
    ASSERT_EQ(result.storyboards.size(), 3U);
    EXPECT_EQ(result.storyboards[2].scene, "场景3");
    EXPECT_EQ(result.finalResult.goodsName, "新goods name");
    const auto logged = service.Requests(kChatPath).last();
    EXPECT_EQ(logged.headers["access-token"], kToken);
    EXPECT_EQ(logged.headers["content-type"], "application/json");
    const QJsonObject body = LastRequest();
    EXPECT_EQ(body["model"].toString(), "vision-model-1");
    EXPECT_EQ(body["temperature"].toDouble(), 0.5);
    EXPECT_EQ(body["max_tokens"].toInt(), 1500);
    EXPECT_EQ(body["response_format"]["json_schema"]["name"].toString(), "video_analysis");
    EXPECT_EQ(body["response_format"]["json_schema"]["schema"]["properties"]["analysis detail"]["properties"]
                  .toObject()
                  .size(),
              10);
    EXPECT_TRUE(LastPrompt().startsWith(
        "你是视频内容分析专家。视频「广告」（时长10.0秒，分辨率720x1280）是一个商品广告视频，有3个分镜。"
        "每个分镜的时间范围是：第1个分镜的开始时间是：0，结束时间是：3;"
        "第2个分镜的开始时间是：3，结束时间是：7;第3个分镜的开始时间是：7，结束时间是：10。\n请为"));
    const QJsonArray content = LastContent();
    ASSERT_EQ(content.size(), 5);
    EXPECT_TRUE(content[1]["image_url"]["url"].toString().startsWith("data:image/jpeg;base64,"));
    // The first 23 characters are the prefix checked above; the rest must decode to the file's
    // exact bytes, so the picture goes out without being encoded anew.
    EXPECT_EQ(QByteArray::fromBase64(content[1]["image_url"]["url"].toString().mid(23).toLatin1()),
              test::ReadFile(first));
    EXPECT_EQ(content[2]["text"].toString(), "(第3.5秒 [硬切,变化度42%],属于第2个分镜。");
    EXPECT_EQ(content[4]["text"].toString(), "(第8.0秒,属于第3个分镜。");
}

TEST_F(FissionChat, ASpanFromTwentySecondsIsDescribedFromItsOwnStartWithTheSubtitles)
{
    const QString picture = test::MakePicture("fission/key20.jpg");
    // These times count from the start of the file, while the prompt counts from the span's start
    // at 20, the last value of the media record. So the cut at 27.5 becomes 7.5, the end at 35
    // becomes 15, and the Uniform point at 23 divides nothing.
    const std::vector<SceneChangePoint> points{{23, 0, Uniform}, {27.5, 0.8, HardCut}, {35, 0, Uniform}};
    const std::vector<SceneKeyframeInfo> keyframes{{27.5, picture, 0.8, 2, HardCut}};

    ai::VideoMediaDesc media{"广告", 15, 720, 1280, 30, 20};
    test::OnWorker([&] { ai::analyzeWithMultimodal(media, keyframes, points, kToken, "你好 世界", nullptr); });

    const QString prompt = LastPrompt();
    EXPECT_TRUE(prompt.contains("第1个分镜的开始时间是：0，结束时间是：7.5;第2个分镜的开始时间是：7.5，结束时间是：15。"
                                "\n\n视频字幕/语音原文：\n你好 世界\n"))
        << qPrintable(prompt);
    EXPECT_EQ(LastContent().at(2)["text"].toString(), "(第7.5秒 [硬切,变化度80%],属于第2个分镜。");
    EXPECT_EQ(LastRequest().value("max_tokens").toInt(), 3000);
}

TEST_F(FissionChat, AShotBeganBeforeTheSpanIsItsFirstSceneAndNoSceneOfItsOwn)
{
    // Shots from 0, 4 and 8 s; the span from 5 to 12 s begins within the second and is cut once, at 8 s.
    const QString video = test::MakeThreeShotVideo("fission/shots.mp4", 4);
    std::vector<SceneChangePoint> points;
    // The span begins at 5 seconds, inside the shot that runs from 4 to 8. The cut at 8 becomes 3
    // and the end at 12 becomes 7. A third scene in the prompt would mean that the span's own
    // start had been counted as a cut.
    const auto keyframes = VideoFussionUtil::detectScenesAndExtractKeyframes(
        points, video, {5000, 12000}, test::ScratchPath("fission/shot-keys"), 4, 160);

    test::OnWorker([&] {
        ai::analyzeWithMultimodal({"三段", 7, 320, 180, 30, 5}, keyframes, points, kToken, {}, nullptr);
    });

    const QString prompt = LastPrompt();
    EXPECT_TRUE(prompt.contains("有2个分镜。每个分镜的时间范围是：第1个分镜的开始时间是：0，结束时间是：3;"
                                "第2个分镜的开始时间是：3，结束时间是：7。"))
        << qPrintable(prompt);
    EXPECT_EQ(LastContent().at(2)["text"].toString(), "(第0.0秒,属于第1个分镜。");
}

TEST_F(FissionChat, ThreeSchemesAndAReplicaComeBackForTheProductWithItsReadablePictures)
{
    const QString picture = test::MakePicture("fission/goods.jpg");
    // The same readable picture stands on both sides of a file that was not created. The duplicate
    // is sent again, and the captions number the pictures that were sent, so the third path is
    // called 第2张图片.
    const FissionGoodsInfo goods = Goods({picture, test::ScratchPath("fission/missing.jpg"), picture});
    QString error;

    const auto schemes =
        test::OnWorker([&] { return ai::rewriteFissionDocuments(goods, Reference(4), kToken, &error); });

    ASSERT_EQ(schemes.size(), 3U);
    EXPECT_EQ(schemes[1].title, "方案2");
    EXPECT_EQ(schemes[1].changeDesc2, "描述2乙");
    ASSERT_EQ(schemes[1].docChanges.size(), 2U);
    EXPECT_EQ(schemes[1].docChanges[0].newDocument, "新场景2");
    EXPECT_EQ(schemes[1].docChanges[0].orgDocument, "");
    EXPECT_EQ(schemes[1].newDocuments.size(), 4U);
    const QJsonObject body = LastRequest();
    EXPECT_FALSE(body.contains("max_tokens"));
    EXPECT_EQ(body["response_format"]["json_schema"]["name"].toString(), "video_scripts");
    const QString prompt = LastPrompt();
    EXPECT_TRUE(
        prompt.startsWith("你是视频编导专家。已有一个参考视频，视频具体拍摄信息描述如下。场景：厨房。拍摄视角：俯拍。"
                          "人物：女生。人物动作：倒水。拍摄方法：特写。拍摄设备：手机。结果：清爽。拍摄道具：杯子。"
                          "风格：明亮。\n该参考视频共有4个分镜"));
    EXPECT_TRUE(prompt.contains("商品名称：保温杯%2。目标客户：上班族。目标市场：国内。请基于"));
    EXPECT_TRUE(prompt.contains("4, 新的分镜剧本。分镜的个数为4个"));
    const QJsonArray content = LastContent();
    ASSERT_EQ(content.size(), 5);
    EXPECT_EQ(content[2]["text"].toString(), "商品的第1张图片。");
    EXPECT_EQ(content[4]["text"].toString(), "商品的第2张图片。");

    const FissionDuplicateDocument replica =
        test::OnWorker([&] { return ai::duplicateFissionDocument(goods, Reference(4), kToken, &error); });

    EXPECT_EQ(error, "");
    EXPECT_EQ(replica.newDocuments.size(), 4U);
    EXPECT_EQ(replica.sceneDetail.goodsName, "保温杯%2");
    EXPECT_EQ(replica.sceneDetail.stageProp, "新stage property");
    EXPECT_TRUE(LastPrompt().contains("替换参考视频中的商品旧杯子为新商品保温杯%2，"));
    const QJsonObject replicaBody = LastRequest();
    // The schema does not ask the model for the goods name, since the replica takes it from the
    // product: sceneDetail.goodsName above is 保温杯%2 and not a value from the reply.
    EXPECT_FALSE(replicaBody["response_format"]["json_schema"]["schema"]["properties"]["analysis detail"]["properties"]
                     .toObject()
                     .contains("goods name"));
}

TEST_F(FissionChat, TheStoryboardIsWrittenFromTheAdjustedDescriptionWithoutPictures)
{
    // The readable picture is there to show that it stays out: the content holds the prompt alone.
    // The second selling point is set while the first is empty, and the prompt must then carry no
    // 次要卖点 section. Of newDocDetail just the scene is filled, so the scene is the one change
    // named.
    VideoFissionGenerationData data;
    data.videoResult = Reference(4);
    data.goodsInfo = Goods({test::MakePicture("fission/unsent.jpg")});
    data.goodsInfo.mainSellingPoint = "保温";
    data.goodsInfo.secondSellingPoint2 = "轻";
    data.newDocDetail.scene = "草地";

    const auto scenes = test::OnWorker([&] { return ai::generateFissionDocuments(data, kToken); });

    ASSERT_EQ(scenes.size(), 4U);
    EXPECT_EQ(scenes[3].scene, "画面4");
    EXPECT_EQ(LastContent().size(), 1);
    const QString prompt = LastPrompt();
    EXPECT_TRUE(prompt.contains("主要卖点：\n保温请基于"));
    EXPECT_FALSE(prompt.contains("次要卖点"));
    EXPECT_TRUE(prompt.contains("商品视频方案对原始视频的方案信息修改为：场景：草地。"));
    EXPECT_TRUE(prompt.contains("分镜的个数为4个，和原视频的分镜个数保持一致。每个分镜"));
}

// One faulty reply and the error it must lead to. An expected "untouched" means that the call
// returns an empty result without writing an error.
struct Trouble {
    const char* name;
    Fault fault;
    QString error;
};

class FissionChatTrouble : public FissionChat, public testing::WithParamInterface<Trouble> {};

TEST_P(FissionChatTrouble, EachCallFailsWithItsTextAndAnEmptyResult)
{
    qputenv("U7_TEXT_SILENCE_SECONDS", "1");
    service.Script(kChatPath, GetParam().fault);
    QString error = "untouched";

    const auto result = test::OnWorker([&] {
        return ai::analyzeWithMultimodal({"v", 5, 1, 1, 1}, {}, {}, kToken, {}, &error);
    });

    EXPECT_EQ(error, GetParam().error);
    EXPECT_TRUE(result.storyboards.empty());
    EXPECT_EQ(result.finalResult.goodsName, "");
}

Fault Body(int status, const char* body)
{
    return {.status = status, .body = QByteArray(body)};
}

// The statuses 401 and 500 are reported as network errors with the reply's body, and a reply that
// does not come has the same wording with nothing after it. Status 203 gets a text of its own that
// names the number. After a 200 the cases go deeper step by step: JSON, choices, content, and JSON
// within the content.
INSTANTIATE_TEST_SUITE_P(
    Replies, FissionChatTrouble,
    testing::Values(Trouble{"Unauthorised", Body(401, R"({"error":"bad token"})"),
                            R"(网络错误: {"error":"bad token"})"},
                    Trouble{"ServerError", Body(500, "down"), "网络错误: down"},
                    Trouble{"Silent", {.hang = true}, "网络错误: "},
                    Trouble{"NoContentStatus", Body(203, "{}"), "API 调用失败: 203"},
                    Trouble{"NotJson", Body(200, "<html>"), "响应 JSON 解析失败"},
                    Trouble{"NoChoices", Body(200, R"({"choices": []})"), "响应无 choices"},
                    Trouble{"EmptyContent", Body(200, R"({"choices": [{"message": {"content": ""}}]})"), "untouched"},
                    Trouble{"ContentNotJson", Body(200, R"({"choices": [{"message": {"content": "好的"}}]})"),
                            "模型输出不是合法的视频分析JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FissionChat, WithoutAModelOrAServiceNothingIsSent)
{
    qunsetenv("U7_CHAT_MODEL");
    QString error;
    EXPECT_TRUE(
        test::OnWorker([&] { return ai::rewriteFissionDocuments(Goods(), Reference(1), kToken, &error); }).empty());
    EXPECT_EQ(error, "未配置豆包(火山引擎)模型，请在 AI 设置中配置");
    EXPECT_TRUE(service.Requests(kChatPath).isEmpty());

    EXPECT_EQ(ai::BuildChatCompletionsUrl("just/a/path/"), "");
    EXPECT_EQ(ai::BuildChatCompletionsUrl("https://chat.example/aiPrompt/appChatStream/"),
              "https://chat.example/aiPrompt/appChatStream/chat/completions");
}

TEST(FissionReplies, OnlyObjectsBecomeRecordsAndTheReplicaKeepsTheNewProductName)
{
    // The number 3 in the list is skipped, and an object with a title alone still becomes a record
    // whose speech is empty. A top-level array instead of an object yields no records.
    const auto scenes = ai::ParseStoryboardItemsReply(R"({"items": [3, {"title": "只有标题"}]})");
    ASSERT_EQ(scenes.size(), 1U);
    EXPECT_EQ(scenes[0].title, "只有标题");
    EXPECT_EQ(scenes[0].speech, "");
    EXPECT_TRUE(ai::ParseStoryboardItemsReply("[1, 2]").empty());

    const auto schemes =
        ai::ParseRewriteSchemesReply(R"({"new_video_script": [{"title": "甲"}, "乙", {"title": "丙"}]})");
    ASSERT_EQ(schemes.size(), 2U);
    EXPECT_TRUE(schemes[0].docChanges.empty());

    // The name passed in wins over the reply's 旧, and it is set even when the reply has no detail
    // at all.
    const auto replica =
        ai::ParseDuplicateReply(R"({"analysis detail": {"goods name": "旧", "result": "好"}})", "新品");
    EXPECT_TRUE(replica.newDocuments.empty());
    EXPECT_EQ(replica.sceneDetail.goodsName, "新品");
    EXPECT_EQ(replica.sceneDetail.result, "好");
    EXPECT_EQ(ai::ParseDuplicateReply("{}", "新品").sceneDetail.goodsName, "新品");
    // The result is optional: text that is not JSON gives none, while an empty object gives an
    // analysis without scenes.
    EXPECT_FALSE(ai::ParseVideoAnalysisReply("not json"));
    EXPECT_TRUE(ai::ParseVideoAnalysisReply("{}")->storyboards.empty());
}

} // namespace
