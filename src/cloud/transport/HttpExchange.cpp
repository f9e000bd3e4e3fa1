#include "transport/HttpExchange.h"

#include "transport/FileDownload.h"
#include "transport/HttpKit.h"
#include "transport/MultipartForm.h"
#include "transport/ReplyEnvelope.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <optional>

namespace cloud {
namespace {

HttpOutcome Aborted(HttpOutcome::Kind kind)
{
    HttpOutcome outcome;
    outcome.kind = kind;
    outcome.errorText = QStringLiteral("Operation canceled");
    outcome.errorCode = QNetworkReply::OperationCanceledError;
    return outcome;
}

} // namespace

PartFile OpenPartFile(const QString& path, QString& error)
{
    PartFile opened{std::make_unique<PartialFile>(path), nullptr};
    opened.file = opened.part->Open(&error);
    return opened;
}

HttpExchange::HttpExchange(QNetworkReply* reply)
    : QObject(reply), m_reply(reply), m_timer(this), m_maxBody(kMaxReplyBytes)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &HttpExchange::OnTimeout);
    Watch();
}

void HttpExchange::Watch()
{
    QNetworkReply* const reply = m_reply;
    connect(reply, &QNetworkReply::finished, this, &HttpExchange::OnReplyFinished);
    connect(reply, &QNetworkReply::uploadProgress, this, &HttpExchange::uploadProgress);
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpExchange::downloadProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!FollowRedirect())
            CheckBodySize(0);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpExchange::CheckBodySize);
    // So that a server faster than this thread cannot pile a body up in memory before any bound is looked at.
    BoundReadAhead(reply, kMaxUnwrittenBytes);
    connect(reply, &QNetworkReply::readyRead, this, &HttpExchange::OnReadyRead);
    const auto moved = [this] {
        if (m_silent)
            m_timer.start();
    };
    connect(reply, &QNetworkReply::uploadProgress, this, moved);
    connect(reply, &QNetworkReply::readyRead, this, [this, moved] {
        if (m_leastProgress <= 1)
            moved();
    });
    // A download's silence ends only with some progress: a trickle of a byte now and then is no live download, and
    // would keep its file growing for as long as its bound allows, which at that pace is for ever.
    m_progressMark = 0;
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received) {
        if (!m_silent || received - m_progressMark < m_leastProgress)
            return;
        m_progressMark = received;
        m_timer.start();
    });
}

QNetworkReply* HttpExchange::SendAgain(const QNetworkRequest& to, int status)
{
    QNetworkAccessManager* const manager = m_reply->manager();
    QNetworkRequest request = to;
    const QNetworkAccessManager::Operation operation = m_reply->operation();
    // As browsers do: a POST sent on by a 301 or 302, and anything but a HEAD sent on by a 303, becomes a GET.
    const bool becomesGet = (status == 303 && operation != QNetworkAccessManager::HeadOperation) ||
                            ((status == 301 || status == 302) && operation == QNetworkAccessManager::PostOperation);
    if (becomesGet) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
        request.setHeader(QNetworkRequest::ContentLengthHeader, QVariant());
        request.setRawHeader(kContentType, QByteArray());
        return manager->get(request);
    }
    switch (operation) {
    case QNetworkAccessManager::GetOperation: return manager->get(request);
    case QNetworkAccessManager::HeadOperation: return manager->head(request);
    case QNetworkAccessManager::DeleteOperation: return manager->deleteResource(request);
    default: break;
    }
    // The network layer keeps a body given as bytes in a buffer of the reply's own, and a form goes with the reply. A
    // form is made again for the next reply: the one that was sent is still read by the network layer for the reply
    // just let go of, and two readers of one body would each send a part of it.
    if (m_reply->findChild<QHttpMultiPart*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (operation != QNetworkAccessManager::PostOperation)
            return nullptr;
        return MultipartForm::PostAgain(*m_reply, *manager, request);
    }
    const auto* body = m_reply->findChild<QBuffer*>(QString(), Qt::FindDirectChildrenOnly);
    if (!body)
        return nullptr;
    const QByteArray bytes = body->data();
    switch (operation) {
    case QNetworkAccessManager::PostOperation: return manager->post(request, bytes);
    case QNetworkAccessManager::PutOperation: return manager->put(request, bytes);
    default:
        return manager->sendCustomRequest(request,
                                          request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray(), bytes);
    }
}

