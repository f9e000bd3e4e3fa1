/*
 * Downloads one file at a time to disk and puts failures into words for the user. startDownload
 * drops any running transfer, refuses unusable local addresses, opens the part file and hands both
 * file and network reply to an HttpExchange. That exchange reports back through the two handlers,
 * which turn its outcome into this class's signals. m_exchange is set only while a transfer runs
 * and is cleared before an end is signalled, so slots may start the next download. The free
 * functions choose the wording, preferring an HTTP status to Qt's error code.
 */
#include "transport/FileDownload.h"

#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"
#include "transport/ReplyEnvelope.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

using cloud::HttpExchange;
using cloud::HttpOutcome;

namespace {

constexpr int kFirstErrorStatus = 400;
constexpr int kFirstServerFaultStatus = 500;
// Sizes shown as MB are counted in units of 1,048,576 bytes; the double lets them be rounded
// rather than cut.
constexpr double kMiB = 1024.0 * 1024;

// Free functions have no tr(), so the class's name is given as context and their texts share its
// translations.
QString Translated(const char* text)
{
    return QCoreApplication::translate("FileDownload", text);
}

// The name is the last part of the path: /models/a.bin gives a.bin, while /models/ gives nothing
// and gets the general phrase.
QString FileName(const QUrl& url)
{
    const QString name = url.fileName();
    return name.isEmpty() ? Translated(QT_TR_NOOP("这个文件")) : name;
}

// Expects a status of 400 or more: 404 names the file, 503 blames the server, and 403 falls to the
// last text as a refusal.
QString StatusText(int httpStatus, const QUrl& url)
{
    const QString status = QStringLiteral("HTTP %1").arg(httpStatus);
    // Name and status go into a single arg call, because with two calls a file name containing %2
    // would be filled in with the status.
    if (httpStatus == 404 || httpStatus == 410)
        return Translated(QT_TR_NOOP("服务器上没有 %1（%2）")).arg(FileName(url), status);
    if (httpStatus >= kFirstServerFaultStatus)
        return Translated(QT_TR_NOOP("服务器出错，请稍后重试（%1）")).arg(status);
    return Translated(QT_TR_NOOP("服务器拒绝了这次下载（%1）")).arg(status);
}

} // namespace

QString cloud::DownloadFailureText(QNetworkReply::NetworkError error, int httpStatus, const QUrl& url)
{
    // Tested first because Qt also turns HTTP statuses into error codes, and the status says more.
    // It is below 400, usually 0, when no HTTP error answer came.
    if (httpStatus >= kFirstErrorStatus)
        return StatusText(httpStatus, url);
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError: return Translated(QT_TR_NOOP("无法连接到服务器，请检查网络后重试"));
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError: return Translated(QT_TR_NOOP("连接在文件传完之前断开"));
    case QNetworkReply::SslHandshakeFailedError: return Translated(QT_TR_NOOP("无法与服务器建立安全连接"));
    // Reached only without an HTTP error status, for example when a file: address names a file
    // that does not exist.
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentGoneError: return Translated(QT_TR_NOOP("没有 %1")).arg(FileName(url));
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentOperationNotPermittedError:
        return Translated(QT_TR_NOOP("没有读取 %1 的权限")).arg(FileName(url));
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError: return Translated(QT_TR_NOOP("这个下载地址无法使用"));
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError: return Translated(QT_TR_NOOP("服务器把下载转到了无法使用的地址"));
    case QNetworkReply::OperationCanceledError: return Translated(QT_TR_NOOP("下载被中止"));
    case QNetworkReply::InternalServerError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError: return Translated(QT_TR_NOOP("服务器出错，请稍后重试"));
    // Codes without a text of their own show Qt's number, so ProtocolFailure appears as 399.
    default: return Translated(QT_TR_NOOP("传输失败（错误 %1）")).arg(static_cast<int>(error));
    }
}

// Rounded to whole units: a bound of 1,610,612,736 bytes is shown as 1536, and one below half a
// unit would be shown as 0.
QString cloud::DownloadTooLargeText(qint64 maxBytes)
{
    return Translated(QT_TR_NOOP("文件大于 %1 MB，不会是所要的文件，下载已停止"))
        .arg(static_cast<double>(maxBytes) / kMiB, 0, 'f', 0);
}

// Carries the same prefix as handleDownloadFinished, so it reads just like a connection lost
// during a transfer. The empty address does no harm, as the text for this error names no file.
QString cloud::DownloadCutText()
{
    return FileDownload::tr("下载错误: ") + DownloadFailureText(QNetworkReply::RemoteHostClosedError, 0, {});
}

QString cloud::DownloadNoRoomText()
{
    return Translated(QT_TR_NOOP("磁盘空间不足：下载会使剩余空间少于 %1 MB，下载已停止"))
        .arg(static_cast<double>(FreeSpace::Reserve()) / kMiB, 0, 'f', 0);
}

