#include "transport/U7HttpCallUtil.h"

#include "PlatformOpen.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QMimeDatabase>
#include <QThread>

std::string sVeldraBranchCode;

std::string AUrlEncode(const std::string& text)
{
    return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

QString U7HttpCallUtil::calculateMd5(const QString& filePath)
{
    QFile file(filePath);
    // Only a regular file: a pipe would hold the open, and a device would be read for good.
    if (!platform::OpenForReading(file)) {
        qWarning("Failed to open file for MD5 calculation");
        return {};
    }
    constexpr qsizetype kChunkBytes = 256 * 1024;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A long video takes many seconds, which must not hold up the end of the program.
    while (!QThread::currentThread()->isInterruptionRequested()) {
        const qint64 count = file.read(chunk.data(), chunk.size());
        if (count == 0)
            return QString::fromLatin1(hash.result().toHex());
        if (count < 0) {
            qWarning("Failed to calculate MD5 hash");
            break;
        }
        hash.addData(QByteArrayView(chunk).first(count));
    }
    return {};
}

QString U7HttpCallUtil::getFileMimeType(const QString& filePath)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath);
    return type.isValid() ? type.name() : QStringLiteral("application/octet-stream");
}

void cloud::AppInfo::FillHeaders(StringMap& headers) const
{
    if (!sVeldraBranchCode.empty())
        headers.insert("branch-code", QString::fromStdString(sVeldraBranchCode));
    headers.insert(kVersionHeader, version);
    headers.insert(kChannelHeader, channel);
}
