#pragma once

#include "api/CloudRecords.h"
#include "api/JobStatus.h"
#include "transport/ReplyEnvelope.h"

#include <QString>

/// How a call of the service ended, as the application reads it beside the record that the call answered with. The
/// codes, the check of an expired login and the words for the user are those of the envelope decoder, which only the
/// cloud library reads; the application includes this header, never the transport's.
namespace cloud {

/// The service's code and message, or for a call that got no reply to read, kFailCode or kTimeoutCode with the words
/// for the user: whether the service could not be reached, answered with an error or did not answer in time.
struct CallOutcome {
    int code = 0;
    QString msg;

    static CallOutcome Of(const ReplyEnvelope& envelope) { return {envelope.code, envelope.msg}; }
    /// Of a blocking call's reply body, which is empty when none came that could be read: kFailCode, with no message.
    static CallOutcome OfReply(const QByteArray& body)
    {
        const auto envelope = ReplyEnvelope::Parse(body);
        return envelope ? Of(*envelope) : CallOutcome{kFailCode, {}};
    }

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
