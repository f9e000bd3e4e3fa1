#include "transport/HttpExchange.h"

#include "transport/FileDownload.h"
#include "transport/HttpKit.h"
#include "transport/ReplyEnvelope.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>

#include <algorithm>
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

HttpExchange::HttpExchange(QNetworkReply* reply)
    : QObject(reply), m_reply(reply), m_timer(this), m_maxBody(kMaxReplyBytes)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &HttpExchange::OnTimeout);
    connect(reply, &QNetworkReply::finished, this, &HttpExchange::OnReplyFinished);
    connect(reply, &QNetworkReply::uploadProgress, this, &HttpExchange::uploadProgress);
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpExchange::downloadProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { CheckBodySize(0); });
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpExchange::CheckBodySize);
    // Qt's network thread reads no further than this ahead of the reads here, so that a server faster than this thread
    // cannot pile a body up in memory before any bound is looked at. Said again when the head has come: the network
    // thread drops what it is told before it has begun a request, as it may not have begun a POST yet.
    reply->setReadBufferSize(kMaxUnwrittenBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] { reply->setReadBufferSize(kMaxUnwrittenBytes); });
    connect(reply, &QNetworkReply::readyRead, this, &HttpExchange::OnReadyRead);
    GuardRedirects(reply, [exchange = QPointer(this)](const QUrl& to) {
        if (exchange)
            exchange->RefuseRedirect(to);
    });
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
    const auto restart = [this] { m_timer.start(); };
    connect(m_reply, &QNetworkReply::uploadProgress, this, restart);
    connect(m_reply, &QNetworkReply::readyRead, this, restart);
}

void HttpExchange::LimitBody(qint64 maxBytes)
{
    m_maxBody = maxBytes;
}

void HttpExchange::StreamTo(std::unique_ptr<QFile> file, PartialFile partialFile)
{
    m_file = std::move(file);
    m_partialFile = partialFile;
    m_maxBody = -1;
}

void HttpExchange::Abandon()
{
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
    if (!m_file) {
        m_body += ReadWhatArrived();
        CheckBodySize(m_body.size());
    } else if (WriteWhatArrived()) {
        CheckBodySize(m_written);
    } else {
        FailWriting();
    }
}

void HttpExchange::OnReplyFinished()
{
    HttpOutcome outcome;
    if (!m_file) {
        outcome.body = std::exchange(m_body, {}) + ReadWhatArrived();
    } else if (!WriteWhatArrived() || !m_file->flush()) {
        FailWriting();
        return;
    }
    outcome.url = m_reply->url();
    outcome.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_reply->error() == QNetworkReply::NoError &&
        !ArrivedWhole(*m_reply, m_file ? m_written : outcome.body.size())) {
        outcome.body.clear();
        outcome.errorText = tr("下载不完整");
        outcome.errorCode = QNetworkReply::RemoteHostClosedError;
    } else if (m_reply->error() == QNetworkReply::NoError) {
        outcome.kind = HttpOutcome::Success;
        ReleaseFile(true);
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
    // A redirection's own body does not count; the reply that is read announces its length before it comes.
    const qint64 announced = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_maxBody < 0 || std::max(announced, received) <= m_maxBody || (status >= 300 && status < 400))
        return;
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

bool HttpExchange::WriteWhatArrived()
{
    const QByteArray bytes = ReadWhatArrived();
    if (m_file->write(bytes) != bytes.size())
        return false;
    m_written += bytes.size();
    return true;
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

void HttpExchange::ReleaseFile(bool complete)
{
    if (m_file && !complete && m_partialFile == PartialFile::Remove)
        m_file->remove();
    m_file.reset();
}

} // namespace cloud
