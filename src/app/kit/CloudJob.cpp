#include "kit/CloudJob.h"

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
    {CloudJobTimes::Answer, milliseconds(120000)},          // where the service gives no limit of its own
    {CloudJobTimes::EffectPoll, milliseconds(1000)},        // every second
    {CloudJobTimes::DecalPoll, milliseconds(2000)},         // every two seconds
    {CloudJobTimes::SubtitlePoll, milliseconds(3000)},      // every three seconds
    {CloudJobTimes::TranscriptionPoll, milliseconds(4000)}, // every 80th waiting cycle of 50 ms
    {CloudJobTimes::DraftPoll, milliseconds(10)},           // every 10 ms
    {CloudJobTimes::PollLimit, milliseconds(120000)},       // as long as an answer is awaited
    {CloudJobTimes::LongPollLimit, milliseconds(900000)},   // a quarter of an hour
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

CloudPoll::~CloudPoll()
{
    delete m_timer;
}

void CloudPoll::Start(CloudJobTimes::Wait period, std::function<bool()> ask, std::function<void()> expired)
{
    m_ask = std::move(ask);
    m_expired = std::move(expired);
    m_asking = false;
    m_until = std::chrono::steady_clock::now() + CloudJobTimes::Get(m_limit);
    if (!m_timer) {
        m_timer = new QTimer(m_owner);
        QObject::connect(m_timer, &QTimer::timeout, m_owner, [this] { Tick(); });
    }
    m_timer->start(CloudJobTimes::Get(period));
}

void CloudPoll::Progressed()
{
    m_until = std::chrono::steady_clock::now() + CloudJobTimes::Get(m_limit);
}

void CloudPoll::Stop()
{
    if (m_timer)
        m_timer->stop();
    m_asking = false;
}

bool CloudPoll::Running() const
{
    return m_timer && m_timer->isActive();
}

void CloudPoll::Tick()
{
    if (std::chrono::steady_clock::now() >= m_until) {
        Stop();
        // Copied: the job may start another poll from it.
        if (const auto expired = m_expired)
            expired();
        return;
    }
    if (std::exchange(m_asking, true))
        return;
    // Copied: the request may end the job, which stops or restarts the poll. A blocking request handles events, and
    // the ticks that come meanwhile are skipped.
    const auto ask = m_ask;
    const bool out = ask && ask();
    if (!out)
        m_asking = false;
}
