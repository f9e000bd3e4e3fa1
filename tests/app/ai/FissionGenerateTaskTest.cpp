#include "ai/fission/BackgroundFissionGenerateTask.h"
#include "kit/CloudJob.h"
#include "support/AppCloudPages.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Sandbox.h"
#include "support/TaskReport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using test::CloudService;
using test::Fault;

constexpr char kSubmit[] = "/aiGenerate/submitAiGenerate";
constexpr char kUpload[] = "/storage";

QString File(const QString& name)
{
    return test::WriteFile(test::ScratchPath("fission/task/" + name), name.toUtf8());
}

/// A job of two product pictures and three scenes whose keyframes carry the scene numbers given.
VideoFissionGenerationData Job(const std::vector<int>& keyframeScenes)
{
    VideoFissionGenerationData data;
    data.goodsInfo.goodsName = "保温杯";
    data.goodsInfo.imagePaths = {File("picture1.jpg"), File("picture2.jpg")};
    for (int n = 1; n <= 3; ++n)
        data.fissionDocument.newDocuments.push_back({QString("分镜%1").arg(n), "画面", "动作", "台词"});
    for (int scene : keyframeScenes)
        data.keyframeInfos.push_back({scene * 3.0, File(QString("keyframe%1.jpg").arg(scene)), 0.5, scene, HardCut});
    return data;
}

class FissionGenerateTask : public testing::Test {
protected:
    void SetUp() override
    {
        session.LogIn(service.SignIn());
        CloudJobTimes::Set(CloudJobTimes::Answer, std::chrono::seconds(3));
    }
    void TearDown() override
    {
        service.Release();
        CloudJobTimes::Reset();
    }

    BackgroundFissionGenerateTask* NewTask(const VideoFissionGenerationData& data,
                                           VideoFissionGenerateModel model = NewKling)
    {
        auto* task = new BackgroundFissionGenerateTask("fission-7");
        task->setRatio("9:16");
        task->setQuality("720p");
        task->setModel(model);
        task->setData(data);
        return task;
    }

    /// The bytes of each file that the submission names, in its order.
    QStringList SubmittedFiles() const
    {
        const QJsonObject body = service.Requests(kSubmit).last().Json();
        QStringList files;
        for (const QJsonValue id : body["params"]["imageResources"].toArray())
            files << QString::fromUtf8(service.Uploaded(id.toString().toInt()));
        return files;
    }

    CloudService service;
    test::AppSession session;
};

TEST_F(FissionGenerateTask, PicturesAndOneKeyframeASceneAreUploadedThenTheJobIsSubmitted)
{
    const VideoFissionGenerationData data = Job({1, 2, 3});
    auto* task = NewTask(data);
    const QString prompt = task->DumpDataToJson();

    const test::TaskReport report = test::RunTask(task);

    ASSERT_EQ(report.code, 0) << qPrintable(report.message);
    EXPECT_EQ(report.data.toString(), "fission-7");
    ASSERT_EQ(service.Requests(kSubmit).size(), 1);
    const QJsonObject body = service.Requests(kSubmit).last().Json();
    EXPECT_FALSE(report.message.isEmpty());
    EXPECT_EQ(body["userPrompt"].toString(), prompt);
    EXPECT_EQ(QJsonDocument::fromJson(prompt.toUtf8()).object(), data.ToJson());
    EXPECT_EQ(body["generateType"].toString(), "TextToVideoAgent");
    EXPECT_EQ(body["scopeName"].toString(), "VideoFission");
    const QJsonObject params = body["params"].toObject();
    EXPECT_EQ(params["ratio"].toString(), "9:16");
    EXPECT_EQ(params["quality"].toString(), "720p");
    EXPECT_EQ(params["modelName"].toString(), "NewKling");
    EXPECT_EQ(params["refResourceType"].toString(), "Image");
    EXPECT_EQ(SubmittedFiles(),
              (QStringList{"picture1.jpg", "picture2.jpg", "keyframe1.jpg", "keyframe2.jpg", "keyframe3.jpg"}));
}

TEST_F(FissionGenerateTask, ASceneWithoutAKeyframeUploadsNothingAndOnlyTheFirstModelNamesTheScope)
{
    const test::TaskReport report = test::RunTask(NewTask(Job({1, 3}), Seedance2));

    ASSERT_EQ(report.code, 0) << qPrintable(report.message);
    const QJsonObject body = service.Requests(kSubmit).last().Json();
    EXPECT_EQ(body["params"]["modelName"].toString(), "Seedance2");
    EXPECT_FALSE(body.contains("scopeName"));
    EXPECT_EQ(SubmittedFiles(), (QStringList{"picture1.jpg", "picture2.jpg", "keyframe1.jpg", "keyframe3.jpg"}));
}

struct Trouble {
    const char* name;
    std::function<void(CloudService&, VideoFissionGenerationData&)> arrange;
    QString message;
    bool submits;
};

class FissionGenerateTrouble : public FissionGenerateTask, public testing::WithParamInterface<Trouble> {};

TEST_P(FissionGenerateTrouble, EachFailureIsReportedOnceWithItsText)
{
    VideoFissionGenerationData data = Job({1, 2, 3});
    GetParam().arrange(service, data);
    int reports = 0;
    auto* task = NewTask(data);
    QObject::connect(task, &BackgroundTask::taskFinished, [&reports] { ++reports; });

    const test::TaskReport report = test::RunTask(task);

    EXPECT_EQ(report.code, -1);
    EXPECT_EQ(report.message, GetParam().message);
    EXPECT_EQ(report.data.toString(), "fission-7");
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(service.Requests(kSubmit).size(), GetParam().submits ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, FissionGenerateTrouble,
    testing::Values(
        Trouble{"MissingPicture",
                [](CloudService&, VideoFissionGenerationData& d) {
                    d.goodsInfo.imagePaths[1] = test::ScratchPath("fission/task/gone.jpg");
                },
                "文件上传失败", false},
        Trouble{"UnqueueableKeyframe", [](CloudService&, auto& d) { d.keyframeInfos[1].keyframePath.clear(); },
                "文件上传失败", false},
        Trouble{"RefusedUpload", [](CloudService& s, auto&) { s.Script(kUpload, {.status = 500, .times = 5}); },
                "文件上传失败", false},
        Trouble{"ServerError", [](CloudService& s, auto&) { s.Script(kSubmit, {.status = 500}); },
                "服务出错，请稍后重试", true},
        Trouble{"Refused", [](CloudService& s, auto&) { s.Script(kSubmit, {.code = 50001, .msg = "余额不足"}); },
                "余额不足", true},
        Trouble{"ExpiredLogin", [](CloudService& s, auto&) { s.Script(kSubmit, {.code = 40302}); },
                "登录已失效，请重新登录", true},
        Trouble{"NoAnswer", [](CloudService& s, auto&) { s.Script(kSubmit, {.hang = true}); },
                "服务没有及时响应，请稍后重试", true},
        Trouble{"AnswerForAnotherSubmission",
                [](CloudService& s, auto&) { s.Script(kSubmit, test::AnswerForAnotherSubmission()); },
                "服务无响应，请稍后重试", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FissionGenerateTaskWithoutLogin, ReportsThatTheUserMustLogIn)
{
    CloudService service;
    test::AppSession session;
    auto* task = new BackgroundFissionGenerateTask("fission-8");
    task->setData(Job({1}));

    const test::TaskReport report = test::RunTask(task);

    EXPECT_EQ(report.code, -1);
    EXPECT_EQ(report.message, "请先登录");
    EXPECT_EQ(report.data.toString(), "fission-8");
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
}

} // namespace
