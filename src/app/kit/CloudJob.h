#pragma once

#include "kit/GenerationTaskManager.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <any>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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
        /// The period of the AI subtitle page's questions for the transcription of each of its clips.
        SubtitlePagePoll,
        /// The period of the video translation's new-draft box, which shows its task's progress until the task reports.
        DraftPoll,
        /// The period of the cloud super-resolution page's question for the state of the job it follows.
        SuperResolutionPoll,
        /// The period of a video erase's state requests; it has no limit of time, only one of unreadable answers.
        ErasePoll,
        /// The period of the voice list's requests while a cloned voice is awaited, for a budget of answers.
        VoiceListPoll,
        /// The period of a result list's questions for all its generations that are still being made.
        ResultListPoll,
        /// How long a polled job may go on before it is given up (without moving, for a job that tells its progress);
        /// the subtitle generator and the AI subtitle page allow it for each file they submitted.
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

/// How a cloud job ended: done with its result, failed with what the page tells the user and why (for the log), or
/// cancelled by its owner.
template <typename Result>
struct CloudJobEnd {
    enum Kind { Done, Failed, Cancelled };

    Kind kind = Cancelled;
    /// What a job that is done made.
    Result result{};
    /// A failed job's words for the user; empty where the page says nothing.
    QString words;
    /// Why it failed, for the log.
    QString reason;
    /// It failed because its limit passed, too many of its answers in a row could not be read, or its submission went
    /// out under no id, so that no answer could be known for its own.
    bool givenUp = false;

    bool IsDone() const { return kind == Done; }
};

/// The answer to a submission that comes through a signal which every submission of its kind shares: its code, the
/// service's message and the id under which the submission went out.
struct CloudAnswer {
    int code = 0;
    QString message;
    QString id;
};

namespace cloudjob {
class Core;
} // namespace cloudjob

/// The jobs of a service whose answer to a submission names no request: they submit one at a time, each once the one
/// before has its answer or has ended, in the order in which they came, so that whichever holds the turn takes the
/// next answer as its own. Shared by the jobs of one kind, on any threads; each submission runs on its own job's
/// thread, never under the queue's lock.
class CloudJobQueue {
public:
    CloudJobQueue() = default;
    Q_DISABLE_COPY_MOVE(CloudJobQueue)

private:
    friend class cloudjob::Core;
    struct Waiting {
        /// Found again on the job's own thread only.
        std::weak_ptr<cloudjob::Core*> core;
        /// Compared, never followed, here.
        const cloudjob::Core* id = nullptr;
        QObject* owner = nullptr;
        std::uint64_t ticket = 0;
    };

    /// The job's submission runs, queued on its owner's thread, when the turn is free or has come to it.
    void Take(const Waiting& waiting);
    /// Hands the turn on, if the job holds it, and forgets the job if it waits. Twice does no harm.
    void Release(const cloudjob::Core* core);
    static void Hand(const Waiting& waiting);

    std::mutex m_mutex;
    const cloudjob::Core* m_holder = nullptr;
    std::deque<Waiting> m_waiting;
};

namespace cloudjob {

/// What the steps of a job share with the turns they hand out; the typed job and its turns wrap it. A member of the
/// job (through `CloudJob`), used on its owner's thread only.
class Core {
public:
    /// The end, with the result of a job that is done.
    using Ended = std::function<void(CloudJobEnd<std::any>&& end)>;
    /// A step takes the values before it (the uploads' for the submission, the job's id for a poll) and its turn.
    using Step = std::function<void(std::uint64_t turn)>;
    /// Connects the signal that answers every submission of its kind to the handler, in the context given.
    using Listen = std::function<QMetaObject::Connection(QObject* context, std::function<void(const CloudAnswer&)>)>;
    using Answered = std::function<void(const CloudAnswer& answer, std::uint64_t turn)>;

    struct Poll {
        Step ask;
        std::chrono::milliseconds period{0};
        /// How long the poll may go on without progress; none for a poll that only its owner ends.
        std::optional<std::chrono::milliseconds> limit;
        bool atOnce = false;
        bool paused = false;
        int unreadLimit = 0;
    };
    struct Plan {
        std::vector<Step> uploads;
        CloudJobQueue* queue = nullptr;
        Step submit;
        Listen listen;
        Answered answered;
        std::optional<std::chrono::milliseconds> submitLimit;
        std::optional<Poll> poll;
        QString id;
        QString givenUp;
        QString name;
    };

    explicit Core(QObject* owner) : m_owner(owner) {}
    ~Core();
    Q_DISABLE_COPY_MOVE(Core)

    void Start(Plan plan, Ended ended);
    void AskNow();
    void Pause();
    void Resume();
    void Cancel();
    void Finish(std::any result);
    void Fail(const QString& words, const QString& reason);

