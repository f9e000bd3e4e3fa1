#pragma once

#include <QPointer>
#include <QString>

#include <string>

class U7VideoHttpCall;

/// Who a usage report comes from, and the client that sends it. The client is not owned and may go first.
struct UsageSession {
    /// With a new random id.
    static UsageSession Begin(const std::string& version, const std::string& code, U7VideoHttpCall* client);

    QString id;
    QString clientTag;
    QPointer<U7VideoHttpCall> client;
};
