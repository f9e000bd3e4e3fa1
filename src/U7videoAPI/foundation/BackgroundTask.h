#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

/// A long job. Create it without a parent, configure it, connect to `taskFinished`, then hand it to
/// `BackgroundTaskManager`, which moves it to a thread of its own and deletes it after its report.
class BackgroundTask : public QObject {
    Q_OBJECT

public:
    BackgroundTask() = default;

public Q_SLOTS:
    void startTask() { runTask(); }

Q_SIGNALS:
    /// The task's one report; `code` 0 is success. The task may be gone when a receiver runs: use the arguments only.
    void taskFinished(int code, QString msg, QVariant data);

protected:
    /// Runs inside the thread's event loop, so it may return at once and report later from a slot.
    /// Long work should give up once `IsAbandoned`.
    virtual void runTask() = 0;

    /// Whether the task was unregistered while it runs.
    bool IsAbandoned() const;
};
