// The version check, the sign-up banner, feedback, usage analytics and crash reports.
#include "api/U7VideoHttpCall.h"
#include "transport/HttpSync.h"

#include "api/ApiCall.h"

#include <atomic>

using cloud::ApiCall;

bool U7VideoHttpCall::GetLatestVersion(const QString& currentVersion)
{
    PostQueued(HttpCallEnum::LatestVersion,
               ApiCall("/system/getWindowsAppLatestVersion", {{"currentVersion", currentVersion}}));
    return true;
}

QByteArray U7VideoHttpCall::GetRegisterActivity(const std::string& appVersion)
{
    return Post(HttpCallEnum::RegisterActivity,
                ApiCall("/system/getRegisterActivity", {{"appVersion", QString::fromStdString(appVersion)}}));
}

void U7VideoHttpCall::submitFeedback(const QString& token, const QString& content, const QString& contact,
                                     const QString& appVersion, const QString& sessionId)
{
    const QJsonObject body{
        {"content", content}, {"contact", contact}, {"appVersion", appVersion}, {"sessionId", sessionId}};
    Post(HttpCallEnum::SubmitFeedback, ApiCall("/feedback/submitFeedback", body).Token(token));
}

void U7VideoHttpCall::sendBatchEventLog(const QJsonArray& events, qint64 batchStartTimeMs, const QString& sessionId,
                                        const QString& appVersion)
{
    constexpr int kSilenceLimitMs = 3000;
    const QJsonObject body{
        {"sessionId", sessionId},
        {"appVersion", appVersion},
        {"batchStartTimeMs", QString::number(batchStartTimeMs)},
        {"eventCount", events.size()},
        {"events", events},
    };
    m_helper->PostFireAndForget(ApiCall("/point/pcBatchView").url, body, {}, kSilenceLimitMs);
}

void U7VideoHttpCall::WaitForEventLogs(int timeoutMs)
{
    m_helper->WaitForForgottenPosts(timeoutMs);
}

void U7VideoHttpCall::sendPageUseData(const std::string& event, const QString& sessionId, const QString& appVersion)
{
    static std::atomic<int> counter = 0;
    const QString path = QStringLiteral("/point/pcView?e=%1&v=1&s=%2&appVersion=%3&t=%4")
                             .arg(QString::fromStdString(event), sessionId, appVersion, QString::number(counter++));
    m_helper->Get_v3(ApiCall(path).url, {});
}

bool U7VideoHttpCall::SubmitDumpFile(const QString& filePath)
{
    return Upload(HttpCallEnum::SubmitDumpFile, ApiCall("/feedback/submitCrashStack").Header("u7-file-path", filePath),
                  filePath);
}
