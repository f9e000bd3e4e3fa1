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

/// Registers a task and runs the event loop until it reports. A task that never does ends the test.
inline TaskReport RunTask(BackgroundTask* task)
{
    std::optional<TaskReport> report;
    QObject receiver;
    QObject::connect(task, &BackgroundTask::taskFinished, &receiver,
                     [&report](int code, const QString& message, const QVariant& data) {
                         report = TaskReport{code, message, data};
                     });
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
    std::ignore = WaitUntil([&report] { return report.has_value(); });
    return report.value();
}

} // namespace test
