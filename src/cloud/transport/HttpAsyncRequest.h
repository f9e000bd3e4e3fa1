#pragma once

#include "transport/HttpKit.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkReply;

namespace cloud {
class HttpExchange;
class MultipartForm;
struct HttpOutcome;
} // namespace cloud

/// A reusable asynchronous request. Each exchange that is not cancelled ends with one of success, failed and timeout,
/// and then finished. It is used on one thread, that of its network manager.
class HttpAsyncRequest : public QObject {
    Q_OBJECT

public:
    explicit HttpAsyncRequest(QObject* parent = nullptr);
    ~HttpAsyncRequest() override;

    /// For later exchanges; not owned. With none, the request makes its own and keeps it.
    HttpAsyncRequest& setNetworkManager(QNetworkAccessManager* manager);
    /// Values below 1 give the default of 30.
    HttpAsyncRequest& setTimeout(int seconds);
    HttpAsyncRequest& setHeader(const QString& name, const QString& value);
    HttpAsyncRequest& setHeaders(const cloud::StringMap& headers);
    /// Only get() sends the query.
    HttpAsyncRequest& addQueryParam(const QString& name, const QString& value);
    HttpAsyncRequest& addQueryParams(const cloud::StringMap& params);

    // The body of post(). The kind set last is sent, but only addFormParam displaces a multipart body.
    HttpAsyncRequest& setJsonData(const QString& json);
    HttpAsyncRequest& setFormData(const QByteArray& form);
    HttpAsyncRequest& addFormParam(const QString& name, const QString& value);
    HttpAsyncRequest& addMultipartParam(const QString& name, const QString& value);
    /// A file that cannot be opened is left out, with a warning. An empty MIME type is looked up.
    HttpAsyncRequest& addFilePart(const QString& fieldName, const QString& filePath, const QString& mimeType = {});

    // Each cancels an exchange in flight.
    void get(const QString& url);
    void post(const QString& url);
    /// Emits nothing.
    void cancel();
    bool isRequesting() const;
    /// Back to the defaults, except for the network manager.
    void reset();

Q_SIGNALS:
    void success(const QByteArray& data);
    void failed(const QString& errorString, int errorCode);
    void timeout();
    void finished();

private:
    static constexpr int kDefaultTimeoutSeconds = 30;
    enum class BodyKind { None, Json, Form };

    QNetworkAccessManager& getNetworkManager();
    cloud::MultipartForm& multipart();
    void watch(QNetworkReply* reply);
    void onReplyFinished(const cloud::HttpOutcome& outcome);

    QNetworkAccessManager* m_sharedManager = nullptr;
    QNetworkAccessManager* m_ownManager = nullptr;
    QPointer<cloud::HttpExchange> m_exchange;
    int m_timeoutSeconds = kDefaultTimeoutSeconds;
    cloud::StringMap m_headers;
    cloud::Fields m_query;
    BodyKind m_bodyKind = BodyKind::None;
    QByteArray m_body;
    std::unique_ptr<cloud::MultipartForm> m_multipart;
};
