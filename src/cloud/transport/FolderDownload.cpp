#include "transport/FolderDownload.h"

#include "transport/FileDownload.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryFile>

namespace cloud {
namespace {

QString LastSegment(const QUrl& url)
{
    // Split before decoding, so that an encoded slash is seen for what it is.
    return QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).section(u'/', -1).toLatin1());
}

bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QChar::Null);
}

/// Gives the whole file the name it is saved under, in place of any file of that name.
bool Rename(QFile& file, const QString& path)
{
    if (QFileInfo(path).isFile())
        QFile::remove(path);
    if (file.rename(path))
        return true;
    qDebug() << "Failed to save file:" << file.errorString();
    file.remove();
    return false;
}

} // namespace

void DownloadIntoFolder(QNetworkAccessManager& manager, const QUrl& url, const QString& folder, DownloadKind kind,
                        std::function<void(const QString&)> saved, std::function<void(const QString&)> failed)
{
    const auto fail = [failed](const QString& reason) {
        qDebug() << "Download failed:" << reason;
        if (failed)
            failed(reason);
    };
    // The body goes into a hidden file beside the one it becomes, as it arrives: a film must not pile up in memory,
    // and the name is that of the last address of the redirections, known only at the end.
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.download-XXXXXX"));
    file->setAutoRemove(false);
    if (!file->open()) {
        fail(QCoreApplication::translate("FileDownload", "无法创建文件: ") + folder);
        return;
    }
    const QString partial = file->fileName();
    qDebug() << "File Start downloading...";
    auto* exchange = new HttpExchange(manager.get(MakeRequest(url, {}, Redirects::SecureOrLoopback)));
    exchange->StreamTo(std::move(file), kind);
    QObject::connect(exchange, &HttpExchange::finished,
                     [folder, partial, kind, saved = std::move(saved), fail](const HttpOutcome& outcome) {
                         if (outcome.kind != HttpOutcome::Success) {
                             fail(DownloadFailureReason(outcome, kind));
                             return;
                         }
                         QFile whole(partial);
                         const QString name = LastSegment(outcome.url);
                         const QString path = folder + u'/' + name;
                         qDebug() << "download full path" << path;
                         if (!IsPlainFileName(name)) {
                             whole.remove();
                             fail(QCoreApplication::translate("FileDownload", "这个下载地址无法使用"));
                             return;
                         }
                         if (!Rename(whole, path)) {
                             fail(QCoreApplication::translate("FileDownload", "无法保存文件：%1").arg(path));
                             return;
                         }
                         qDebug() << "File downloaded to:" << path;
                         saved(path);
                     });
}

} // namespace cloud