    bool Running() const { return m_stage != Stage::Idle; }
    bool Polling() const;
    bool Asking() const { return m_out != 0; }
    const QStringList& Values() const { return m_values; }
    QString Id() const { return m_id; }

    // The answers of a turn; those of a turn that is no longer out are dropped.
    bool Current(std::uint64_t turn) const { return turn != 0 && turn == m_out; }
    void Next(std::uint64_t turn, const QString& value);
    void Posted(std::uint64_t turn, const QString& id);
    void Waiting(std::uint64_t turn, bool progressed, bool unreadable);
    void Done(std::uint64_t turn, std::any result);
    void Refused(std::uint64_t turn, const QString& words, const QString& reason);

    /// Lives as long as the core: a turn that outlives its job finds it gone.
    std::shared_ptr<Core*> Self() const { return m_self; }

private:
    friend class ::CloudJobQueue;
    enum class Stage { Idle, Uploading, Queued, Submitting, Polling };

    void RunUpload();
    void RunSubmit();
    void Submit();
    void TurnCame(std::uint64_t ticket);
    void Heard(const CloudAnswer& answer);
    void Answer(const CloudAnswer& answer);
    void LeaveSubmission();
    void EnterPoll(const QString& id);
    void Ask();
    void Tick();
    void StartLimit(std::chrono::milliseconds limit);
    void LimitPassed();
    void GiveUp();
    void End(CloudJobEnd<std::any>&& end);
    QTimer* MakeTimer(bool singleShot);
    std::uint64_t Hand();

    QObject* m_owner;
    std::shared_ptr<Core*> m_self = std::make_shared<Core*>(this);
    Plan m_plan;
    Ended m_ended;
    Stage m_stage = Stage::Idle;
    std::size_t m_upload = 0;
    QStringList m_values;
    QString m_id;
    /// The turn that is out; 0 when none is.
    std::uint64_t m_out = 0;
    std::uint64_t m_lastTurn = 0;
    int m_unread = 0;
    /// An AskNow that came while a turn was out, asked for when it is answered.
    bool m_askAfter = false;
    /// The poll's limit passed while a request was out: that request's answer decides, unless it never comes.
    bool m_limitPassed = false;
    /// Which taking of the queue's turn the job waits for: a turn that comes for an earlier one is not its own.
    std::uint64_t m_ticket = 0;
    bool m_inQueue = false;
    /// The id under which the submission went out, once its call has returned.
    QString m_posted;
    /// Answers that came while the submission's call ran, before its id was known.
    QList<CloudAnswer> m_early;
    QMetaObject::Connection m_listening;
    /// Children of the owner, which may have deleted them first.
    QPointer<QTimer> m_period;
    QPointer<QTimer> m_limit;
    QPointer<QTimer> m_now;
};

} // namespace cloudjob

template <typename Result>
class CloudJob;

/// One request of a cloud job, out until it is answered once, at once or later, from any callback of the job's
/// thread. Copied freely; the answers of a turn that is no longer out (the job was cancelled, has ended, or was given
/// up) are dropped, so a late reply changes nothing.
template <typename Result>
class CloudJobTurn {
public:
    /// Still out: the reply that comes now is the awaited one.
    bool Current() const
    {
        const auto core = Find();
        return core && core->Current(m_turn);
    }
    /// An upload's value (an id or an address, which the submission takes) or the submission's job id.
    void Next(const QString& value) const
    {
        With([&](cloudjob::Core& core) { core.Next(m_turn, value); });
    }
    /// A submission whose answer comes through the plan's `listen` went out under that id: the job waits for its
    /// answer, which may have come while the call ran. Under an empty id the job is given up at once.
    void Posted(const QString& id) const
    {
        With([&](cloudjob::Core& core) { core.Posted(m_turn, id); });
    }
    /// A poll: the job is still running; asked again at the next period.
    void StillRunning() const
    {
        With([&](cloudjob::Core& core) { core.Waiting(m_turn, false, false); });
    }
    /// A poll: still running, and it moved: the limit counts from now.
    void Progressed() const
    {
        With([&](cloudjob::Core& core) { core.Waiting(m_turn, true, false); });
    }
    /// A poll whose answer could not be read: asked again, but not beyond the poll's `unreadLimit` in a row.
    void Unreadable() const
    {
        With([&](cloudjob::Core& core) { core.Waiting(m_turn, false, true); });
    }
    /// The job is done, with its result.
    void Done(Result result) const
    {
        With([&](cloudjob::Core& core) { core.Done(m_turn, std::any(std::move(result))); });
    }
    /// The job failed: `words` for the user (or none), `reason` for the log.
    void Fail(const QString& words, const QString& reason) const
    {
        With([&](cloudjob::Core& core) { core.Refused(m_turn, words, reason); });
    }

private:
    friend class CloudJob<Result>;
    CloudJobTurn(std::weak_ptr<cloudjob::Core*> core, std::uint64_t turn) : m_core(std::move(core)), m_turn(turn) {}

