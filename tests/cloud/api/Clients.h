#pragma once

#include "api/U7VideoHttpCall.h"
#include "api/U7VideoHttpCallAsync.h"
#include "support/CloudService.h"
#include "support/SignalLog.h"
#include "support/Wait.h"
#include "transport/HttpAsyncRequestManager.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

/// Both clients, started as the application starts them, with the loopback service behind them.
class Clients : public testing::Test {
protected:
    Clients()
    {
        blocking.SetAppInfo("1.2.3", "77");
        blocking.Initialize();
        async.SetAppInfo("1.2.3", "77");
        HttpAsyncRequestManager::getInstance()->initialize(3, 6);
    }

    ~Clients() override
    {
        U7VideoHttpCallAsync::releaseInstance();
        HttpAsyncRequestManager::releaseInstance();
    }

    /// What the two clients have emitted, once that is at least `count` signals.
    QList<test::Emission> Await(qsizetype count)
    {
        EXPECT_TRUE(test::WaitUntil([&] { return blockingLog.Count() + asyncLog.Count() >= count; }));
        return blockingLog.Take() + asyncLog.Take();
    }

    test::CloudService service;
    U7VideoHttpCall blocking;
    U7VideoHttpCallAsync& async = *U7VideoHttpCallAsync::getInstance();
    test::SignalLog blockingLog{&blocking};
    test::SignalLog asyncLog{&async};
};

/// JSON written with single quotes, which is easier to read in a table.
inline QJsonObject Json(QByteArray text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.replace('\'', '"'), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.constData();
    return document.object();
}
