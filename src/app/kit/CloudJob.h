#pragma once

#include "foundation/GenerationTaskManager.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>

/// The waits of the cloud jobs, declared once: how long a submission waits for its answer, and how often each job that
/// asks the service for its state asks. Process-wide and safe to read on any thread; a change reaches the jobs that
/// start after it (tests shorten them so that a road that ends in the limit ends quickly).
class CloudJobTimes {
public:
    enum Wait {
        /// From the posting of a submission to the answer that carries its id.
        Answer,
        /// The period of the AI effect page's state requests.
        EffectPoll,
        /// The period of a sticker cut-out's state requests.
        DecalPoll,
        /// The period of a subtitle recognition's progress requests.
        SubtitlePoll,
        /// The period of the subtitle generator's questions for the transcriptions of all its files.
        TranscriptionPoll,
        /// The period of the video translation's new-draft box, which shows its task's progress until the task reports.
        DraftPoll,
        /// How long a polled job may go on before it is given up (without moving, for a job that tells its progress);
        /// the subtitle generator allows it for each file.
        PollLimit,
        /// The same for a job on a whole video, whose service may well take longer than `PollLimit` for a long video
        /// while it is still at work. Both limits are there only so that no job waits for ever on a service that never
        /// answers, or answers "still running" for ever: this one is long enough for a long video's job and short
        /// enough that a stuck one still ends.
        LongPollLimit,
        Count
    };

    static std::chrono::milliseconds Get(Wait wait);
    static void Set(Wait wait, std::chrono::milliseconds value);
    /// Every wait back at its default.
    static void Reset();
};

/// The answer to one cloud submission whose call blocks and returns the submission's id, while the answer itself comes
/// later through a signal that every submission of its kind shares, (code, message, id). Answers that come while the
/// call still runs (its wait handles events) are kept until the id is known, so that none is lost; answers for other
/// ids are ignored; and when none comes within `CloudJobTimes::Answer` the wait ends without one.
///
/// A member of the job that submits (the owner), used on the owner's thread only.
class SubmittedAnswer {
public:
    struct Reply {
        int code = 0;
        QString message;
        QString id;
    };
    /// The own reply, or nothing when the limit passed first. Called at most once per submission.
    using Ending = std::function<void(const std::optional<Reply>& reply)>;

    explicit SubmittedAnswer(QObject* owner) : m_owner(owner) {}
    ~SubmittedAnswer();
    Q_DISABLE_COPY_MOVE(SubmittedAnswer)

    /// Listens to the answers of `signal`, runs `post` and waits for the answer to the id it returns. An empty id (no
    /// submission went out) starts no wait. Returns the id; `ended` may already have run when it returns.
    template <typename Sender>
    QString Submit(Sender* sender, void (Sender::*signal)(int, const QString&, const QString&),
                   const std::function<QString()>& post, Ending ended)
    {
        Cancel();
        m_listening =
            QObject::connect(sender, signal, m_owner, [this](int code, const QString& message, const QString& id) {
                Take({code, message, id});
            });
        return Posted(post, std::move(ended));
    }

    /// Ends the generation that a submission registered and that no answer will now close, as one of these types.
    static void CloseUnanswered(std::initializer_list<GenerationTaskManager::GenerationType> types, const QString& id);

    /// Stops listening and waiting; the ending of the running submission is dropped.
    void Cancel();
    bool Waiting() const { return static_cast<bool>(m_ended); }

private:
    QString Posted(const std::function<QString()>& post, Ending ended);
    void Take(const Reply& reply);
    void End(const std::optional<Reply>& reply);

    QObject* m_owner;
    QMetaObject::Connection m_listening;
    /// A child of the owner, which may have deleted it first.
    QPointer<QTimer> m_limit;
    Ending m_ended;
    QString m_id;
    /// Answers that came while the call ran, before `m_id` was known.
    QList<Reply> m_early;
    bool m_posting = false;
};

/// Asks the service for a job's state at the period of its row in `CloudJobTimes`, one request at a time, until the job
/// stops it or its limit (`CloudJobTimes::PollLimit` or `LongPollLimit`, chosen by the job) has passed since the start
/// or since the service last told of progress. A member of the job, used on its thread only.
class CloudPoll {
public:
    CloudPoll(QObject* owner, CloudJobTimes::Wait limit) : m_owner(owner), m_limit(limit) {}
    ~CloudPoll();
    Q_DISABLE_COPY_MOVE(CloudPoll)

    /// `ask` makes one request and returns whether it is still out, in which case the job calls `Answered` when its
    /// answer is in; a tick that comes while a request is out is skipped. `expired` runs once when the limit passes
    /// first.
    void Start(CloudJobTimes::Wait period, std::function<bool()> ask, std::function<void()> expired);
    void Answered() { m_asking = false; }
    /// The job has moved on, as the service tells of progress of its own: the limit counts again from now, so that only
    /// a job that stops moving is given up.
    void Progressed();
    void Stop();
    bool Running() const;
    /// A request is out.
    bool Asking() const { return m_asking; }

private:
    void Tick();

    QObject* m_owner;
    const CloudJobTimes::Wait m_limit;
    /// A child of the owner, which may have deleted it first.
    QPointer<QTimer> m_timer;
    std::function<bool()> m_ask;
    std::function<void()> m_expired;
    std::chrono::steady_clock::time_point m_until;
    bool m_asking = false;
};
