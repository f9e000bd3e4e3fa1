#include "api/VocanoHttpAPI.h"

#include "api/Deployment.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <memory>

namespace VocanoHttpAPI {
namespace {

constexpr char kTasksPath[] = "/api/v3/contents/generations/tasks";
constexpr std::chrono::seconds kSilenceLimit(120);

QNetworkRequest RequestFor(const QString& path, const QString& apiKey)
{
    return cloud::MakeRequest(QUrl(deployment::Value(deployment::Setting::OutsideVideoBase) + path),
                              {{cloud::kContentType, "application/json"}, {"Authorization", "Bearer " + apiKey}});
}

/// Waits for the reply of what `send` sends.
QByteArray BodyOf(const QString& request, const std::function<QNetworkReply*()>& send, int* httpStatus)
{
    const cloud::HttpOutcome outcome = cloud::HttpExchange::SendAndWait(request, [&] {
        auto* exchange = new cloud::HttpExchange(send());
        exchange->LimitSilence(kSilenceLimit);
        return exchange;
    });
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
    const std::unique_ptr<QNetworkAccessManager> manager(cloud::NewSystemProxyManager(nullptr));
    const QNetworkRequest request = RequestFor(kTasksPath, apiKey);
    return BodyOf(
        "POST " + request.url().toString(), [&] { return manager->post(request, cloud::CompactJson(body)); },
        httpStatus);
}

QByteArray GetGenerationTask(const QString& apiKey, const QString& taskId, int* httpStatus)
{
    const std::unique_ptr<QNetworkAccessManager> manager(cloud::NewSystemProxyManager(nullptr));
    const QNetworkRequest request = RequestFor(kTasksPath + (u'/' + taskId), apiKey);
    return BodyOf(
        "GET " + request.url().toString(), [&] { return manager->get(request); }, httpStatus);
}

} // namespace VocanoHttpAPI
