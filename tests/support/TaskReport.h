#pragma once

#include "foundation/BackgroundTaskManager.h"
#include "support/Wait.h"

#include <optional>

namespace test {

struct TaskReport {
    int code = 0;
    QString message;
    QVariant data;
};

/// Registers a task whose report is put in `report` while `receiver` lives.
inline void StartTask(BackgroundTask* task, const QObject& receiver, std::optional<TaskReport>& report)
{
    QObject::connect(task, &BackgroundTask::taskFinished, &receiver,
                     [&report](int code, const QString& message, const QVariant& data) {
                         report = TaskReport{code, message, data};
                     });
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

/// Registers a task and runs the event loop until it reports. A task that never does ends the test.
inline TaskReport RunTask(BackgroundTask* task)
{
    std::optional<TaskReport> report;
    const QObject receiver;
    StartTask(task, receiver, report);
    std::ignore = WaitUntil([&report] { return report.has_value(); });
    return report.value();
}

} // namespace test
