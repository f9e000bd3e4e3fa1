#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace cloud {

/// A multipart/form-data body, built part by part and posted once. Files are read while they are sent.
class MultipartForm {
public:
    MultipartForm();
    ~MultipartForm();

    void AddText(const QString& name, const QString& value);
    void AddBytes(const QString& name, const QString& fileName, const QByteArray& bytes);
    /// False, with the reason in `error`, when the file cannot be opened. No content type is sent for an empty one.
    bool AddFile(const QString& name, const QString& path, const QString& mimeType, QString& error);

    /// Replaces the random boundary by the fixed one of file uploads, and sets the request's content type to match.
    void UseFixedBoundary(QNetworkRequest& request);
    /// The reply takes the body over.
    QNetworkReply* Post(QNetworkAccessManager& manager, const QNetworkRequest& request);

private:
    std::unique_ptr<QHttpMultiPart> m_body;
};

} // namespace cloud
