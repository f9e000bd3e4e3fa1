#pragma once

#include "api/CloudRecords.h"
#include "api/JobStatus.h"

#include <QString>

class QByteArray;

/// How a call of the service ended, as the application reads it beside the record that the call answered with. The
/// codes, the check of an expired login and the words for the user are those of the envelope decoder, which only the
/// cloud library reads; the application includes this header, never the transport's.
namespace cloud {

struct ReplyEnvelope;

/// Codes that the clients report in place of the service's own.
constexpr int kTimeoutCode = -10001;
constexpr int kFailCode = -10002;

/// The service refused the call because the user's login has expired or was ended elsewhere.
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

/// What the user is told of a service that answered, but not with a reply to read: an error status, or a body that is
/// no envelope.
QString ServiceErrorText();
/// What the user is told of a request that ended without a reply to read. `networkError` is the reply's
/// QNetworkReply::NetworkError, or kFailCode for a service without an address: a service that answered with an error
/// status did answer, and is told apart from one that could not be reached.
QString FailureText(int networkError);
/// The same for a request that the service did not answer in time.
QString TimeoutText();

/// The service's code and message, or for a call that got no reply to read, kFailCode or kTimeoutCode with the words
/// for the user: whether the service could not be reached, answered with an error or did not answer in time.
struct CallOutcome {
    int code = 0;
    QString msg;

    static CallOutcome Of(const ReplyEnvelope& envelope);
    /// Of a blocking call's reply body, which is empty when none came that could be read: kFailCode, with no message.
    static CallOutcome OfReply(const QByteArray& body);

    bool Accepted() const { return code == 0; }
    /// No reply came that could be read; `msg` then holds the client's words for the user, except in an outcome made
    /// by `OfReply`, which has only the body and leaves them to the caller.
    bool Unanswered() const { return code == kFailCode || code == kTimeoutCode; }
    bool LoginExpired() const { return IsLoginExpired(code); }
    bool operator==(const CallOutcome&) const = default;
};

/// How the deletion of a generation or of a job ended: the call's outcome, and what its reply said of the deletion
/// (empty for a call that got no reply to read).
struct DeletionOutcome {
    CallOutcome call;
    DeletionReply reply;

    bool operator==(const DeletionOutcome&) const = default;
};

} // namespace cloud
