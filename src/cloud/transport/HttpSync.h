#pragma once

#include "DownloadBounds.h"
#include "transport/U7HttpCallUtil.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QSemaphore>
#include <QVariant>

#include <atomic>
#include <functional>

class HttpClient;
class QNetworkAccessManager;

/// The request helper of U7VideoHttpCall: one HTTP exchange for each call, answered through httpRespond.
/// Blocking operations run on whichever thread calls them. The others run on the helper's own thread; Post, Download
/// and PostFireAndForget are dropped before Initialize, and all of them after Uninitialize.
class HttpSync : public QObject {
    Q_OBJECT

public:
    enum HttpResult { Success, Failed, Timeout, FileExists };
    Q_ENUM(HttpResult)

    static constexpr int kDefaultTimeoutSeconds = 10;
    /// The form field of an upload whose value comes back as the user parameter.
    static constexpr char kUploadTagField[] = "httptype";

    HttpSync();

    /// Before the first request.
    void SetAppInfo(const cloud::AppInfo& appInfo);
    /// Before the helper is moved to its thread.
    void Initialize();
    /// On the helper's thread: abandons the requests in flight there, without an answer.
    void Uninitialize();

    /// How a request ended, with the body, or for Failed the text for the user (cloud::FailureText).
    using Answer = std::function<void(HttpResult, const QByteArray& content)>;

    /// Blocking. Returns the body, empty unless the answer is Success; `ended` hears how the request ended before the
    /// call returns.
    QByteArray Get_v2(const QString& url, const cloud::StringMap& headers, const QVariant& userParam,
                      int timeoutSeconds = kDefaultTimeoutSeconds, const Answer& ended = {});
    QByteArray Post_v2(const QString& url, const QJsonObject& param, const cloud::StringMap& headers,
                       const QVariant& userParam, int timeoutSeconds = kDefaultTimeoutSeconds,
                       const Answer& ended = {});
    /// Blocking multipart post of `data`, or of the file when `data` is empty. It carries no common headers.
    bool UploadFile(const QString& url, const cloud::StringMap& headers, const QString& filePath,
                    const QMap<QString, QVariant>& formFields, const QByteArray& data, QByteArray* replyBody = nullptr);

    /// Answers through httpRespond, from the helper's thread.
    void Post(const QString& url, const QJsonObject& param, const cloud::StringMap& headers, const QVariant& userParam);
    /// Answers through downloadRespond. A file that is already there is left alone. Bounded as a download of `kind`.
    void Download(const QString& url, const QString& savePath, DownloadKind kind);
    /// No answer; given up when no data moves for `timeoutMs`.
    void PostFireAndForget(const QString& url, const QJsonObject& param, const cloud::StringMap& headers,
                           int timeoutMs);
    /// Blocks, without an event loop, until those posts have ended or the time is up.
    void WaitForForgottenPosts(int timeoutMs);
    /// A GET with no answer.
    void Get_v3(const QString& url, const cloud::StringMap& headers);

Q_SIGNALS:
    /// `code` is always -1: the service's own code is in the body. For Failed, `content` is the text
    /// for the user (cloud::FailureText).
    void httpRespond(HttpSync::HttpResult result, int code, const QByteArray& content, const QVariant& userParam);
    void downloadRespond(HttpSync::HttpResult result, const QString& url, const QString& savePath);

    // Carry an operation to the helper's thread.
    void post(const QString& url, const QJsonObject& param, const cloud::StringMap& headers, const QVariant& userParam,
              QPrivateSignal);
    void download(const QString& url, const QString& savePath, DownloadKind kind, QPrivateSignal);
    void postFireAndForget(const QString& url, const QJsonObject& param, const cloud::StringMap& headers, int timeoutMs,
                           QPrivateSignal);

private:
    void PostInternal(const QString& url, const QJsonObject& param, const cloud::StringMap& headers,
                      const QVariant& userParam);
    void DownloadInternal(const QString& url, const QString& savePath, DownloadKind kind);
    void PostFireAndForgetInternal(const QString& url, const QJsonObject& param, const cloud::StringMap& headers,
                                   int timeoutMs);

    cloud::StringMap WithCommonHeaders(cloud::StringMap headers) const;
    /// Has every outcome of the request reported through httpRespond, and then to `then`.
    void AnswerThroughSignal(HttpClient& request, const QVariant& userParam, const Answer& then = {});

    QNetworkAccessManager* m_networkManager;
    cloud::AppInfo m_appInfo;
    std::atomic<int> m_forgottenPosts = 0;
    QSemaphore m_forgottenPostsEnded;
};