    cloudjob::Core* Find() const
    {
        const auto core = m_core.lock();
        return core ? *core : nullptr;
    }
    template <typename Answer>
    void With(Answer&& answer) const
    {
        if (cloudjob::Core* core = Find())
            answer(*core);
    }

    std::weak_ptr<cloudjob::Core*> m_core;
    std::uint64_t m_turn = 0;
};

/// One job of the cloud service, as a page runs it: its uploads one after another, its submission, and the poll of its
/// state at a period until it ends, with the limit after which it is given up; cancelled by its owner at any time. The
/// steps make their requests and answer through the turn they are handed, at once or from the reply's callback; the
/// job then goes on by timers and continuations, never in a nested event loop. Whatever way it ends, the owner gets one
/// record of it.
///
/// A step left out is skipped: a job without uploads starts with its submission, one without a submission polls the
/// id it is given, and one without a poll ends with its submission. Only one request of a job is out at a time: a
/// period that comes while one is out is skipped. After the end or `Cancel`, no step runs and no request goes out.
///
/// A member of its owner, used on the owner's thread only; the timers are the owner's children.
template <typename Result = QString>
class CloudJob {
public:
    using Turn = CloudJobTurn<Result>;
    using End = CloudJobEnd<Result>;

    struct Poll {
        /// Asks for the state of the job with that id.
        std::function<void(const QString& id, Turn turn)> ask;
        /// From `CloudJobTimes`.
        std::chrono::milliseconds period{0};
        /// How long it may go on from its start, or since it last progressed, before it is given up; none for a poll
        /// that goes on until it ends or its owner stops it. A request that is out when it passes is waited for (at
        /// most one limit more): an answer that moved starts the limit again, one that did not gives the job up.
        std::optional<std::chrono::milliseconds> limit = std::nullopt;
        /// The first request goes out at once, not a period after the start.
        bool atOnce = false;
        /// Starts without asking at its period, until `Resume`; `AskNow` asks all the same.
        bool paused = false;
        /// Answers in a row that could not be read after which it is given up; 0 for no such limit.
        int unreadLimit = 0;
    };

    struct Plan {
        /// Each gives its value with `Turn::Next`, and the next one starts.
        std::vector<std::function<void(Turn turn)>> uploads = {};
        /// For a service whose submit answer names no request: the submission waits for its turn in this queue, and
        /// holds it until it has its answer or the job ends.
        CloudJobQueue* queue = nullptr;
        /// Takes the uploads' values; gives the job's id with `Turn::Next`, or ends the job. With `listen`, it says
        /// under which id the submission went out with `Turn::Posted`.
        std::function<void(const QStringList& uploaded, Turn turn)> submit = {};
        /// For a submission whose answer comes through a signal that every submission of its kind shares
        /// (`AnswersOf`): the job listens from before the submission goes out, keeps the answers that come while its
        /// call runs, and hands its own to `answered`, which goes on as the submission would; the others are ignored.
        cloudjob::Core::Listen listen = {};
        std::function<void(const CloudAnswer& answer, Turn turn)> answered = {};
        /// How long the submission waits for its answer: from its start, or with `listen` from `Turn::Posted`.
        std::optional<std::chrono::milliseconds> submitLimit = CloudJobTimes::Get(CloudJobTimes::Answer);
        std::optional<Poll> poll = std::nullopt;
        /// The id to poll, for a job without a submission.
        QString id = {};
        /// What the user reads of a job that was given up.
        QString givenUp = {};
        /// Names the job in the log.
        QString name = {};
    };

    explicit CloudJob(QObject* owner) : m_core(owner) {}
    Q_DISABLE_COPY_MOVE(CloudJob)

    /// The `listen` of a plan whose submission is answered through that signal, (code, message, id).
    template <typename Sender>
    static cloudjob::Core::Listen AnswersOf(Sender* sender, void (Sender::*signal)(int, const QString&, const QString&))
    {
        return [sender, signal](QObject* context, std::function<void(const CloudAnswer&)> heard) {
            return QObject::connect(sender, signal, context,
                                    [heard = std::move(heard)](int code, const QString& message, const QString& id) {
                                        heard({code, message, id});
                                    });
        };
    }

