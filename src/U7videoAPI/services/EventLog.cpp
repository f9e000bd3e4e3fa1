/*
 * Gathers events into a queue, stamps each with the current interface state and hands them over as
 * a JSON batch. The submit methods, the state setters and the heartbeat timer meet in appendEvent,
 * which may run on any thread; doFlush runs on the log's own thread, by timer, queued call or
 * finish. One mutex guards the queue with its start time, another the state, and neither is held
 * while the other is taken. The session is set by initialize and dropped by finish; without its
 * client a batch is signalled but not sent.
 */
#include "services/EventLog.h"

#include "api/U7VideoHttpCall.h"

#include <QDateTime>

#include <utility>

namespace {

constexpr int kBatchIntervalMs = 1500;
constexpr int kHeartbeatIntervalMs = 15000;
constexpr std::size_t kBatchSizeLimit = 30;

void PutUnlessEmpty(QJsonObject& object, const char* key, const QString& text)
{
    if (!text.isEmpty())
        object[key] = text;
}

} // namespace

bool AppGlobalState::isEmpty() const
{
    // Judged by the JSON form, so a clip count of 0 makes the state non-empty while -1 does not.
    return toJson().isEmpty();
}

QJsonObject AppGlobalState::toJson() const
{
    QJsonObject json;
    PutUnlessEmpty(json, "primaryWindow", primaryWindow);
    PutUnlessEmpty(json, "secondaryWindow", secondaryWindow);
    PutUnlessEmpty(json, "leftMenu", leftMenu);
    PutUnlessEmpty(json, "rightMenu", rightMenu);
    if (clipCount >= 0)
        json["clipCount"] = clipCount;
    // Written last and at the same level, so an extra key such as "leftMenu" replaces the named
    // field.
    for (const auto [key, value] : extraState.asKeyValueRange())
        json[key] = value;
    return json;
}

QJsonObject EventEntry::toJson() const
{
    // Indexed by the value of EventEntry::Type, so the order must follow the enum: Unhandled is 2
    // and gives "unhandled".
    constexpr const char* kTypeNames[] = {"event", "heartbeat", "unhandled"};
    QJsonObject json{{"type", kTypeNames[static_cast<int>(type)]}, {"dt", offsetMs}};
    PutUnlessEmpty(json, "e", name);
    if (!state.isEmpty())
        json["state"] = state.toJson();
    if (!parameters.isEmpty())
        json["params"] = parameters;
    if (type == Type::Unhandled) {
        QJsonObject interaction{{"x", position.x()}, {"y", position.y()}};
        PutUnlessEmpty(interaction, "widget", widget);
        PutUnlessEmpty(interaction, "context", context);
        json["interaction"] = interaction;
    }
    return json;
}

EventLog::EventLog()
{
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, &EventLog::doFlush);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &EventLog::appendHeartbeat);
}

EventLog& EventLog::GetInstance()
{
    static auto* const instance = new EventLog;
    return *instance;
}

void EventLog::initialize(const std::string& version, const std::string& code, U7VideoHttpCall* client)
{
    m_session = UsageSession::Begin(version, code, client);
    m_initialized = true;
    m_heartbeatTimer.start(kHeartbeatIntervalMs);
}

void EventLog::finish()
{
    // Comes before the session is cleared, because doFlush sends through the session's client and
    // with its id.
    doFlush();
    m_heartbeatTimer.stop();
    m_initialized = false;
    m_session = {};
    const QMutexLocker lock(&m_stateMutex);
    m_state = {};
}

void EventLog::submitEvent(const std::string& name)
{
    submitEventWithParams(name, {});
}

void EventLog::submitEventWithParams(const std::string& name, const QJsonObject& parameters)
{
    EventEntry entry;
    entry.name = QString::fromStdString(name);
    entry.parameters = parameters;
    appendEvent(std::move(entry));
}

void EventLog::submitUnhandledInteraction(const QString& widget, const QPoint& position, const QString& context)
{
    EventEntry entry;
    entry.type = EventEntry::Type::Unhandled;
    entry.widget = widget;
    entry.position = position;
    entry.context = context;
    appendEvent(std::move(entry));
}

void EventLog::flush()
{
    QMetaObject::invokeMethod(this, &EventLog::doFlush, Qt::QueuedConnection);
}

template <typename Change>
void EventLog::changeState(Change change)
{
    {
        // Released before appendHeartbeat, which locks the same mutex again to copy the state;
        // this QMutex is not recursive, so holding it would deadlock.
        const QMutexLocker lock(&m_stateMutex);
        change();
    }
    appendHeartbeat();
}

void EventLog::setPrimaryWindow(const QString& name)
{
    changeState([&] { m_state.primaryWindow = name; });
}

void EventLog::setSecondaryWindow(const QString& name)
{
    changeState([&] { m_state.secondaryWindow = name; });
}

void EventLog::setLeftMenu(const QString& name)
{
    changeState([&] { m_state.leftMenu = name; });
}

void EventLog::setRightMenu(const QString& name)
{
    changeState([&] { m_state.rightMenu = name; });
}

void EventLog::setTimelineClipCount(int count)
{
    changeState([&] { m_state.clipCount = count; });
}

void EventLog::setExtraState(const QString& key, const QString& value)
{
    changeState([&] { m_state.extraState[key] = value; });
}

void EventLog::clearExtraState(const QString& key)
{
    changeState([&] { m_state.extraState.remove(key); });
}

void EventLog::setGlobalState(const AppGlobalState& state)
{
    changeState([&] { m_state = state; });
}

AppGlobalState EventLog::getGlobalState() const
{
    const QMutexLocker lock(&m_stateMutex);
    return m_state;
}

QString EventLog::getSessionId() const
{
    return m_session.id;
}

void EventLog::appendHeartbeat()
{
    if (!m_initialized)
        return;
    EventEntry entry;
    entry.type = EventEntry::Type::Heartbeat;
    entry.name = "heartbeat";
    appendEvent(std::move(entry));
}

void EventLog::appendEvent(EventEntry entry)
{
    entry.state = getGlobalState();

    QMutexLocker lock(&m_queueMutex);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_queue.empty())
        m_batchStartMs = now;
    // With events at 1000 and 1400 ms the batch start is 1000 and the offsets are 0 and 400.
    entry.offsetMs = now - m_batchStartMs;
    m_queue.push_back(std::move(entry));
    const std::size_t queued = m_queue.size();
    lock.unlock();

    // Equality, not "at least": the 30th event asks for one flush, and those that arrive before it
    // runs join the same batch without asking again. The first event starts the 1500 ms timer
    // through the event loop, because a QTimer can only be started from its own thread.
    if (queued == kBatchSizeLimit)
        flush();
    else if (queued == 1)
        QMetaObject::invokeMethod(
            this, [this] { m_batchTimer.start(kBatchIntervalMs); }, Qt::QueuedConnection);
}

void EventLog::doFlush()
{
    QMutexLocker lock(&m_queueMutex);
    // Taking the whole queue under the lock lets other threads begin a new batch while this one is
    // sent; the start time is copied with it, since the new batch overwrites it.
    const std::vector<EventEntry> entries = std::exchange(m_queue, {});
    const qint64 batchStartMs = m_batchStartMs;
    lock.unlock();
    if (entries.empty())
        return;

    m_batchTimer.stop();
    QJsonArray batch;
    for (const EventEntry& entry : entries)
        batch.append(entry.toJson());
    Q_EMIT batchAboutToSend(batch, batchStartMs);
    if (m_session.client)
        m_session.client->sendBatchEventLog(batch, batchStartMs, m_session.id, m_session.clientTag);
}