bool HttpExchange::FollowRedirect()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    const std::optional<Redirects> rule = RedirectsOf(m_reply->request());
    if (m_ended || !rule || location.isEmpty() || status < 300 || status >= 400)
        return false;
    const QUrl from = m_reply->url();
    const QUrl to = from.resolved(location);
    if (!MayRedirectTo(*rule, from, to)) {
        RefuseRedirect(to);
        return true;
    }
    HttpOutcome failed;
    failed.url = from;
    failed.httpStatus = status;
    if (++m_redirects > kMaxRedirects) {
        failed.errorText = QStringLiteral("More than %1 redirections").arg(kMaxRedirects);
        failed.errorCode = QNetworkReply::TooManyRedirectsError;
        Finish(failed);
        return true;
    }
    // The redirection's own body is not wanted. Its reply has let go of the body to send before it is sent again.
    m_reply->disconnect(this);
    m_reply->abort();
    QNetworkRequest request = m_reply->request();
    request.setUrl(to);
    QNetworkReply* const next = SendAgain(request, status);
    if (!next) {
        failed.errorText = QStringLiteral("Cannot send the body again to %1").arg(WithoutSecrets(to.toDisplayString()));
        failed.errorCode = QNetworkReply::ContentReSendError;
        Finish(failed);
        return true;
    }
    // The exchange goes on with the new reply.
    QNetworkReply* const previous = std::exchange(m_reply, next);
    setParent(next);
    previous->deleteLater();
    Watch();
    return true;
}

HttpExchange::~HttpExchange()
{
    ReleaseFile(false);
}

void HttpExchange::LimitDuration(std::chrono::milliseconds limit)
{
    m_timer.start(limit);
}

void HttpExchange::LimitSilence(std::chrono::milliseconds limit)
{
    m_timer.start(limit);
    m_silent = true;
}

void HttpExchange::LimitBody(qint64 maxBytes)
{
    m_maxBody = std::max<qint64>(maxBytes, 0);
}

void HttpExchange::StreamTo(PartFile file, DownloadKind kind, std::function<QString(const QUrl&)> finalName)
{
    const DownloadBounds bounds = BoundsOf(kind);
    m_file = std::move(file.file);
    m_part = std::move(file.part);
    m_finalName = std::move(finalName);
    LimitBody(bounds.maxBytes);
    LimitSilence(bounds.silence);
    m_leastProgress = kLeastDownloadProgress;
}

void HttpExchange::HandOn(std::function<void(const QByteArray& bytes)> each)
{
    m_handOn = std::move(each);
}

void HttpExchange::Abandon()
{
    m_ended = true;
    m_timer.stop();
    m_reply->disconnect(this);
    if (m_reply->isRunning())
        m_reply->abort();
    m_reply->deleteLater();
    ReleaseFile(false);
}

HttpOutcome HttpExchange::SendAndWait(const QString& request, const std::function<HttpExchange*()>& send)
{
    if (!MayWaitOnThisThread(request)) {
        HttpOutcome refused = Aborted(HttpOutcome::Failed);
        refused.errorText = QStringLiteral("Refused to wait for a reply on the GUI thread");
        return refused;
    }
    return send()->Wait();
}

HttpOutcome HttpExchange::Wait()
{
    std::optional<HttpOutcome> result;
    QEventLoop loop;
    connect(this, &HttpExchange::finished, &loop, [&](const HttpOutcome& outcome) {
        result = outcome;
        loop.quit();
    });
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    const QPointer<HttpExchange> alive(this);
    loop.exec();
    if (result)
        return *result;
    if (alive)
        Abandon();
    return Aborted(HttpOutcome::Failed);
}

void HttpExchange::OnReadyRead()
{
    if (m_handOn) {
        HandOnWhatArrived();
    } else if (!m_file) {
        m_body += ReadWhatArrived();
        CheckBodySize(m_body.size());
    } else if (WriteWhatArrived()) {
        CheckBodySize(m_written);
    } else if (!m_ended) {
        FailWriting();
    }
}

void HttpExchange::OnReplyFinished()
{
    HttpOutcome outcome;
    if (m_handOn) {
        if (!HandOnWhatArrived())
            return;
    } else if (!m_file) {
        outcome.body = std::exchange(m_body, {}) + ReadWhatArrived();
    } else if (!WriteWhatArrived() || !m_file->flush()) {
        // Ended already when there was no room for it.
        if (!m_ended)
            FailWriting();
        return;
    }
    outcome.url = m_reply->url();
    outcome.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const qint64 arrived = m_handOn ? m_handedOn : m_file ? m_written : outcome.body.size();
    if (m_reply->error() == QNetworkReply::NoError && !ArrivedWhole(*m_reply, arrived)) {
        outcome.body.clear();
        outcome.errorText = tr("下载不完整");
        outcome.errorCode = QNetworkReply::RemoteHostClosedError;
    } else if (m_reply->error() == QNetworkReply::NoError) {
        outcome.kind = HttpOutcome::Success;
        outcome.endedAtClose = !m_reply->header(QNetworkRequest::ContentLengthHeader).isValid() &&
                               !m_reply->rawHeader("Transfer-Encoding").toLower().contains("chunked");
        const QString name = FinalName();
        if (!ReleaseFile(true)) {
            outcome.kind = HttpOutcome::Failed;
            outcome.errorText = tr("无法保存文件：%1").arg(name);
            outcome.errorCode = QNetworkReply::UnknownContentError;
        }
    } else if (m_reply->request().url().isRelative()) {
        // A path behind an empty base address; Qt has sent nothing.
        outcome.errorText = tr("未配置服务地址");
        outcome.errorCode = wire::kFailCode;
    } else {
        // Qt's text quotes the address, which may be signed.
        outcome.errorText = WithoutSecrets(m_reply->errorString());
        outcome.errorCode = m_reply->error();
    }
    Finish(outcome);
}

