#include "api/AsyncAnswer.h"

#include "api/U7VideoHttpCallAsync.h"

namespace cloud {

namespace {

thread_local const AsyncReply* t_dispatching = nullptr;

} // namespace

const AsyncReply* AsyncReply::Dispatching()
{
    return t_dispatching;
}

AsyncReply::Dispatch::Dispatch(AsyncReply* reply, U7VideoHttpCallAsync& client, int code, const QString& message)
    : m_reply(reply), m_outer(t_dispatching), m_code(code), m_message(message)
{
    t_dispatching = reply;
    if (reply)
        m_connection = reply->Listen(client);
}

AsyncReply::Dispatch::~Dispatch()
{
    QObject::disconnect(m_connection);
    t_dispatching = m_outer;
    // A kind without a signal of its own, or a signal that this reply did not raise, still ends the call.
    if (m_reply)
        m_reply->End(m_code, m_message);
}

std::shared_ptr<AsyncReply> ReplyBy(QObject* context, AnswerTo<NoRecord> then,
                                    void (U7VideoHttpCallAsync::*signal)(int, const QString&))
{
    return std::make_shared<SignalReply<NoRecord>>(context, std::move(then), signal, [] { return NoRecord{}; });
}

} // namespace cloud
