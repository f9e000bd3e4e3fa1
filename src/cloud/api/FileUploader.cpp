/*
 * Sends one file to storage in two steps: it asks the cloud API for an upload ticket through the
 * shared request queue, then posts the file as a multipart form to the address in that ticket.
 * m_requestTaskId marks the first step and m_exchange the second, and each is let go before its
 * outcome is told, so a slot can start the next upload at once. The direct startUpload skips the
 * first step. Once an upload is under way, failures of both steps meet in fail().
 */
#include "api/FileUploader.h"

#include "api/CallOutcome.h"
#include "api/U7VideoHttpCallAsync.h"
#include "transport/HttpAsyncRequestManager.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"
#include "transport/MultipartForm.h"
#include "transport/ReplyEnvelope.h"
#include "transport/UploadTicket.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QThread>

using cloud::HttpExchange;
using cloud::HttpOutcome;
using cloud::StringMap;

namespace {

constexpr int kDefaultSilenceMs = 300000;
constexpr int kNoResourceId = -1;

// A file post always names this version and channel, whatever the application's are.
constexpr char kUploaderVersion[] = "1.5.0.0";
constexpr char kUploaderChannel[] = "200";

/// The parameter reply as the log shows it: the storage's signed fields are masked, and a reply that is no JSON
/// object is cut short, as it may hold anything.
QByteArray ForLog(const QByteArray& body)
{
    constexpr qsizetype kMostUnreadBytes = 512;
    constexpr const char* kSigned[] = {"policy", "OSSAccessKeyId", "signature"};
    QJsonObject reply = QJsonDocument::fromJson(body).object();
    if (reply.isEmpty())
        return body.left(kMostUnreadBytes);
    QJsonObject data = reply.value("data").toObject();
    QJsonObject params = data.value("params").toObject();
    for (const char* name : kSigned) {
        if (params.contains(QLatin1String(name)))
            params.insert(QLatin1String(name), "***");
    }
    // QJsonObject has value semantics: `params` and `data` are copies, so the masked fields reach
    // the log only when they are put back from the inside out. The checks keep a reply without
    // these objects from gaining empty ones.
    if (!params.isEmpty())
        data.insert("params", params);
    if (!data.isEmpty())
        reply.insert("data", data);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace

FileUploader::FileUploader(QObject* parent) : QObject(parent), m_networkManager(cloud::NewDirectManager(this)) {}

bool FileUploader::startUpload(const QString& filePath)
{
    cancelUpload();
    cleanHttpConnect();
    const QFileInfo file(filePath);
    if (!file.exists()) {
        m_errorString = tr("文件不存在: %1").arg(filePath);
        return false;
    }
    const QString md5 = U7HttpCallUtil::calculateMd5(filePath);
    // Hashing a large file may take long, so a stop asked of the thread meanwhile is honoured
    // before anything is queued.
    if (QThread::currentThread()->isInterruptionRequested()) {
        m_errorString = tr("上传已取消");
        return false;
    }

    // Listen first: the queue may answer before GetUploadParam returns.
    auto* queue = HttpAsyncRequestManager::getInstance();
    m_queueConnections = {
        connect(queue, &HttpAsyncRequestManager::requestSuccess, this, &FileUploader::onGetUploadParam),
        connect(queue, &HttpAsyncRequestManager::requestFailed, this, &FileUploader::onGetUploadParamFailed),
        connect(queue, &HttpAsyncRequestManager::requestTimeout, this, &FileUploader::onGetUploadParamTimeout),
    };
    m_requestTaskId = U7VideoHttpCallAsync::getInstance()->GetUploadParam(
        filePath, file.fileName(), file.size(), U7HttpCallUtil::getFileMimeType(filePath), md5);
    // Without a task id there is no report to wait for, so the listeners are dropped again and the
    // return value tells the caller.
    if (m_requestTaskId.isEmpty()) {
        cleanHttpConnect();
        m_errorString = tr("请求队列未启动");
        return false;
    }
    return true;
}

bool FileUploader::startUpload(const QString& url, const QString& filePath, const StringMap& headers,
                               const StringMap& formData, int timeoutMs)
{
    cancelUpload();
    cleanHttpConnect();
    // uploadFinished would otherwise report the id of an earlier ticket upload for this post.
    m_resourceId = kNoResourceId;
    return postFile(url, filePath, headers, formData, timeoutMs);
}

// Empties m_exchange before any signal goes out, so a slot that starts a new upload from
// uploadCancelled finds nothing to cancel. Without a running post it changes nothing, which lets
// both startUpload methods call it unconditionally.
void FileUploader::cancelUpload()
{
    const auto exchange = std::exchange(m_exchange, nullptr);
    if (!exchange)
        return;
    exchange->Abandon();
    m_errorString = tr("上传已取消");
    setStatus(Cancelled);
    Q_EMIT uploadCancelled();
}

void FileUploader::onGetUploadParam(const QString& taskId, const QByteArray& data, const QVariant& filePath)
{
    if (!takeParamReport(taskId))
        return;
    // The reply holds the storage's signed fields, which the log shows masked.
    qDebug().noquote() << "请求成功:" << taskId << ForLog(data);
    const auto reply = cloud::ReplyEnvelope::Parse(data);
    if (!reply) {
        fail(cloud::ServiceErrorText(), cloud::kFailCode);
        return;
    }
    const auto ticket = cloud::UploadTicket::From(*reply);
    if (reply->code != 0 || !ticket) {
        fail(reply->msg, reply->code);
        return;
    }
    // The storage's answer is not read for an id, so the ticket's is kept until onFinished reports
    // it.
    m_resourceId = ticket->resourceId;
    postFile(ticket->url, filePath.toString(), {}, ticket->fields, kStorageSilenceMs);
}

void FileUploader::onGetUploadParamFailed(const QString& taskId, const QString& error, int code)
{
    if (!takeParamReport(taskId))
        return;
    qDebug() << "请求失败:" << taskId << error;
    // Pages show the reason to the user, who is not to read Qt's words and addresses.
    fail(cloud::FailureText(code), code);
}

void FileUploader::onGetUploadParamTimeout(const QString& taskId)
{
    if (takeParamReport(taskId))
        onTimeout();
}

// The queue is shared, so its signals can tell of other tasks; a report counts when its id matches
// the awaited one. Taking it clears the id and the connections, so a second report for the same
// task is turned away.
bool FileUploader::takeParamReport(const QString& taskId)
{
    if (taskId != m_requestTaskId)
        return false;
    cleanHttpConnect();
    return true;
}

void FileUploader::cleanHttpConnect()
{
    m_requestTaskId.clear();
    for (const auto& connection : std::exchange(m_queueConnections, {}))
        disconnect(connection);
}

bool FileUploader::postFile(const QString& url, const QString& filePath, const StringMap& headers,
                            const StringMap& formData, int timeoutMs)
{
    // For a ticket upload this runs after startUpload has returned true, so a file that has gone
    // meanwhile is told by uploadFailed.
    if (!QFileInfo(filePath).isFile()) {
        fail(tr("文件不存在: %1").arg(filePath), kLocalErrorCode);
        return false;
    }
    cloud::MultipartForm form;
    for (const auto& [name, value] : formData.asKeyValueRange())
        form.AddText(name, value);
    // An OSS form post wants the file as its last field, so it is added after the texts.
    if (QString error; !form.AddFile("file", filePath, {}, error)) {
        fail(tr("无法打开文件: %1").arg(error), kLocalErrorCode);
        return false;
    }
    QNetworkRequest request = cloud::MakeRequest(QUrl(url), headers);
    request.setRawHeader(cloud::kVersionHeader, kUploaderVersion);
    request.setRawHeader(cloud::kChannelHeader, kUploaderChannel);

    m_exchange = new HttpExchange(form.Post(*m_networkManager, request));
    m_exchange->LimitSilence(std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : kDefaultSilenceMs));
    connect(m_exchange, &HttpExchange::uploadProgress, this, &FileUploader::onUploadProgress);
    connect(m_exchange, &HttpExchange::finished, this, &FileUploader::onFinished);
    setStatus(Uploading);
    return true;
}

// The percentage is cut down, not rounded: 1,999 of 2,000 bytes give 199,900 / 2,000 = 99, so 100
// means that the whole form has been sent. The product is taken in 64 bits, so large files do not
// overflow it.
void FileUploader::onUploadProgress(qint64 bytesSent, qint64 bytesTotal)
{
    // Qt closes a transfer with a report of 0 of 0, which would set the progress back.
    if (bytesTotal > 0)
        Q_EMIT uploadProgress(bytesSent, bytesTotal, static_cast<int>(bytesSent * 100 / bytesTotal));
}

void FileUploader::onFinished(const HttpOutcome& outcome)
{
    m_exchange.clear();
    switch (outcome.kind) {
    case HttpOutcome::Success:
        setStatus(Success);
        Q_EMIT uploadFinished(m_resourceId);
        break;
    case HttpOutcome::Failed:
        qDebug() << "上传失败:" << outcome.errorText;
        fail(cloud::FailureText(outcome.errorCode), outcome.errorCode);
        break;
    case HttpOutcome::Timeout: onTimeout(); break;
    }
}

// Serves both steps. fail() sets Failed a second time, which setStatus swallows, so statusChanged
// is emitted once.
void FileUploader::onTimeout()
{
    setStatus(Failed);
    Q_EMIT uploadTimeout();
    fail(tr("上传超时"), QNetworkReply::TimeoutError);
}

void FileUploader::fail(const QString& text, int code)
{
    m_errorString = text;
    setStatus(Failed);
    Q_EMIT uploadFailed(text, code);
}

// Stores the value before it emits, so status() is already right inside a slot.
void FileUploader::setStatus(UploadStatus status)
{
    if (std::exchange(m_status, status) != status)
        Q_EMIT statusChanged(status);
}
