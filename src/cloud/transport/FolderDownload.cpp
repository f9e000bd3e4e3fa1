#include "transport/FolderDownload.h"

#include "transport/FileDownload.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkAccessManager>

#include <memory>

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

/// Where the file from `url` is saved in `folder`; empty for a name that could lead out of it.
QString SavedPath(const QString& folder, const QUrl& url)
{
    const QString name = LastSegment(url);
    return IsPlainFileName(name) ? folder + u'/' + name : QString();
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
    // The body goes into a hidden file of the folder as it arrives: a film must not pile up in memory, and the name is
    // that of the last address of the redirections, known only at the end.
    QString error;
    const QString guessed = SavedPath(folder, url);
    PartFile file = OpenPartFile(guessed.isEmpty() ? folder + QStringLiteral("/download") : guessed, error);
    if (!file) {
        fail(QCoreApplication::translate("FileDownload", "无法创建文件: ") + folder);
        return;
    }
    qDebug() << "File Start downloading...";
    auto* exchange = new HttpExchange(manager.get(MakeRequest(url, {}, Redirects::SecureOrLoopback)));
    const auto refusedName = std::make_shared<bool>(false);
    exchange->StreamTo(std::move(file), kind, [folder, refusedName](const QUrl& from) {
        const QString path = SavedPath(folder, from);
        *refusedName = path.isEmpty();
        return path;
    });
    QObject::connect(exchange, &HttpExchange::finished,
                     [folder, kind, refusedName, saved = std::move(saved), fail](const HttpOutcome& outcome) {
                         if (*refusedName) {
                             fail(QCoreApplication::translate("FileDownload", "这个下载地址无法使用"));
                             return;
                         }
                         if (outcome.kind != HttpOutcome::Success) {
                             fail(DownloadFailureReason(outcome, kind));
                             return;
                         }
                         const QString path = SavedPath(folder, outcome.url);
                         qDebug() << "File downloaded to:" << path;
                         saved(path);
                     });
}

} // namespace cloud
