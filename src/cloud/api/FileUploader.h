#pragma once

#include "transport/U7HttpCallUtil.h"

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;

namespace cloud {
class HttpExchange;
struct HttpOutcome;
} // namespace cloud

/// Uploads one file at a time, on the thread it lives on. An upload that has started ends with exactly one of
/// uploadFinished, uploadFailed and uploadCancelled.
class FileUploader : public QObject {
    Q_OBJECT

public:
    /// Uploading is the time of the file post alone.
    enum UploadStatus { Idle, Uploading, Success, Failed, Cancelled };
    Q_ENUM(UploadStatus)

    static constexpr int kStorageSilenceMs = 60000;
    static constexpr int kLocalErrorCode = -1;

    explicit FileUploader(QObject* parent = nullptr);

    /// Asks the cloud API where the file is to go, then posts it there. When it cannot start, it emits nothing and
    /// returns false, with the reason in errorString().
    bool startUpload(const QString& filePath);
    /// Posts the file as a multipart form, and gives up when nothing has moved for `timeoutMs` (five minutes for a
    /// value below 1). When the file cannot be read, it emits uploadFailed and returns false.
    bool startUpload(const QString& url, const QString& filePath, const cloud::StringMap& headers,
                     const cloud::StringMap& formData, int timeoutMs);
    /// Only a file post can be cancelled.
    void cancelUpload();

    UploadStatus status() const { return m_status; }
    QString errorString() const { return m_errorString; }

Q_SIGNALS:
    /// The counts are those of the whole form, a little more than the file.
    void uploadProgress(qint64 bytesUploaded, qint64 totalBytes, int progress);
    /// `resourceId` is -1 after a direct post.
    void uploadFinished(int resourceId);
    /// `errorString` is in the words of the interface; `errorCode` a QNetworkReply::NetworkError, the service's code,
    /// or -1 for a file that cannot be read.
    void uploadFailed(const QString& errorString, int errorCode);
    void uploadCancelled();
    /// uploadFailed follows.
    void uploadTimeout();
    void statusChanged(FileUploader::UploadStatus status);

private:
    void onGetUploadParam(const QString& taskId, const QByteArray& data, const QVariant& filePath);
    void onGetUploadParamFailed(const QString& taskId, const QString& error, int code);
    void onGetUploadParamTimeout(const QString& taskId);
    /// True for the report that is awaited, after which no other is.
    bool takeParamReport(const QString& taskId);
    void cleanHttpConnect();

    bool postFile(const QString& url, const QString& filePath, const cloud::StringMap& headers,
                  const cloud::StringMap& formData, int timeoutMs);
    void onUploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void onFinished(const cloud::HttpOutcome& outcome);
    void onTimeout();
    void fail(const QString& text, int code);
    void setStatus(UploadStatus status);

    QNetworkAccessManager* m_networkManager;
    QPointer<cloud::HttpExchange> m_exchange;
    QList<QMetaObject::Connection> m_queueConnections;
    QString m_requestTaskId;
    UploadStatus m_status = Idle;
    QString m_errorString;
    int m_resourceId = -1;
};
