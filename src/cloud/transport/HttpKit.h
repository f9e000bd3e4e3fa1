#pragma once

#include "transport/U7HttpCallUtil.h"

#include <QList>
#include <QNetworkRequest>

#include <functional>
#include <optional>
#include <utility>

class QJsonObject;
class QNetworkAccessManager;
class QNetworkReply;
class QObject;

/// Small pieces that every kind of request is made of.
namespace cloud {

constexpr char kContentType[] = "Content-Type";
constexpr char kJsonContentType[] = "application/json; charset=utf-8";

using Fields = QList<std::pair<QString, QString>>;

/// The most of a reply body that a call of a service holds in memory; no reply of a service comes near it. Files go
/// to disk as they arrive and have no such bound.
constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;
/// The most of a picture that is fetched into memory to be shown (a cover, a preview, a result, a QR code): more than
/// any compressed picture of a few thousand pixels a side needs.
constexpr qint64 kMaxPictureBytes = 32 * 1024 * 1024;

/// Where a redirection may take a request. The exchange of the reply (HttpExchange) follows each redirection itself,
/// as a new request bounded as the first was; one that its rule does not allow ends it as a
/// QNetworkReply::InsecureRedirectError.
enum class Redirects {
    /// The calls of a service: the token, the headers and the body never leave the scheme, host and port that the
    /// request was addressed to.
    SameOrigin,
    /// Files that carry no credentials: on to https addresses, or to this machine.
    SecureOrLoopback,
    /// Anywhere but from https to http.
    NoDowngrade,
};

/// The most redirections that one request follows.
constexpr int kMaxRedirects = 20;

/// The only makers of network managers. A manager that goes past any proxy; owned by `parent`, or by the caller when
/// that is null.
QNetworkAccessManager* NewDirectManager(QObject* parent);
/// The same, but one that goes through the proxy of the user's system.
QNetworkAccessManager* NewSystemProxyManager(QObject* parent);

QNetworkRequest MakeRequest(const QUrl& url, const StringMap& headers = {},
                            Redirects redirects = Redirects::SameOrigin);
/// Whether a request of `rule` may be sent on to `to`.
bool MayRedirectTo(Redirects rule, const QUrl& from, const QUrl& to);
/// The rule that MakeRequest gave the request; none for a request that it did not make, whose redirections the network
/// layer follows by the request's own policy.
std::optional<Redirects> RedirectsOf(const QNetworkRequest& request);
/// Holds Qt's network thread to reading no more than `bytes` of the body ahead of what the reply's own thread has read,
/// from the body's first byte on, however busy that thread is and however the body is chunked. Called right after
/// sending, on the reply's thread; HttpExchange does it for every reply it sees.
void BoundReadAhead(QNetworkReply* reply, qint64 bytes);
/// Whether a reply that ended without an error brought as many bytes of body as it announced. Qt asks again on a
/// connection that the server closed halfway through a body, and may then take what it has for the whole: a reader
/// that gets fewer bytes than announced holds a cut-off reply, a failed one. True when no length was announced, or
/// that of a compressed body, which Qt unpacks.
bool ArrivedWhole(const QNetworkReply& reply, qint64 bodyBytes);
/// Whether the calling thread may wait for a reply in a local event loop: any thread but that of the QGuiApplication,
/// where a wait would freeze the window and run the page's slots again under it. There it is a programming error: an
/// assertion in a debug build, and in every build a logged refusal naming `request`, which the caller then ends as a
/// failure without sending anything.
bool MayWaitOnThisThread(const QString& request);
/// name=value pairs joined by "&", fully percent-encoded.
QByteArray FormEncode(const Fields& fields);
QByteArray CompactJson(const QJsonObject& object);

/// The text with the values of passwords, tokens and signatures masked, in JSON members and in addresses.
QString WithoutSecrets(QString text);

/// The next id of a queue: its prefix, a number that counts up from 1 for that prefix, and a UUID.
QString NewTaskId(const QString& prefix);

} // namespace cloud
