/*
 * Builds a session from a fresh UUID and a tag, "PC-1.2-7" for version "1.2" and code "7".
 */
#include "services/UsageSession.h"

#include "api/U7VideoHttpCall.h"

#include <QUuid>

UsageSession UsageSession::Begin(const std::string& version, const std::string& code, U7VideoHttpCall* client)
{
    return {QUuid::createUuid().toString(QUuid::WithoutBraces), QString::fromStdString("PC-" + version + '-' + code),
            client};
}
