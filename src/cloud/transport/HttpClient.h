#pragma once

#include "DownloadBounds.h"
#include "transport/U7HttpCallUtil.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QNetworkAccessManager;
struct HttpClientPrivate;

/// Builds and runs one HTTP request, on the calling thread. A started request works on a copy of the builder, so the
/// builder may be destroyed at any time after the start, even inside its own callbacks.
class HttpClient {
    Q_DECLARE_TR_FUNCTIONS(HttpClient)

public:
    explicit HttpClient(const QString& url);
    ~HttpClient();

    /// The manager must live on the calling thread. With none, each request makes its own.
    HttpClient& manager(QNetworkAccessManager* manager);
    /// Logs the request and its end, with passwords, tokens and signatures masked.
    HttpClient& debug(bool on);
    /// Parameters are the query of a GET, the body of a POST or PUT without JSON, and the text parts of an upload.
    HttpClient& param(const QString& name, const QVariant& value);
    HttpClient& params(const QMap<QString, QVariant>& values);
    HttpClient& json(const QString& text);
    HttpClient& header(const QString& name, const QString& value);
    HttpClient& headers(const cloud::StringMap& values);
    /// How a logged reply is read as text; the bytes delivered are not touched.
    HttpClient& charset(const QString& name);
    /// Five seconds unless set. Downloads and uploads do not use it: a download has its kind's silence.
    HttpClient& timeout(int seconds);

    HttpClient& success(std::function<void(const QByteArray& body)> handler);
    HttpClient& fail(std::function<void(const QString& errorText, int errorCode)> handler);
    /// After a time-out this is the only callback.
    HttpClient& timeout(std::function<void()> handler);
    HttpClient& complete(std::function<void()> handler);

    // These wait in a local event loop and call back before they return.
    void get();
    void post();
    void put();
    void remove();

    // These return at once.
    void postInBackground();
    /// Calls nothing back.
    void getImmediate();
    /// Streams the reply into the file, bounded as a download of its kind (BoundsOf); a download that does not
    /// succeed leaves no file, and ends with the failure callback and the words for the user, a time-out included.
    void download(const QString& savePath, DownloadKind kind);
    void upload(const QStringList& paths);
    void upload(const QString& path);
    void upload(const QByteArray& data);
    /// As upload, but waits in a local event loop and calls back before it returns.
    void uploadAndWait(const QString& path);
    void uploadAndWait(const QByteArray& data);

    /// Schedules the manager given with manager() for deletion, which ends its requests without a callback.
    void stop2();

private:
    enum class Upload { InBackground, AndWait };
    void uploadParts(const QStringList& paths, const QByteArray& data, Upload how);

    std::unique_ptr<HttpClientPrivate> m_request;
};
