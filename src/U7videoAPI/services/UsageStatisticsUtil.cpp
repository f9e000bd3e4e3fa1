/*
 * Keeps one session for the process and sends each named use through that session's client.
 */
#include "services/UsageStatisticsUtil.h"

#include "api/U7VideoHttpCall.h"

UsageStatisticsUtil& UsageStatisticsUtil::GetInstance()
{
    static UsageStatisticsUtil instance;
    return instance;
}

void UsageStatisticsUtil::initialize(const std::string& version, const std::string& code, U7VideoHttpCall* client)
{
    m_session = UsageSession::Begin(version, code, client);
}

void UsageStatisticsUtil::submitUseData(const std::string& name)
{
    // Null before initialize and again once the client is deleted; the use is then dropped.
    if (m_session.client)
        m_session.client->sendPageUseData(name, m_session.id, m_session.clientTag);
}
