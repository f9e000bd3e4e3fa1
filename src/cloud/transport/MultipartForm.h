#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace cloud {

/// A multipart/form-data body, built part by part and posted once. Files are read while they are sent. Each body has a
/// boundary of its own, drawn at random, so that no file can hold a line that ends its part early. A reply that is
/// sent on with its body (307, 308) is posted anew from the same parts (PostAgain), files read again from their start:
/// the body that the first reply was reading is never shared with the next.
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
    /// Posts the form that `sent` carries once more, as a body of its own made of the same parts under the same
    /// boundary; the new reply takes it over. Null when `sent` carries no form of this kind or one of its files can no
    /// longer be opened.
    static QNetworkReply* PostAgain(const QNetworkReply& sent, QNetworkAccessManager& manager,
                                    const QNetworkRequest& request);

    /// What a part is made of, kept so that the form can be made again.
    struct Part {
        QString name;
        std::optional<QString> fileName;
        QByteArray mimeType;
        QByteArray bytes;
        QString path; ///< Read at the send, in place of `bytes`, when not empty.
    };

private:
    /// Appends the part to the body; false, with the reason, when its file cannot be opened.
    static bool Append(QHttpMultiPart& body, const Part& part, QString& error);

    std::unique_ptr<QHttpMultiPart> m_body;
    std::vector<Part> m_parts;
};

} // namespace cloud
