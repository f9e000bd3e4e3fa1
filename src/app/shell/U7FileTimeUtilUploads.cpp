#include "shell/U7FileTimeUtil.h"

#include "api/FileClient.h"
#include "shell/U7VideoApp.h"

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
    const std::optional<int> resourceId =
        U7VideoApp::GetU7VideoApp()->Files().Upload(path, QFileInfo(path).fileName(), size, mimeType, md5, data);
    return resourceId.value_or(kNotUploaded);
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
