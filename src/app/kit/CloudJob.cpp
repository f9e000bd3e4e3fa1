#include "kit/CloudJob.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

namespace {

using std::chrono::milliseconds;

struct WaitRow {
    CloudJobTimes::Wait wait;
    milliseconds value;
};

constexpr WaitRow kDefaults[] = {
    {CloudJobTimes::Answer, milliseconds(120000)},            // where the service gives no limit of its own
    {CloudJobTimes::EffectPoll, milliseconds(1000)},          // every second
    {CloudJobTimes::DecalPoll, milliseconds(2000)},           // every two seconds
    {CloudJobTimes::SubtitlePoll, milliseconds(3000)},        // every three seconds
    {CloudJobTimes::TranscriptionPoll, milliseconds(4000)},   // every 80th waiting cycle of 50 ms
    {CloudJobTimes::SubtitlePagePoll, milliseconds(2000)},    // every 40th waiting cycle of 50 ms
    {CloudJobTimes::DraftPoll, milliseconds(10)},             // every 10 ms
    {CloudJobTimes::SuperResolutionPoll, milliseconds(3000)}, // every three seconds, without a limit
    {CloudJobTimes::ErasePoll, milliseconds(1500)},           // every one and a half seconds
    {CloudJobTimes::VoiceListPoll, milliseconds(200)},        // five times a second
    {CloudJobTimes::ResultListPoll, milliseconds(3000)},      // every three seconds, for as long as one is pending
    {CloudJobTimes::PollLimit, milliseconds(120000)},         // as long as an answer is awaited
    {CloudJobTimes::LongPollLimit, milliseconds(900000)},     // a quarter of an hour
};
static_assert(std::size(kDefaults) == CloudJobTimes::Count);

milliseconds DefaultOf(CloudJobTimes::Wait wait)
{
    return std::ranges::find(kDefaults, wait, &WaitRow::wait)->value;
}

/// The waits now, which start at their defaults.
struct Table {
    Table()
    {
        for (const WaitRow& row : kDefaults)
            values[row.wait] = row.value.count();
    }
    std::array<std::atomic<milliseconds::rep>, CloudJobTimes::Count> values;
};

std::array<std::atomic<milliseconds::rep>, CloudJobTimes::Count>& Values()
{
    static Table table;
    return table.values;
}

} // namespace

milliseconds CloudJobTimes::Get(Wait wait)
{
    return milliseconds(Values()[wait].load());
}

void CloudJobTimes::Set(Wait wait, milliseconds value)
{
    Values()[wait] = value.count();
}

void CloudJobTimes::Reset()
{
    for (const WaitRow& row : kDefaults)
        Set(row.wait, DefaultOf(row.wait));
}

void CloudJobQueue::Take(const Waiting& waiting)
{
    const std::scoped_lock lock(m_mutex);
    if (m_holder) {
        m_waiting.push_back(waiting);
        return;
    }
    m_holder = waiting.id;
    Hand(waiting);
}

void CloudJobQueue::Release(const cloudjob::Core* core)
{
    const std::scoped_lock lock(m_mutex);
    std::erase_if(m_waiting, [core](const Waiting& waiting) { return waiting.id == core; });
    if (m_holder != core)
        return;
    m_holder = nullptr;
    if (m_waiting.empty())
        return;
    // A job that goes leaves the queue first, so every one still here is alive.
    const Waiting next = m_waiting.front();
    m_waiting.pop_front();
    m_holder = next.id;
    Hand(next);
}

void CloudJobQueue::Hand(const Waiting& waiting)
{
    // Queued, so that the submission never runs under the lock or inside the answer of the job before it. Posted under
    // the lock: a job that goes meanwhile releases the turn only after this, and its owner drops the call with it.
    QMetaObject::invokeMethod(
        waiting.owner,
        [core = waiting.core, ticket = waiting.ticket] {
            if (const auto alive = core.lock(); alive && *alive)
                (*alive)->TurnCame(ticket);
        },
        Qt::QueuedConnection);
}

