#pragma once

#include "services/UsageSession.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <atomic>
#include <string>
#include <vector>

/// What the interface shows; stamped on every event.
struct AppGlobalState {
    QString primaryWindow;
    QString secondaryWindow;
    QString leftMenu;
    QString rightMenu;
    int clipCount = -1;
    QMap<QString, QString> extraState;

    bool isEmpty() const;
    QJsonObject toJson() const;
};

struct EventEntry {
    enum class Type { Event, Heartbeat, Unhandled };

    Type type = Type::Event;
    QString name;
    qint64 offsetMs = 0; ///< From the first event of its batch.
    AppGlobalState state;
    QString widget;
    QPoint position;
    QString context;
    QJsonObject parameters;

    QJsonObject toJson() const;
};

/// Collects usage events from any thread and sends them in batches from the thread that created it. Never deleted.
class EventLog : public QObject {
    Q_OBJECT

public:
    static EventLog& GetInstance();

    /// Until this is called batches are dropped and no heartbeat is recorded. The client is not owned.
    void initialize(const std::string& version, const std::string& code, U7VideoHttpCall* client);
    /// Ends what initialize began, when its client is about to go: what is queued is sent now, the heartbeat stops and
    /// the state is forgotten. Afterwards the log is as it was before the first initialize. The log's thread.
    void finish();

    void submitEvent(const std::string& name);
    void submitEventWithParams(const std::string& name, const QJsonObject& parameters);
    void submitUnhandledInteraction(const QString& widget, const QPoint& position, const QString& context);
    /// Sends the current batch when the log's thread next runs its event loop.
    void flush();

    // Each change of the state records a heartbeat.
    void setPrimaryWindow(const QString& name);
    void setSecondaryWindow(const QString& name);
    void setLeftMenu(const QString& name);
    void setRightMenu(const QString& name);
    void setTimelineClipCount(int count);
    void setExtraState(const QString& key, const QString& value);
    void clearExtraState(const QString& key);
    void setGlobalState(const AppGlobalState& state);

    AppGlobalState getGlobalState() const;
    QString getSessionId() const;

Q_SIGNALS:
    void batchAboutToSend(QJsonArray batch, qint64 batchStartTimeMs);

private:
    EventLog();

    template <typename Change>
    void changeState(Change change);
    void appendEvent(EventEntry entry);
    void appendHeartbeat();
    void doFlush();

    QTimer m_batchTimer{this};
    QTimer m_heartbeatTimer{this};

    QMutex m_queueMutex;
    std::vector<EventEntry> m_queue;
    qint64 m_batchStartMs = 0;

    mutable QMutex m_stateMutex;
    AppGlobalState m_state;

    UsageSession m_session;
    std::atomic<bool> m_initialized = false;
};
