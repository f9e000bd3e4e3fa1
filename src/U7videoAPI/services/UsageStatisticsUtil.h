#pragma once

#include "services/UsageSession.h"

#include <QString>

#include <string>

/// Reports each use of a page or feature at once, without waiting for an answer. Any thread once initialised.
class UsageStatisticsUtil {
public:
    static UsageStatisticsUtil& GetInstance();

    /// Until this is called nothing is reported. The client is not owned.
    void initialize(const std::string& version, const std::string& code, U7VideoHttpCall* client);
    void submitUseData(const std::string& name);
    QString getSessionId() const { return m_session.id; }

private:
    UsageStatisticsUtil() = default;

    UsageSession m_session;
};
