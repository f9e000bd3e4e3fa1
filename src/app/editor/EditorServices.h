#pragma once

#include "editing/U7Cutter.h"
#include "services/EventLog.h"
#include "services/UsageStatisticsUtil.h"
#include "shell/U7Controller.h"

#include <string>

/// Short names for the singletons that every part of the editor's window talks to.
namespace editor {

inline U7Cutter& Cutter()
{
    return U7Controller::GetCutter();
}

inline U7Controller& Controller()
{
    return *U7Controller::GetU7Controller();
}

inline void LogEvent(const std::string& name)
{
    EventLog::GetInstance().submitEvent(name);
}

inline void ReportUse(const std::string& name)
{
    UsageStatisticsUtil::GetInstance().submitUseData(name);
}

} // namespace editor
