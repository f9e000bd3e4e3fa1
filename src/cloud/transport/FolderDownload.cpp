#include "transport/FolderDownload.h"

#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QSaveFile>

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

bool Save(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        qDebug() << "File Start downloading...";
        if (file.write(bytes) == bytes.size() && file.flush() && file.commit())
            return true;
    }
    qDebug() << "Failed to save file:" << file.errorString();
    return false;
}

} // namespace

void DownloadIntoFolder(QNetworkAccessManager& manager, const QUrl& url, const QString& folder,
                        std::function<void(const QString&)> saved)
{
    auto* exchange = new HttpExchange(manager.get(MakeRequest(url, {}, Redirects::SecureOrLoopback)));
    QObject::connect(exchange, &HttpExchange::finished, [folder, saved = std::move(saved)](const HttpOutcome& outcome) {
        if (outcome.kind != HttpOutcome::Success) {
            qDebug() << "Download failed:" << outcome.errorText;
            return;
        }
        const QString name = LastSegment(outcome.url);
        const QString path = folder + u'/' + name;
        qDebug() << "download full path" << path;
        if (!IsPlainFileName(name) || !Save(path, outcome.body))
            return;
        qDebug() << "File downloaded to:" << path;
        saved(path);
    });
}

} // namespace cloud
