#include "transport/HttpKit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <mutex>
#include <tuple>

namespace cloud {

QNetworkAccessManager* NewDirectManager(QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    manager->setProxy(QNetworkProxy::NoProxy);
    return manager;
}

QNetworkAccessManager* NewSystemProxyManager(QObject* parent)
{
    return new QNetworkAccessManager(parent);
}

namespace {

/// Where MakeRequest keeps a request's rule of redirections.
constexpr auto kRedirectsAttribute = static_cast<QNetworkRequest::Attribute>(QNetworkRequest::User + 1);

} // namespace

QNetworkRequest MakeRequest(const QUrl& url, const StringMap& headers, Redirects redirects)
{
    QNetworkRequest request(url);
    // The network layer would follow a redirection with a request of its own, which it reads as fast as the server
    // sends, whatever bound the reply has; the exchange follows it instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(kRedirectsAttribute, static_cast<int>(redirects));
    for (const auto& [name, value] : headers.asKeyValueRange()) {
        // A file's path may hold line breaks, which would begin a header of their own.
        const QByteArray bytes = value.toUtf8().replace('\r', "%0D").replace('\n', "%0A");
        // Qt takes a null value to mean "no such header".
        request.setRawHeader(name.toUtf8(), bytes.isNull() ? QByteArray("") : bytes);
    }
    return request;
}

std::optional<Redirects> RedirectsOf(const QNetworkRequest& request)
{
    const QVariant rule = request.attribute(kRedirectsAttribute);
    if (!rule.isValid())
        return std::nullopt;
    return static_cast<Redirects>(rule.toInt());
}

bool MayRedirectTo(Redirects rule, const QUrl& from, const QUrl& to)
{
    const auto origin = [](const QUrl& url) { return std::tuple(url.scheme(), url.host(), url.port()); };
    switch (rule) {
    case Redirects::SameOrigin: return origin(from) == origin(to);
    case Redirects::NoDowngrade:
        return (to.scheme() == u"https" || to.scheme() == u"http") &&
               !(from.scheme() == u"https" && to.scheme() == u"http");
    case Redirects::SecureOrLoopback: break;
    }
    const QString host = to.host();
    const bool loopback = host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
    return to.scheme() == u"https" || (to.scheme() == u"http" && loopback);
}

void BoundReadAhead(QNetworkReply* reply, qint64 bytes)
{
    const auto bound = [reply, bytes] { reply->setReadBufferSize(bytes); };
    bound();
    // The network thread hears of a bound only once the request has begun there; until then what it is told is lost,
    // and without one it reads a body as fast as the server sends it. A request with a body begins from an event
    // already queued on this thread: said again right after that event, the bound is on its way to the network thread
    // before the request is, so it is there before any answer. Said again once the head has come, for a request that
    // began later, such as one whose body was read first.
    QMetaObject::invokeMethod(reply, bound, Qt::QueuedConnection);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, bound);
}

bool ArrivedWhole(const QNetworkReply& reply, qint64 bodyBytes)
{
    if (!reply.hasRawHeader("Content-Length") || reply.hasRawHeader("Content-Encoding"))
        return true;
    return bodyBytes == reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
}

bool MayWaitOnThisThread(const QString& request)
{
    const QCoreApplication* application = QCoreApplication::instance();
    const bool guiThread =
        application && application->inherits("QGuiApplication") && QThread::currentThread() == application->thread();
    if (!guiThread)
        return true;
    Q_ASSERT_X(false, "cloud::MayWaitOnThisThread", "a blocking request on the GUI thread");
    qWarning().noquote() << "Refused a blocking request on the GUI thread:" << WithoutSecrets(request);
    return false;
}

QByteArray FormEncode(const Fields& fields)
{
    QByteArrayList pairs;
    for (const auto& [name, value] : fields)
        pairs.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join('&');
}

QByteArray CompactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString WithoutSecrets(QString text)
{
    static const QString name = R"((?:password|token|ticket|signature|policy|secret|credential|access_?key)[\w-]*)";
    static const QRegularExpression member("(" + name + R"re("\s*:\s*")(?:[^"\\]|\\.)*)re",
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameter("(" + name + R"re(=)[^&\s"]*)re",
                                              QRegularExpression::CaseInsensitiveOption);
    return text.replace(member, R"(\1***)").replace(parameter, R"(\1***)");
}

QString NewTaskId(const QString& prefix)
{
    static std::mutex mutex;
    static QHash<QString, int> counters;
    const std::scoped_lock lock(mutex);
    return QStringLiteral("%1_%2_%3")
        .arg(prefix, QString::number(++counters[prefix]), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace cloud