void HttpExchange::OnTimeout()
{
    Finish(Aborted(HttpOutcome::Timeout));
}

void HttpExchange::RefuseRedirect(const QUrl& to)
{
    HttpOutcome outcome;
    outcome.url = m_reply->url();
    outcome.errorText = QStringLiteral("Refused a redirection to %1").arg(WithoutSecrets(to.toDisplayString()));
    outcome.errorCode = QNetworkReply::InsecureRedirectError;
    Finish(outcome);
}

void HttpExchange::CheckBodySize(qint64 received)
{
    // The body of a redirection that the network layer follows is not read; the reply that is read announces its
    // length before it comes. One that goes nowhere is read as any other reply.
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool followedElsewhere = !RedirectsOf(m_reply->request()) && status >= 300 && status < 400 &&
                                   m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid();
    if (followedElsewhere)
        return;
    if (std::max(announced, received) <= m_maxBody) {
        // What is announced and not yet written must fit too, before any of it comes.
        if (m_file && announced > m_written)
            CheckRoom(announced - m_written);
        return;
    }
    HttpOutcome outcome;
    outcome.url = m_reply->url();
    outcome.httpStatus = status;
    outcome.errorText = QStringLiteral("The reply is longer than %1 bytes").arg(m_maxBody);
    outcome.errorCode = QNetworkReply::UnknownContentError;
    outcome.tooLong = true;
    Finish(outcome);
}

QByteArray HttpExchange::ReadWhatArrived()
{
    return m_reply->bytesAvailable() > 0 ? m_reply->readAll() : QByteArray();
}

bool HttpExchange::CheckRoom(qint64 bytes)
{
    // The free space is read again after every few reads, as others write to the volume too, and whenever what is
    // left of it by the last reading would not take the bytes.
    constexpr qint64 kReadRoomEvery = 16 * 1024 * 1024;
    if (m_room >= bytes && m_writtenSinceRoom < kReadRoomEvery)
        return true;
    const qint64 free = FreeSpace::At(m_file->fileName());
    // A volume whose space cannot be read is written as if it had room; a full one fails the write.
    m_room = free < 0 ? std::numeric_limits<qint64>::max() : free - FreeSpace::Reserve();
    m_writtenSinceRoom = 0;
    if (m_room >= bytes)
        return true;
    HttpOutcome outcome;
    outcome.url = m_reply->url();
    outcome.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    outcome.errorText = QStringLiteral("Writing %1 more bytes would leave less than %2 bytes free")
                            .arg(bytes)
                            .arg(FreeSpace::Reserve());
    outcome.errorCode = QNetworkReply::UnknownContentError;
    outcome.noRoom = true;
    Finish(outcome);
    return false;
}

bool HttpExchange::WriteWhatArrived()
{
    const QByteArray bytes = ReadWhatArrived();
    if (!CheckRoom(bytes.size()))
        return false;
    m_room -= bytes.size();
    m_writtenSinceRoom += bytes.size();
    // Flushed at once: a body that stops short of the file's buffer would otherwise have nothing on disk while it is
    // awaited, and what arrived is there for whoever looks at the part file.
    if (m_file->write(bytes) != bytes.size() || !m_file->flush())
        return false;
    m_written += bytes.size();
    return true;
}

bool HttpExchange::HandOnWhatArrived()
{
    const QByteArray bytes = ReadWhatArrived();
    m_handedOn += bytes.size();
    const QPointer alive(this);
    CheckBodySize(m_handedOn);
    if (!alive || m_ended)
        return false;
    if (!bytes.isEmpty())
        m_handOn(bytes);
    return alive && !m_ended;
}

void HttpExchange::FailWriting()
{
    HttpOutcome outcome;
    outcome.errorText = m_file->errorString();
    outcome.errorCode = QNetworkReply::UnknownContentError;
    Finish(outcome);
}

void HttpExchange::Finish(const HttpOutcome& outcome)
{
    Abandon();
    Q_EMIT finished(outcome);
}

QString HttpExchange::FinalName() const
{
    if (!m_part)
        return {};
    return m_finalName ? m_finalName(m_reply->url()) : m_part->FinalPath();
}

bool HttpExchange::ReleaseFile(bool complete)
{
    const std::unique_ptr<QFile> file = std::move(m_file);
    // What is not committed goes with it.
    const std::unique_ptr<PartialFile> part = std::move(m_part);
    if (!file)
        return true;
    file->close();
    if (!complete)
        return true;
    const QString name = m_finalName ? m_finalName(m_reply->url()) : part->FinalPath();
    return !name.isEmpty() && part->CommitAs(name);
}

} // namespace cloud