    /// Starts the plan anew (a running job is cancelled first, without its record). The first step runs before this
    /// returns; a step answered at once goes straight on, so `ended` may have run too.
    void Start(Plan plan, std::function<void(const End& end)> ended = {})
    {
        cloudjob::Core::Plan core;
        const std::weak_ptr<cloudjob::Core*> self = m_core.Self();
        for (auto& upload : plan.uploads)
            core.uploads.push_back(
                [self, upload = std::move(upload)](std::uint64_t turn) { upload(Turn(self, turn)); });
        if (plan.submit) {
            core.submit = [this, self, submit = std::move(plan.submit)](std::uint64_t turn) {
                submit(m_core.Values(), Turn(self, turn));
            };
        }
        core.queue = plan.queue;
        core.listen = std::move(plan.listen);
        if (plan.answered) {
            core.answered = [self, answered = std::move(plan.answered)](const CloudAnswer& answer, std::uint64_t turn) {
                answered(answer, Turn(self, turn));
            };
        }
        core.submitLimit = plan.submitLimit;
        if (plan.poll) {
            core.poll = cloudjob::Core::Poll{
                .ask = [this, self,
                        ask = std::move(plan.poll->ask)](std::uint64_t turn) { ask(m_core.Id(), Turn(self, turn)); },
                .period = plan.poll->period,
                .limit = plan.poll->limit,
                .atOnce = plan.poll->atOnce,
                .paused = plan.poll->paused,
                .unreadLimit = plan.poll->unreadLimit,
            };
        }
        core.id = std::move(plan.id);
        core.givenUp = std::move(plan.givenUp);
        core.name = std::move(plan.name);
        m_core.Start(std::move(core), [ended = std::move(ended)](CloudJobEnd<std::any>&& end) {
            if (!ended)
                return;
            End typed{.kind = static_cast<typename End::Kind>(end.kind),
                      .words = std::move(end.words),
                      .reason = std::move(end.reason),
                      .givenUp = end.givenUp};
            // A job whose last step gave a value without a result of its own ends with that value, if it is one.
            if (auto* result = std::any_cast<Result>(&end.result))
                typed.result = std::move(*result);
            ended(typed);
        });
    }

    /// One more request in the next pass of the event loop, beside the period, which it does not move; when a request
    /// is out, one follows its answer. Only in the poll stage.
    void AskNow() { m_core.AskNow(); }
    /// The poll stops asking at its period; a request that is out is still answered.
    void Pause() { m_core.Pause(); }
    /// It asks at its period again, the first a period from now; a poll that asks already keeps its beat.
    void Resume() { m_core.Resume(); }
    /// Ends the job: nothing more goes out, answers still to come are dropped, and `ended` gets `Cancelled`.
    void Cancel() { m_core.Cancel(); }
    /// Ends the job as done or failed from outside its steps, as when the service tells of it by another road.
    void Finish(Result result) { m_core.Finish(std::any(std::move(result))); }
    void Fail(const QString& words, const QString& reason) { m_core.Fail(words, reason); }

    /// Started and not ended.
    bool Running() const { return m_core.Running(); }
    /// In its poll stage and asking at its period.
    bool Polling() const { return m_core.Polling(); }
    /// A request is out.
    bool Asking() const { return m_core.Asking(); }

private:
    cloudjob::Core m_core;
};

/// How a task hears of its submission that the service answers through a signal every submission of its kind shares:
/// its own answer, none within the limit, or a failure with the words for the user. A cancelled one is not told.
struct SharedAnswerEnds {
    std::function<void(const CloudAnswer& answer)> answered;
    std::function<void()> unanswered;
    std::function<void(const QString& words)> failed;
};

/// Sends one submission on `job` through `post`, which says with `Turn::Posted` under which id it went out, and takes
/// its answer from `signal` of `sender`, as `CloudJob::AnswersOf` does.
template <typename Sender>
void SubmitForSharedAnswer(CloudJob<CloudAnswer>& job,
                           std::function<void(const QStringList& uploaded, CloudJob<CloudAnswer>::Turn turn)> post,
                           Sender* sender, void (Sender::*signal)(int, const QString&, const QString&), QString name,
                           SharedAnswerEnds ends)
{
    using Job = CloudJob<CloudAnswer>;
    job.Start({.submit = std::move(post),
               .listen = Job::AnswersOf(sender, signal),
               .answered = [](const CloudAnswer& answer, const Job::Turn& turn) { turn.Done(answer); },
               .name = std::move(name)},
              [ends = std::move(ends)](const Job::End& end) {
                  if (end.IsDone())
                      ends.answered(end.result);
                  else if (end.givenUp)
                      ends.unanswered();
                  else if (end.kind == Job::End::Failed)
                      ends.failed(end.words);
              });
}

/// Ends the generation that a submission registered and that no answer will now close, as one of these types.
void CloseUnansweredGeneration(std::initializer_list<GenerationTaskManager::GenerationType> types, const QString& id);
