#include "api/VocanoHttpAPI.h"

#include "api/Deployment.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>

namespace VocanoHttpAPI {
namespace {

constexpr char kTasksPath[] = "/api/v3/contents/generations/tasks";
constexpr std::chrono::seconds kSilenceLimit(120);

QNetworkRequest RequestFor(const QString& path, const QString& apiKey)
{
    return cloud::MakeRequest(QUrl(deployment::Value(deployment::Setting::OutsideVideoBase) + path),
                              {{cloud::kContentType, "application/json"}, {"Authorization", "Bearer " + apiKey}});
}

QByteArray BodyOf(QNetworkReply* reply, int* httpStatus)
{
    auto* exchange = new cloud::HttpExchange(reply);
    exchange->LimitSilence(kSilenceLimit);
    const cloud::HttpOutcome outcome = exchange->Wait();
    if (httpStatus)
        *httpStatus = outcome.httpStatus;
    return outcome.body;
}

} // namespace

QByteArray CreateGenerationTask(const QString& apiKey, const QString& prompt, int* httpStatus)
{
    const QJsonObject body{
        {"model", deployment::Value(deployment::Setting::OutsideVideoModel)},
        {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", prompt}}}},
        {"generate_audio", false},
        {"ratio", "16:9"},
        {"duration", 4},
        {"watermark", false},
    };
    QNetworkAccessManager manager;
    return BodyOf(manager.post(RequestFor(kTasksPath, apiKey), cloud::CompactJson(body)), httpStatus);
}

QByteArray GetGenerationTask(const QString& apiKey, const QString& taskId, int* httpStatus)
{
    QNetworkAccessManager manager;
    return BodyOf(manager.get(RequestFor(kTasksPath + (u'/' + taskId), apiKey)), httpStatus);
}

} // namespace VocanoHttpAPI
