#include "shell/U7FileTimeUtil.h"

#include "foundation/TimeAlgor.h"
#include "kit/Prompts.h"
#include "kit/Translations.h"
#include "shell/U7VideoApp.h"
#include "transport/ReplyEnvelope.h"
#include "transport/U7HttpCallUtil.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

#include <chrono>

namespace U7FileTimeUtil {
namespace {

constexpr int kNotUploaded = -1;

QString VideoFilter()
{
    return Tr("视频文件(*.mp4 *.avi *.mkv *.wmv *.mov)");
}

/// Sends `data`, or the file when that is empty.
int Upload(const QString& path, qint64 size, const QString& mimeType, const QString& md5, const QByteArray& data)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QByteArray reply = app->GetUploadParam(path, QFileInfo(path).fileName(), size, mimeType, md5);
    const auto permission = cloud::ReplyEnvelope::Parse(reply);
    if (!permission || permission->code != 0 || !app->uploadFile(path, reply, mimeType, data))
        return kNotUploaded;
    return permission->Data()[u"resourceId"].toInt();
}

} // namespace

QString calculateMd5(const QString& path)
{
    return U7HttpCallUtil::calculateMd5(path);
}

QString getFileMimeType(const QString& path)
{
    return U7HttpCallUtil::getFileMimeType(path);
}

void openExplorerFile(const QString& path)
{
    const QFileInfo file(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(file.isDir() ? file.absoluteFilePath() : file.absolutePath()));
}

QString parseISODataStr(const QString& text, const QString& format)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        qDebug() << "解析失败！";
    return time.toString(format);
}

std::string toString(const std::filesystem::file_time_type& time, const std::string& format)
{
    using namespace std::chrono;
    const milliseconds sinceEpoch = floor<seconds>(file_clock::to_sys(time)).time_since_epoch();
    return TimeAlgor::timestampToString(sinceEpoch.count(), QString::fromStdString(format)).toStdString();
}

QString selectImage(QWidget* parent)
{
    return Prompts::OpenFile(parent, Tr("选择图片"), {}, Tr("图片文件(*.gif *.png *.jpg *.jpeg *.bmp)"));
}

QStringList selectImages(QWidget* parent, const QString& patterns)
{
    const QString offered = patterns.isEmpty() ? "*.gif *.png *.jpg *.jpeg *.bmp" : patterns;
    return Prompts::OpenFiles(parent, Tr("选择图片"), {}, Tr("选择图片(%1)").arg(offered));
}

QString selectVideo(QWidget* parent, const QString& caption)
{
    return Prompts::OpenFile(parent, caption.isEmpty() ? Tr("选择视频") : caption, {}, VideoFilter());
}

QStringList selectVideos(QWidget* parent)
{
    return Prompts::OpenFiles(parent, Tr("选择视频"), {}, VideoFilter());
}

QStringList selectAudios(QWidget* parent)
{
    return Prompts::OpenFiles(parent, Tr("选择音频"), {}, Tr("音频文件(*.mp3 *.wav *.flac *.ogg *.m4a *.wma *.aac)"));
}

QStringList selectMediaFiles(QWidget* parent)
{
    return Prompts::OpenFiles(parent, Tr("选择素材"), {},
                              Tr("图片/视频/音频(*.gif *.png *.jpg *.jpeg *.bmp *.webp *.mp4 *.avi *.mkv *.wmv *.mov "
                                 "*.mp3 *.wav *.flac *.ogg *.m4a *.wma *.aac)"));
}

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
