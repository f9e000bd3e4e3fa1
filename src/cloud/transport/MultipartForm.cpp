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

/// Rides with a posted body, so that the reply that sends it can be sent on with a body of its own.
class FormParts : public QObject {
public:
    FormParts(std::vector<MultipartForm::Part> parts, QObject* body) : QObject(body), parts(std::move(parts)) {}

    const std::vector<MultipartForm::Part> parts;
};

} // namespace

MultipartForm::MultipartForm() : m_body(std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType)) {}

MultipartForm::~MultipartForm() = default;

bool MultipartForm::Append(QHttpMultiPart& body, const Part& recipe, QString& error)
{
    QHttpPart part = NamedPart(recipe.name, recipe.fileName);
    if (!recipe.mimeType.isEmpty())
        part.setRawHeader(kContentType, recipe.mimeType);
    if (recipe.path.isEmpty()) {
        part.setBody(recipe.bytes);
    } else {
        auto file = std::make_unique<QFile>(recipe.path);
        // A user's pick may be a pipe, which would hold the open, or a device, whose body never ends.
        if (!platform::OpenForReading(*file)) {
            const int reason = errno;
            error = reason == EINVAL ? QStringLiteral("not a regular file") : qt_error_string(reason);
            return false;
        }
        file->setParent(&body);
        part.setBodyDevice(file.release());
    }
    body.append(part);
    return true;
}

void MultipartForm::AddText(const QString& name, const QString& value)
{
    QString unused;
    m_parts.push_back({name, std::nullopt, {}, value.toUtf8(), {}});
    Append(*m_body, m_parts.back(), unused);
}

void MultipartForm::AddBytes(const QString& name, const QString& fileName, const QByteArray& bytes)
{
    QString unused;
    m_parts.push_back({name, fileName, {}, bytes, {}});
    Append(*m_body, m_parts.back(), unused);
}

bool MultipartForm::AddFile(const QString& name, const QString& path, const QString& mimeType, QString& error)
{
    Part part{name, QFileInfo(path).fileName(), mimeType.toUtf8(), {}, path};
    if (!Append(*m_body, part, error))
        return false;
    m_parts.push_back(std::move(part));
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
    new FormParts(std::move(m_parts), m_body.get());
    QNetworkReply* reply = manager.post(request, m_body.get());
    m_body.release()->setParent(reply);
    return reply;
}

QNetworkReply* MultipartForm::PostAgain(const QNetworkReply& sent, QNetworkAccessManager& manager,
                                        const QNetworkRequest& request)
{
    const auto* body = sent.findChild<QHttpMultiPart*>(QString(), Qt::FindDirectChildrenOnly);
    // Not findChild: it goes by the meta-object, which FormParts shares with QObject, and so would answer with the
    // first child of any kind, such as a file part's device.
    const FormParts* parts = nullptr;
    for (const QObject* child : body ? body->children() : QObjectList()) {
        parts = dynamic_cast<const FormParts*>(child);
        if (parts)
            break;
    }
    if (!parts)
        return nullptr;
    MultipartForm form;
    form.m_body->setBoundary(body->boundary());
    for (const Part& part : parts->parts) {
        QString error;
        if (!Append(*form.m_body, part, error)) {
            qWarning("MultipartForm: %s cannot be sent again: %s", qUtf8Printable(part.path), qUtf8Printable(error));
            return nullptr;
        }
        form.m_parts.push_back(part);
    }
    return form.Post(manager, request);
}

} // namespace cloud
