#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace cloud {

/// A multipart/form-data body, built part by part and posted once. Files are read while they are sent. Each body has a
/// boundary of its own, drawn at random, so that no file can hold a line that ends its part early.
class MultipartForm {
public:
    MultipartForm();
    ~MultipartForm();

    void AddText(const QString& name, const QString& value);
    void AddBytes(const QString& name, const QString& fileName, const QByteArray& bytes);
    /// False, with the reason in `error`, when the file cannot be opened. No content type is sent for an empty one.
    bool AddFile(const QString& name, const QString& path, const QString& mimeType, QString& error);

    /// The line that separates the parts, without its leading dashes; empty once posted.
    QByteArray Boundary() const;
    /// The reply takes the body over. The request goes with the body's content type, which names its boundary, in
    /// place of any that the caller set.
    QNetworkReply* Post(QNetworkAccessManager& manager, QNetworkRequest request);

private:
    std::unique_ptr<QHttpMultiPart> m_body;
};

} // namespace cloud