// The exchange's own limits come first, so that a transfer stopped for size or disk space is given
// that reason rather than a network error. Qt also uses UnknownContentError for client errors it
// has no name for, such as 429; the status test keeps those from being told as a failed write.
QString cloud::DownloadFailureReason(const HttpOutcome& outcome, DownloadKind kind)
{
    if (outcome.tooLong)
        return DownloadTooLargeText(BoundsOf(kind).maxBytes);
    if (outcome.noRoom)
        return DownloadNoRoomText();
    if (outcome.kind == HttpOutcome::Timeout)
        return Translated(QT_TR_NOOP("下载超时"));
    // The exchange's own words for a service without an address say it already; a file that could not be written has
    // the system's.
    if (outcome.errorCode == QNetworkReply::UnknownContentError && outcome.httpStatus < kFirstErrorStatus)
        return Translated(QT_TR_NOOP("无法写入文件：%1")).arg(outcome.errorText);
    if (outcome.errorCode == wire::kFailCode)
        return outcome.errorText;
    // The cast holds only for Qt's own codes, which is why kFailCode has to be dealt with above.
    return DownloadFailureText(static_cast<QNetworkReply::NetworkError>(outcome.errorCode), outcome.httpStatus,
                               outcome.url);
}

// Gives -1 when no length was announced, which keeps 0 free for a file announced as empty.
qint64 cloud::AnnouncedLength(const QNetworkReply& reply)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    return length.isValid() ? length.toLongLong() : -1;
}

// A reply without an HTTP status, such as one for a local file, reads as 0 and so does not count
// as an error.
bool cloud::RepliesWithError(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= kFirstErrorStatus;
}

// An empty result means there is no objection. Folders and pipes are refused, while a link to a
// regular file passes because QFileInfo follows it.
QString cloud::LocalFileRefusal(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    const QFileInfo file(url.toLocalFile());
    // A missing file is let through here, since the transfer itself reports it with a better text.
    if (!file.exists() || file.isFile())
        return {};
    return Translated(QT_TR_NOOP("%1 不是普通文件，无法读取")).arg(FileName(url));
}

FileDownload::FileDownload(QObject* parent, std::chrono::milliseconds silenceLimit)
    : QObject(parent), m_networkManager(cloud::NewDirectManager(this)), m_silenceLimit(silenceLimit)
{
}

void FileDownload::startDownload(const QString& url, const QString& savePath, DownloadKind kind)
{
    // Must come before m_url is overwritten, because the cancelled download is signalled with the
    // old address.
    cancelDownload();
    m_url = url;
    m_kind = kind;
    // This refusal and the one for the part file are signalled before the method returns and
    // without downloadStarted, so listeners must already be connected and must not count on a
    // start before each end.
    if (const QString refusal = cloud::LocalFileRefusal(QUrl(url)); !refusal.isEmpty()) {
        Q_EMIT downloadFinished(false, url, tr("下载错误: ") + refusal);
        return;
    }
    QString error;
    cloud::PartFile file = cloud::OpenPartFile(savePath, error);
    if (!file) {
        Q_EMIT downloadFinished(false, url, tr("无法创建文件: ") + savePath);
        return;
    }
    // A model or media file carries no credentials, and may be kept wherever the service sends it on to.
    m_exchange =
        new HttpExchange(m_networkManager->get(cloud::MakeRequest(QUrl(url), {}, cloud::Redirects::SecureOrLoopback)));
    // An announced length past the bound, or past the room on the disk, fails before any of the body is written; an
    // unannounced one at most one read past it.
    m_exchange->StreamTo(std::move(file), kind);
    // The caller's limit can only shorten the wait: if the kind allows 30 s, a limit of 10 s
    // applies, while one of 60 s changes nothing.
    if (m_silenceLimit < BoundsOf(kind).silence)
        m_exchange->LimitSilence(m_silenceLimit);
    connect(m_exchange, &HttpExchange::downloadProgress, this, &FileDownload::handleDownloadProgress);
    connect(m_exchange, &HttpExchange::finished, this, &FileDownload::handleDownloadFinished);
    // Sent last, so that a slot calling cancelDownload finds the exchange stored and ready to be
    // abandoned.
    Q_EMIT downloadStarted();
}

void FileDownload::cancelDownload()
{
    // The member is emptied before the signal goes out, so a slot that cancels again finds nothing
    // and no second end is sent. With no transfer running the call is silent.
    if (const auto exchange = std::exchange(m_exchange, nullptr)) {
        exchange->Abandon();
        Q_EMIT downloadFinished(false, m_url, tr("下载已取消"));
    }
}

void FileDownload::handleDownloadProgress(qint64 received, qint64 total)
{
    // The body of an error answer is not the file, so its bytes are not shown as progress.
    if (m_exchange && !cloud::RepliesWithError(*m_exchange->Reply()))
        Q_EMIT progressChanged(received, total);
}

void FileDownload::handleDownloadFinished(const HttpOutcome& outcome)
{
    // Cleared before any signal: a slot may start a new download, and clearing afterwards would
    // lose the new exchange.
    m_exchange.clear();
    m_endedAtClose = outcome.endedAtClose;
    // A copy is needed because a slot that starts another download overwrites m_url while this
    // method is still signalling the old one.
    const QString url = m_url;
    switch (outcome.kind) {
    case HttpOutcome::Success: Q_EMIT downloadFinished(true, url, tr("下载完成")); break;
    case HttpOutcome::Failed: {
        HttpOutcome named = outcome;
        // The address as given names the file, not where the server sent it on to.
        named.url = QUrl(url);
        Q_EMIT downloadFinished(false, url, tr("下载错误: ") + cloud::DownloadFailureReason(named, m_kind));
        break;
    }
    // A timeout sends two signals, so a listener that counts ended downloads should count
    // downloadFinished alone.
    case HttpOutcome::Timeout:
        Q_EMIT downloadTimeout();
        Q_EMIT downloadFinished(false, url, tr("下载超时"));
        break;
    }
}
