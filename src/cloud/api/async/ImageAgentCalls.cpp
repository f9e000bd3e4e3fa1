// The product-image generator, and the texts that are made from pictures and prompts.
#include "api/U7VideoHttpCallAsync.h"

#include "api/ApiCall.h"
#include "api/HttpCallAsyncEnum.h"

using cloud::ApiCall;
using cloud::PageRequest;
using Kind = HttpCallAsyncEnum;

namespace {

QJsonObject ImageTask(const QString& prompt, int width, int height, const std::vector<int>& inputImageIds)
{
    return {
        {"prompt", prompt}, {"width", width}, {"height", height}, {"inputImageIds", cloud::ToJsonArray(inputImageIds)}};
}

} // namespace

bool U7VideoHttpCallAsync::submitImageAgentTask(const QString& prompt, int width, int height, int count,
                                                const std::vector<int>& inputImageIds, const QString& token,
                                                const QString& customId)
{
    QJsonObject body = ImageTask(prompt, width, height, inputImageIds);
    body.insert("count", count);
    return Post(Kind::SubmitImageAgentTask, ApiCall("/imageAgent/submitTask", body).Token(token).CustomId(customId));
}

bool U7VideoHttpCallAsync::submitImageAgentTask2(const QString& groupType, const QStringList& prompts, int width,
                                                 int height, const std::vector<int>& inputImageIds,
                                                 const QString& token, const QString& customId)
{
    QJsonArray tasks;
    for (const QString& prompt : prompts)
        tasks.append(ImageTask(prompt, width, height, inputImageIds));
    const QJsonObject body{{"groupType", groupType}, {"tasks", tasks}};
    return Post(Kind::SubmitImageAgentGroup,
                ApiCall("/imageAgent/submitGroupTask", body).Token(token).CustomId(customId));
}

bool U7VideoHttpCallAsync::getImageAgentTaskInfo(int id, const QString& token)
{
    return Post(Kind::ImageAgentTaskInfo, ApiCall("/imageAgent/getTaskInfo", {{"id", id}}).Token(token));
}

bool U7VideoHttpCallAsync::getImageAgentTaskList(int pageNumber, int pageCount, const QString& token)
{
    return Post(Kind::ImageAgentTaskList,
                ApiCall("/imageAgent/getUserTaskList", PageRequest(pageNumber, pageCount)).Token(token));
}

bool U7VideoHttpCallAsync::getImageAgentTaskList2(const QString& groupType, int pageNumber, int pageCount,
                                                  const QString& token)
{
    const QJsonObject body = PageRequest(pageNumber, pageCount, {{"groupType", groupType}});
    return Post(Kind::ImageAgentGroupList, ApiCall("/imageAgent/getGroupTaskList", body).Token(token));
}

bool U7VideoHttpCallAsync::getImageAgentGroupPage(const QString& groupType, int pageNumber, int pageCount,
                                                  const QString& token, const QString& requestId)
{
    const QJsonObject body = PageRequest(pageNumber, pageCount, {{"groupType", groupType}});
    return Post(Kind::ImageAgentGroupList,
                ApiCall("/imageAgent/getGroupTaskList", body).Token(token).CustomId(requestId));
}

bool U7VideoHttpCallAsync::getImageAgentTaskPage(int pageNumber, int pageCount, const QString& token,
                                                 const QString& requestId)
{
    return Post(
        Kind::ImageAgentTaskList,
        ApiCall("/imageAgent/getUserTaskList", PageRequest(pageNumber, pageCount)).Token(token).CustomId(requestId));
}

bool U7VideoHttpCallAsync::deleteImageAgentRecord(const std::vector<int>& ids, const QString& token)
{
    return Post(Kind::DeleteImageAgentRecord,
                ApiCall("/imageAgent/deleteTask", {{"ids", cloud::ToJsonArray(ids)}}).Token(token));
}

bool U7VideoHttpCallAsync::deleteImageAgentGroup(const QString& groupCode, const QString& token)
{
    return Post(Kind::DeleteImageAgentGroup,
                ApiCall("/imageAgent/deleteGroupTask", {{"groupCode", groupCode}}).Token(token));
}

bool U7VideoHttpCallAsync::imageToPrompt(const QString& imagePath, const QString& token)
{
    return PostImages(Kind::ImageToPrompt, "/aiPrompt/imageToPrompt", {imagePath}, token);
}

bool U7VideoHttpCallAsync::abstractImageInfo(const QStringList& imagePaths, const QString& token)
{
    return PostImages(Kind::ProductFacts, "/aiPrompt/goodsImageExtract", imagePaths, token);
}

bool U7VideoHttpCallAsync::abstractProductStyle(const QStringList& imagePaths, const QString& token)
{
    return PostImages(Kind::ProductStyles, "/aiPrompt/styleRecommend", imagePaths, token);
}

bool U7VideoHttpCallAsync::abstractImageInfo2(const QStringList& imagePaths, const QString& token)
{
    return PostImages(Kind::ExtendedProductFacts, "/aiPrompt/goodsImageExtract2", imagePaths, token);
}

bool U7VideoHttpCallAsync::submitTitleGenerate(const QString& prompt)
{
    constexpr int kTimeoutSeconds = 120;
    ApiCall call(deployment::Setting::TextBase, "/v1/title_generation", {{"prompt", prompt}});
    return Post(Kind::TitleGenerate, call.Timeout(kTimeoutSeconds));
}