namespace cloudjob {

Core::~Core()
{
    *m_self = nullptr;
    LeaveSubmission();
    // Later: the job may go inside a step that one of its timers runs.
    for (QTimer* timer : {m_period.data(), m_limit.data(), m_now.data()}) {
        if (timer) {
            timer->stop();
            timer->disconnect();
            timer->deleteLater();
        }
    }
}

void Core::Start(Plan plan, Ended ended)
{
    // A job started anew forgets the old one, without its record.
    m_ended = {};
    End({});
    m_plan = std::move(plan);
    m_ended = std::move(ended);
    m_values.clear();
    m_id = m_plan.id;
    m_upload = 0;
    m_unread = 0;
    if (!m_plan.uploads.empty())
        RunUpload();
    else if (m_plan.submit)
        RunSubmit();
    else if (m_plan.poll)
        EnterPoll(m_id);
    else
        End({.kind = CloudJobEnd<std::any>::Done});
}

void Core::RunUpload()
{
    m_stage = Stage::Uploading;
    // Copied: the step may end the job, or start it anew, before it returns.
    const Step upload = m_plan.uploads[m_upload];
    upload(Hand());
}

void Core::RunSubmit()
{
    if (!m_plan.queue)
        return Submit();
    m_stage = Stage::Queued;
    m_inQueue = true;
    m_plan.queue->Take({.core = m_self, .id = this, .owner = m_owner, .ticket = ++m_ticket});
}

void Core::TurnCame(std::uint64_t ticket)
{
    if (m_stage == Stage::Queued && ticket == m_ticket)
        Submit();
}

void Core::Submit()
{
    m_stage = Stage::Submitting;
    m_posted.clear();
    m_early.clear();
    if (m_plan.listen) {
        const std::weak_ptr<Core*> self = m_self;
        m_listening = m_plan.listen(m_owner, [self](const CloudAnswer& answer) {
            if (const auto core = self.lock(); core && *core)
                (*core)->Heard(answer);
        });
    } else if (m_plan.submitLimit) {
        StartLimit(*m_plan.submitLimit);
    }
    const Step submit = m_plan.submit;
    submit(Hand());
}

void Core::Posted(std::uint64_t turn, const QString& id)
{
    if (!Current(turn) || m_stage != Stage::Submitting || !m_plan.listen)
        return;
    // No answer could be told for its own: without this, nothing would end the wait.
    if (id.isEmpty()) {
        End({.kind = CloudJobEnd<std::any>::Failed,
             .words = m_plan.givenUp,
             .reason = QStringLiteral("the submission went out under no id"),
             .givenUp = true});
        return;
    }
    m_posted = id;
    // The wait for the answer starts once the call has returned.
    if (m_plan.submitLimit)
        StartLimit(*m_plan.submitLimit);
    const QList<CloudAnswer> early = std::exchange(m_early, {});
    if (const auto own = std::ranges::find(early, id, &CloudAnswer::id); own != early.end())
        Answer(*own);
}

void Core::Heard(const CloudAnswer& answer)
{
    if (m_stage != Stage::Submitting)
        return;
    if (m_posted.isEmpty()) {
        // The call still runs; a bound, as other submissions of its kind may answer meanwhile.
        constexpr qsizetype kMostEarly = 64;
        if (m_early.size() < kMostEarly)
            m_early.append(answer);
        return;
    }
    if (answer.id == m_posted)
        Answer(answer);
}

void Core::Answer(const CloudAnswer& answer)
{
    QObject::disconnect(std::exchange(m_listening, {}));
    const Answered answered = m_plan.answered;
    if (answered)
        answered(answer, m_out);
    else
        Next(m_out, answer.id);
}

void Core::LeaveSubmission()
{
    QObject::disconnect(std::exchange(m_listening, {}));
    m_posted.clear();
    m_early.clear();
    if (std::exchange(m_inQueue, false) && m_plan.queue)
        m_plan.queue->Release(this);
}

void Core::EnterPoll(const QString& id)
{
    m_stage = Stage::Polling;
    m_id = id;
    m_out = 0;
    const Poll& poll = *m_plan.poll;
    if (poll.limit)
        StartLimit(*poll.limit);
    else if (m_limit)
        m_limit->stop();
    if (!m_period) {
        m_period = MakeTimer(false);
        QObject::connect(m_period, &QTimer::timeout, m_owner, [this] { Tick(); });
    }
    m_period->setInterval(poll.period);
    if (poll.paused)
        m_period->stop();
    else
        m_period->start();
    if (poll.atOnce)
        Ask();
}

void Core::Ask()
{
    if (m_stage != Stage::Polling)
        return;
    const Step ask = m_plan.poll->ask;
    ask(Hand());
}

void Core::Tick()
{
    // One request at a time: a slow answer is waited for, not overtaken. A period that falls due with the limit asks
    // nothing: the limit ends the job.
    if (m_out == 0 && !(m_limit && m_limit->isActive() && m_limit->remainingTime() == 0))
        Ask();
}

void Core::AskNow()
{
    if (m_stage != Stage::Polling)
        return;
    if (m_out != 0) {
        m_askAfter = true;
        return;
    }
    if (!m_now) {
        m_now = MakeTimer(true);
        QObject::connect(m_now, &QTimer::timeout, m_owner, [this] {
            if (m_out != 0)
                m_askAfter = true;
            else
                Ask();
        });
    }
    m_now->start(0);
}

void Core::Pause()
{
    if (m_period)
        m_period->stop();
}

void Core::Resume()
{
    if (m_stage == Stage::Polling && m_period && !m_period->isActive())
        m_period->start();
}

bool Core::Polling() const
{
    return m_stage == Stage::Polling && m_period && m_period->isActive();
}

void Core::Cancel()
{
    if (Running())
        End({.kind = CloudJobEnd<std::any>::Cancelled});
}

void Core::Finish(std::any result)
{
    if (Running())
        End({.kind = CloudJobEnd<std::any>::Done, .result = std::move(result)});
}

void Core::Fail(const QString& words, const QString& reason)
{
    if (Running())
        End({.kind = CloudJobEnd<std::any>::Failed, .words = words, .reason = reason});
}

void Core::Next(std::uint64_t turn, const QString& value)
{
    if (!Current(turn))
        return;
    if (m_stage == Stage::Polling)
        return Waiting(turn, false, false);
    m_out = 0;
    switch (m_stage) {
    case Stage::Uploading:
        m_values << value;
        if (++m_upload < m_plan.uploads.size())
            RunUpload();
        else if (m_plan.submit)
            RunSubmit();
        else if (m_plan.poll)
            EnterPoll(m_id);
        else
            End({.kind = CloudJobEnd<std::any>::Done, .result = std::any(value)});
        return;
    case Stage::Submitting:
        if (m_limit)
            m_limit->stop();
        LeaveSubmission();
        if (m_plan.poll)
            EnterPoll(value);
        else
            End({.kind = CloudJobEnd<std::any>::Done, .result = std::any(value)});
        return;
    case Stage::Polling:
    case Stage::Queued:
    case Stage::Idle: return;
    }
}

void Core::Waiting(std::uint64_t turn, bool progressed, bool unreadable)
{
    if (!Current(turn))
        return;
    m_out = 0;
    if (m_stage != Stage::Polling)
        return;
    const Poll& poll = *m_plan.poll;
    if (!unreadable) {
        m_unread = 0;
    } else if (poll.unreadLimit > 0 && ++m_unread >= poll.unreadLimit) {
        End({.kind = CloudJobEnd<std::any>::Failed,
             .words = m_plan.givenUp,
             .reason = QStringLiteral("%1 answers in a row could not be read").arg(m_unread),
             .givenUp = true});
        return;
    }
    if (progressed && poll.limit)
        StartLimit(*poll.limit);
    else if (m_limitPassed)
        return GiveUp();
    if (std::exchange(m_askAfter, false))
        AskNow();
}

void Core::Done(std::uint64_t turn, std::any result)
{
    if (Current(turn))
        End({.kind = CloudJobEnd<std::any>::Done, .result = std::move(result)});
}

void Core::Refused(std::uint64_t turn, const QString& words, const QString& reason)
{
    if (Current(turn))
        End({.kind = CloudJobEnd<std::any>::Failed, .words = words, .reason = reason});
}

void Core::StartLimit(std::chrono::milliseconds limit)
{
    m_limitPassed = false;
    if (!m_limit) {
        m_limit = MakeTimer(true);
        QObject::connect(m_limit, &QTimer::timeout, m_owner, [this] { LimitPassed(); });
    }
    m_limit->start(limit);
}

void Core::LimitPassed()
{
    // A poll that is out may be slow rather than the job stuck (a blocking one lets this timer run while it waits):
    // its answer says which, and it gets one limit more to come.
    if (m_stage == Stage::Polling && m_out != 0 && !m_limitPassed && m_plan.poll->limit) {
        m_limitPassed = true;
        m_limit->start(*m_plan.poll->limit);
        return;
    }
    GiveUp();
}

void Core::GiveUp()
{
    const bool answer = m_stage == Stage::Submitting;
    End({.kind = CloudJobEnd<std::any>::Failed,
         .words = m_plan.givenUp,
         .reason = answer ? QStringLiteral("no answer to the submission in time") : QStringLiteral("no end in time"),
         .givenUp = true});
}

void Core::End(CloudJobEnd<std::any>&& end)
{
    const bool ran = Running();
    LeaveSubmission();
    m_stage = Stage::Idle;
    m_out = 0;
    m_askAfter = false;
    m_limitPassed = false;
    for (QTimer* timer : {m_period.data(), m_limit.data(), m_now.data()}) {
        if (timer)
            timer->stop();
    }
    // The steps may hold what the owner gave them; none of them runs now (each is called through a copy).
    const QString name = std::exchange(m_plan, {}).name;
    Ended ended = std::exchange(m_ended, {});
    if (!ran)
        return;
    if (end.kind == CloudJobEnd<std::any>::Failed)
        qInfo().noquote() << "The cloud job" << name << "failed:" << end.reason;
    if (ended)
        ended(std::move(end));
}

QTimer* Core::MakeTimer(bool singleShot)
{
    auto* timer = new QTimer(m_owner);
    timer->setSingleShot(singleShot);
    return timer;
}

std::uint64_t Core::Hand()
{
    m_out = ++m_lastTurn;
    return m_out;
}

} // namespace cloudjob

void CloseUnansweredGeneration(std::initializer_list<GenerationTaskManager::GenerationType> types, const QString& id)
{
    GenerationTaskManager* registry = GenerationTaskManager::GetInstance();
    for (const auto type : types) {
        if (registry->GetTaskStatus(type, id) == GenerationTaskManager::Submitting)
            registry->SetTaskStatus(type, {}, GenerationTaskManager::SubmitFailed, id);
    }
}
