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

namespace cloudjob {

Core::~Core()
{
    *m_self = nullptr;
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
    m_stage = Stage::Submitting;
    if (m_plan.submitLimit)
        StartLimit(*m_plan.submitLimit);
    const Step submit = m_plan.submit;
    submit(Hand());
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
        if (m_plan.poll)
            EnterPoll(value);
        else
            End({.kind = CloudJobEnd<std::any>::Done, .result = std::any(value)});
        return;
    case Stage::Polling:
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

SubmittedAnswer::~SubmittedAnswer()
{
    Cancel();
    delete m_limit;
}

void SubmittedAnswer::CloseUnanswered(std::initializer_list<GenerationTaskManager::GenerationType> types,
                                      const QString& id)
{
    GenerationTaskManager* registry = GenerationTaskManager::GetInstance();
    for (const auto type : types) {
        if (registry->GetTaskStatus(type, id) == GenerationTaskManager::Submitting)
            registry->SetTaskStatus(type, {}, GenerationTaskManager::SubmitFailed, id);
    }
}

void SubmittedAnswer::Cancel()
{
    QObject::disconnect(std::exchange(m_listening, {}));
    if (m_limit)
        m_limit->stop();
    m_ended = {};
    m_early.clear();
}

QString SubmittedAnswer::Posted(const std::function<QString()>& post, Ending ended)
{
    m_ended = std::move(ended);
    m_id.clear();
    m_posting = true;
    m_id = post();
    m_posting = false;
    // Also when the job was cancelled while the call ran.
    if (m_id.isEmpty() || !m_ended) {
        Cancel();
        return m_id;
    }
    const QString id = m_id;
    const auto early = std::exchange(m_early, {});
    if (const auto own = std::ranges::find(early, id, &Reply::id); own != early.end()) {
        End(*own);
        return id;
    }
    if (!m_limit) {
        m_limit = new QTimer(m_owner);
        m_limit->setSingleShot(true);
        QObject::connect(m_limit, &QTimer::timeout, m_owner, [this] { End(std::nullopt); });
    }
    m_limit->start(CloudJobTimes::Get(CloudJobTimes::Answer));
    return id;
}

void SubmittedAnswer::Take(const Reply& reply)
{
    if (m_posting) {
        m_early.append(reply);
        return;
    }
    if (reply.id == m_id)
        End(reply);
}

void SubmittedAnswer::End(const std::optional<Reply>& reply)
{
    Ending ended = std::exchange(m_ended, {});
    Cancel();
    if (ended)
        ended(reply);
}
