#include "api/CallOutcome.h"

#include "transport/ReplyEnvelope.h"

namespace cloud {

static_assert(wire::kFailCode == kFailCode, "the transport ends a request without an address with the api's code");

CallOutcome CallOutcome::Of(const ReplyEnvelope& envelope)
{
    return {envelope.code, envelope.msg};
}

CallOutcome CallOutcome::OfReply(const QByteArray& body)
{
    const auto envelope = ReplyEnvelope::Parse(body);
    return envelope ? Of(*envelope) : CallOutcome{kFailCode, {}};
}

} // namespace cloud
