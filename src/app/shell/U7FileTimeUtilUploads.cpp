#include "shell/U7FileTimeUtil.h"

#include "shell/U7VideoApp.h"
#include "transport/ReplyEnvelope.h"
#include "transport/UploadTicket.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QFileInfo>
#include <QImage>

namespace U7FileTimeUtil {
namespace {

constexpr int kNotUploaded = -1;

/// Sends `data`, or the file when that is empty.
int Upload(const QString& path, qint64 size, const QString& mimeType, const QString& md5, const QByteArray& data)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QByteArray reply = app->GetUploadParam(path, QFileInfo(path).fileName(), size, mimeType, md5);
    const auto permission = cloud::ReplyEnvelope::Parse(reply);
    if (!permission || permission->code != 0 || !app->uploadFile(path, reply, mimeType, data))
        return kNotUploaded;
    const std::optional<cloud::UploadTicket> ticket = cloud::UploadTicket::From(*permission);
    return ticket ? ticket->resourceId : 0;
}

} // namespace

int uploadFile(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists()) {
        qWarning() << "File does not exist:" << path;
        return kNotUploaded;
    }
    const QString md5 = calculateMd5(path);
    if (md5.isEmpty()) {
        qWarning() << "Failed to open file:" << path;
        return kNotUploaded;
    }
    return Upload(path, file.size(), getFileMimeType(path), md5, {});
}

int uploadImageFile(const QImage& image, const QString& name)
{
    QBuffer png;
    if (!image.save(&png, "PNG")) {
        qWarning() << "Image is null, cannot upload.";
        return kNotUploaded;
    }
    const QByteArray md5 = QCryptographicHash::hash(png.data(), QCryptographicHash::Md5).toHex();
    return Upload(name, png.size(), "image/png", md5, png.data());
}

} // namespace U7FileTimeUtil
