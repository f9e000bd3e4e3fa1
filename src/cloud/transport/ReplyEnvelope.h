#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace cloud {

/// The code that a request of the transport ends with when the service has no address. It is the api's
/// cloud::kFailCode, which the application reads; this folder lies below api/ and keeps its own copy, which
/// CallOutcome.cpp holds equal to it.
namespace wire {
constexpr int kFailCode = -10002;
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

/// The words for the user, declared for the application by api/CallOutcome.h; the transport defines them, as only it
/// knows the network's errors.
QString ServiceErrorText();
QString FailureText(int networkError);
QString TimeoutText();

} // namespace cloud
