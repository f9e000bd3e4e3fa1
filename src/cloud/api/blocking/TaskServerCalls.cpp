// The two task servers beside the cloud API: style transfer, and the video analysis of the e-commerce edition.
#include "api/U7VideoHttpCall.h"

#include "api/ApiCall.h"

using cloud::ApiCall;
using deployment::Setting;

namespace {

constexpr char kAnalysisTaskPath[] = "/api/viral/task/";

} // namespace

void U7VideoHttpCall::submitTransferTask(const QString& inputVideoUrl, qint64 startTime, qint64 endTime,
                                         const QString& style, bool isPreview)
{
    constexpr int kTimeoutSeconds = 200;
    const QJsonObject body{
        {"input_video_url", inputVideoUrl}, {"start_time", startTime}, {"end_time", endTime}, {"style", style},
        {"is_preview", isPreview},
    };
    Post(HttpCallEnum::SubmitTransfer,
         ApiCall(Setting::StyleTransferBase, "/v1/submit_task/style_transfer", body).Timeout(kTimeoutSeconds));
}

QByteArray U7VideoHttpCall::getTransferTaskStatus(const QString& taskId)
{
    return Get(HttpCallEnum::Untagged, ApiCall(Setting::StyleTransferBase, "/v1/get_task_status/" + taskId));
}

QByteArray U7VideoHttpCall::getTransferResult(const QString& taskId)
{
    constexpr int kTimeoutSeconds = 100;
    return Get(HttpCallEnum::Untagged,
               ApiCall(Setting::StyleTransferBase, "/v1/get_result/" + taskId).Timeout(kTimeoutSeconds));
}

void U7VideoHttpCall::getStyleList()
{
    PostQueued(HttpCallEnum::StyleList, ApiCall(Setting::StyleTransferBase, "/v1/get_style_list"));
}

bool U7VideoHttpCall::cormyUploadVideoToParse(const QString& videoPath)
{
    return Upload(HttpCallEnum::CormyUpload, ApiCall(Setting::AnalysisBase, "/api/viral/analyze-async"), videoPath);
}

QByteArray U7VideoHttpCall::cormyGetVideoParseStatus(const QString& taskId)
{
    return Get(HttpCallEnum::CormyTask, ApiCall(Setting::AnalysisBase, kAnalysisTaskPath + taskId));
}

void U7VideoHttpCall::cormyCancelVideoParseTask(const QString& taskId)
{
    Post(HttpCallEnum::CormyTask, ApiCall(Setting::AnalysisBase, kAnalysisTaskPath + taskId + "/cancel"));
}
