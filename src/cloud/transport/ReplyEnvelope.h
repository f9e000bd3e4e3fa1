#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace cloud {

/// Codes that the clients report in place of the service's own.
constexpr int kTimeoutCode = -10001;
constexpr int kFailCode = -10002;

constexpr bool IsLoginExpired(int code)
{
    return code == 40301 || code == 40302;
}

/// What the user reads of a refused call: the service's own reason where it gave one. A transport's text (a connection
/// refused or cut, an HTTP error page, a reply that never came) names addresses and Qt's words, and is not for the
/// user, who reads `fallback` instead.
inline QString UserReason(int code, const QString& msg, const QString& fallback)
{
    const bool unreached = code == kFailCode || code == kTimeoutCode;
    return msg.isEmpty() || unreached ? fallback : msg;
}

/// A reply of the service: {"code", "msg", "data"}, where code 0 (or no code at all) is success.
struct ReplyEnvelope {
    int code = 0;
    QString msg;
    QJsonObject root;

    /// Nothing when the body is no JSON object, such as a proxy's error page.
    static std::optional<ReplyEnvelope> Parse(const QByteArray& body);
    /// The catalogue fetcher's error text for a body that Parse refuses, which its listeners compare; the user reads
    /// ServiceErrorText() instead.
    static QString InvalidText();

    QJsonValue Data() const { return root.value(u"data"); }
};

/// What the user is told of a service that answered, but not with a reply to read: an error status, or a body that is
/// no envelope.
QString ServiceErrorText();
/// What the user is told of a request that ended without a reply to read. `networkError` is the reply's
/// QNetworkReply::NetworkError, or kFailCode for a service without an address: a service that answered with an error
/// status did answer, and is told apart from one that could not be reached.
QString FailureText(int networkError);
/// The same for a request that the service did not answer in time.
QString TimeoutText();

} // namespace cloud
