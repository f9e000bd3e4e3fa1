#pragma once

#include "api/CallOutcome.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class U7VideoHttpCallAsync;

namespace cloud {

/// What the service said to one asynchronous call: its code (0, a refusal, kFailCode or kTimeoutCode), its message
/// for the user, and the call's record, empty after a refusal where the client's signal carries none.
template <class Record>
struct AsyncAnswer {
    int code = kFailCode;
    QString message;
    Record record{};

    bool Succeeded() const { return code == 0; }
    bool LoginExpired() const { return IsLoginExpired(code); }
};

/// The record of a call whose answer is its code and message alone.
struct NoRecord {};

/// The continuation of one asynchronous call, held by the client's record of that call until it is answered. It is
/// heard through the one signal that answers its kind, and only during the client's dispatch of its own reply.
class AsyncReply {
public:
    virtual ~AsyncReply() = default;

    /// Connects, directly, the signal that answers the call.
    virtual QMetaObject::Connection Listen(U7VideoHttpCallAsync& client) = 0;
    /// Answers with no record: the login expired, or the call's kind has no signal of its own.
    virtual void End(int code, const QString& message) = 0;

    /// The reply that the client is dispatching on this thread; null outside a dispatch.
    static const AsyncReply* Dispatching();

    /// The client's dispatch of one reply: `reply` (possibly null) listens while it lasts, and is ended with the
    /// reply's code and message when no signal answered it.
    class Dispatch {
    public:
        Dispatch(AsyncReply* reply, U7VideoHttpCallAsync& client, int code, const QString& message);
        ~Dispatch();
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;

    private:
        AsyncReply* m_reply;
        const AsyncReply* m_outer;
        QMetaObject::Connection m_connection;
        int m_code;
        QString m_message;
    };

protected:
    /// Whether an answer was handed on already; each call is answered once.
    bool TakeTurn() { return !m_answered.exchange(true); }

private:
    std::atomic_bool m_answered = false;
};

/// A continuation that takes the record of one call.
template <class Record>
using AnswerTo = std::function<void(const AsyncAnswer<Record>&)>;

/// The continuation of a call answered by a signal `(int code, const QString& message, Rest...)`, whose arguments after
/// the message `make` turns into the record. The answer runs on the context's thread, and not at all once the context
/// is gone.
template <class Record, class... Rest>
class SignalReply final : public AsyncReply {
public:
    using Signal = void (U7VideoHttpCallAsync::*)(int, const QString&, Rest...);
    using Make = std::function<Record(Rest...)>;

    SignalReply(QObject* context, AnswerTo<Record> then, Signal signal, Make make)
        : m_context(context), m_then(std::move(then)), m_signal(signal), m_make(std::move(make))
    {
    }

    QMetaObject::Connection Listen(U7VideoHttpCallAsync& client) override
    {
        return QObject::connect(&client, m_signal, [this](int code, const QString& message, Rest... rest) {
            // A listener that let another reply in meanwhile must not hand this one that reply's answer.
            if (Dispatching() == this)
                Answer({code, message, m_make(rest...)});
        });
    }

    void End(int code, const QString& message) override { Answer({code, message, Record{}}); }

private:
    void Answer(AsyncAnswer<Record> answer)
    {
        if (!TakeTurn())
            return;
        QObject* context = m_context.data();
        if (!context)
            return;
        // Direct on the context's own thread, queued to any other; Qt drops the call when the context is destroyed.
        QMetaObject::invokeMethod(context, [then = std::move(m_then), answer = std::move(answer)] { then(answer); });
    }

    QPointer<QObject> m_context;
    AnswerTo<Record> m_then;
    Signal m_signal;
    Make m_make;
};

/// Makes the continuation of a call answered by `signal`, where the client's header is included; `make` turns the
/// signal's arguments after the message into the record.
template <class Record, class... Rest, class Make>
std::shared_ptr<AsyncReply> ReplyBy(QObject* context, AnswerTo<Record> then,
                                    void (U7VideoHttpCallAsync::*signal)(int, const QString&, Rest...), Make make)
{
    return std::make_shared<SignalReply<Record, Rest...>>(context, std::move(then), signal,
                                                          typename SignalReply<Record, Rest...>::Make(std::move(make)));
}

/// The same, for a signal that carries the record alone.
template <class Record, class Arg>
std::shared_ptr<AsyncReply> ReplyBy(QObject* context, AnswerTo<Record> then,
                                    void (U7VideoHttpCallAsync::*signal)(int, const QString&, Arg))
{
    return ReplyBy(context, std::move(then), signal, [](Arg record) { return Record(record); });
}

/// The same, for a signal that carries the code and message alone.
std::shared_ptr<AsyncReply> ReplyBy(QObject* context, AnswerTo<NoRecord> then,
                                    void (U7VideoHttpCallAsync::*signal)(int, const QString&));

} // namespace cloud
