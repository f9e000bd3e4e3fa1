#include "transport/MultipartForm.h"

#include "transport/HttpKit.h"

#include "PlatformOpen.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cerrno>
#include <optional>

namespace cloud {
namespace {

/// A file's name may hold quotes and line breaks, which would end the value or the header.
QByteArray Quoted(const QString& text)
{
    return '"' + text.toUtf8().replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A") + '"';
}

QHttpPart NamedPart(const QString& name, const std::optional<QString>& fileName = {})
{
    QByteArray disposition = "form-data; name=" + Quoted(name);
    if (fileName)
        disposition += "; filename=" + Quoted(*fileName);
    QHttpPart part;
    part.setRawHeader("Content-Disposition", disposition);
    return part;
}

} // namespace

MultipartForm::MultipartForm() : m_body(std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType)) {}

MultipartForm::~MultipartForm() = default;

void MultipartForm::AddText(const QString& name, const QString& value)
{
    QHttpPart part = NamedPart(name);
    part.setBody(value.toUtf8());
    m_body->append(part);
}

void MultipartForm::AddBytes(const QString& name, const QString& fileName, const QByteArray& bytes)
{
    QHttpPart part = NamedPart(name, fileName);
    part.setBody(bytes);
    m_body->append(part);
}

bool MultipartForm::AddFile(const QString& name, const QString& path, const QString& mimeType, QString& error)
{
    auto file = std::make_unique<QFile>(path);
    // A user's pick may be a pipe, which would hold the open, or a device, whose body never ends.
    if (!platform::OpenForReading(*file)) {
        const int reason = errno;
        error = reason == EINVAL ? QStringLiteral("not a regular file") : qt_error_string(reason);
        return false;
    }
    QHttpPart part = NamedPart(name, QFileInfo(path).fileName());
    if (!mimeType.isEmpty())
        part.setRawHeader(kContentType, mimeType.toUtf8());
    file->setParent(m_body.get());
    part.setBodyDevice(file.release());
    m_body->append(part);
    return true;
}

QByteArray MultipartForm::Boundary() const
{
    return m_body ? m_body->boundary() : QByteArray();
}

QNetworkReply* MultipartForm::Post(QNetworkAccessManager& manager, QNetworkRequest request)
{
    // Quoted, as the boundary's characters may include some that a bare parameter value may not.
    request.setRawHeader(kContentType, "multipart/form-data; boundary=\"" + m_body->boundary() + '"');
    QNetworkReply* reply = manager.post(request, m_body.get());
    m_body.release()->setParent(reply);
    return reply;
}

} // namespace cloud
