/*
 * Checks what the event log and the page statistics send to a loopback service. Events gather in
 * the log and leave as batches, whose sizes the fixture notes from a signal just before sending,
 * while a page use goes out as a request of its own. The log is shared by the whole process, so
 * each test hands it a fresh client and the fixture finishes it at the end.
 */
#include "api/U7VideoHttpCall.h"
#include "services/EventLog.h"
#include "services/UsageStatisticsUtil.h"
#include "support/CloudService.h"
#include "support/Wait.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr char kBatchPath[] = "/point/pcBatchView";

class UsageReports : public testing::Test {
protected:
    UsageReports()
    {
        client->Initialize();
        // The receiver is the connection's context: the log outlives the fixture, and the
        // receiver's end cuts the connection before a later batch could reach a dead list.
        QObject::connect(&log, &EventLog::batchAboutToSend, &receiver,
                         [this](const QJsonArray& batch) { batchSizes << batch.size(); });
    }
    // The log lives as long as the process: the next test finds it as the first did.
    ~UsageReports() override { log.finish(); }

    test::LoggedRequest FirstRequest(const QString& path)
    {
        EXPECT_TRUE(test::WaitUntil([&] { return !service.Requests(path).isEmpty(); }));
        // After a timeout the list is empty and value(0) gives a default request, so the test
        // fails on its expectations instead of reading out of range.
        return service.Requests(path).value(0);
    }

    test::CloudService service;
    std::unique_ptr<U7VideoHttpCall> client = std::make_unique<U7VideoHttpCall>();
    EventLog& log = EventLog::GetInstance();
    QObject receiver;
    QList<qsizetype> batchSizes;
};

TEST_F(UsageReports, EventsFromAnyThreadReachTheServiceAsOneBatch)
{
    log.initialize("1.5.0.0", "200", client.get());
    log.submitEventWithParams("split", {{"n", 2}});
    // Joined at once, so the heartbeat from the other thread has a fixed place between the two
    // events of this one.
    std::jthread([this] { log.setTimelineClipCount(0); }).join();
    log.submitUnhandledInteraction({}, {12, 34}, {});

    const QJsonObject batch = FirstRequest(kBatchPath).Json();
    EXPECT_EQ(batch["appVersion"], "PC-1.5.0.0-200");
    EXPECT_EQ(batch["sessionId"], log.getSessionId());
    QJsonArray events;
    for (const QJsonValue event : batch["events"].toArray()) {
        QJsonObject untimed = event.toObject();
        // The time differs from run to run, so it is taken out before the comparison; a missing
        // one reads as -1 and fails.
        EXPECT_GE(untimed.take("dt").toInt(-1), 0);
        events << untimed;
    }
    EXPECT_EQ(QJsonDocument(events), QJsonDocument::fromJson(R"([
        {"type": "event", "e": "split", "params": {"n": 2}},
        {"type": "heartbeat", "e": "heartbeat", "state": {"clipCount": 0}},
        {"type": "unhandled", "interaction": {"x": 12, "y": 34}, "state": {"clipCount": 0}}])"));
}

TEST_F(UsageReports, TheThirtiethEventSendsAtOnceAndTheNextBatchStillGoesOut)
{
    // The loop does not return to the event loop, so the send due at the thirtieth event runs in
    // sendPostedEvents, when the 31st has joined: one batch of 31, not 30 and 1.
    for (int event = 0; event < 31; ++event)
        log.submitEvent("e");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(batchSizes, QList<qsizetype>{31});
    log.submitEvent("late");
    EXPECT_TRUE(test::WaitUntil([this] { return batchSizes.size() == 2; }));
}

TEST_F(UsageReports, NothingIsSentWithoutAClient)
{
    log.setLeftMenu("no heartbeat yet");
    log.submitEvent("early");
    UsageStatisticsUtil::GetInstance().submitUseData("early");
    log.flush();
    log.flush();
    QCoreApplication::sendPostedEvents();

    log.initialize("1", "2", client.get());
    client.reset();
    log.submitEvent("late");
    log.flush();
    test::RunEventsFor(std::chrono::milliseconds(100));
    // One batch for each submitted event, announced though no client can carry it; the menu change
    // and the second flush add none.
    EXPECT_EQ(batchSizes, (QList<qsizetype>{1, 1}));
    EXPECT_TRUE(service.Requests().isEmpty());
}

TEST_F(UsageReports, APageUseIsOneRequest)
{
    UsageStatisticsUtil& statistics = UsageStatisticsUtil::GetInstance();
    statistics.initialize("1.5.0.0", "200", client.get());
    statistics.submitUseData("PageSubType::Music");
    const QUrlQuery query(FirstRequest("/point/pcView").query);
    EXPECT_EQ(query.queryItemValue("e", QUrl::FullyDecoded), "PageSubType::Music");
    EXPECT_EQ(query.queryItemValue("s"), statistics.getSessionId());
}

} // namespace
