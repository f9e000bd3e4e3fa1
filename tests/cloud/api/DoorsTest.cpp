/*
 * Checks that a door gives each caller the answer to its own call, on the thread of the caller's
 * context, while the async client's shared signals still go out. AskAbout sends one request at a
 * time, so that scripted replies meet the requests in a known order. Replies marked as held wait
 * for Release, which lets a test reorder answers or destroy a caller in between. Heard records
 * what one caller's callback receives. To show that nothing more arrives, the tests run events for
 * another 100 ms before they count.
 */
#include "Clients.h"

#include "api/doors/CatalogueDoor.h"
#include "api/doors/ImageAgentDoor.h"

#include <QSignalSpy>
#include <QThread>

#include <memory>

namespace {

using namespace std::chrono_literals;
using test::Fault;

constexpr char kTaskInfo[] = "/imageAgent/getTaskInfo";

QByteArray TaskReply(int id, const QByteArray& status)
{
    return "{\"code\":0,\"msg\":\"ok\",\"data\":{\"imageAgent\":{\"id\":" + QByteArray::number(id) +
           ",\"taskStatus\":\"" + status + "\"}}}";
}

/// The answers that one caller heard, on the thread that heard them.
struct Heard {
    QList<cloud::AsyncAnswer<PictureAgentTaskInfo>> answers;
    QList<QThread*> threads;

    // The callback keeps a pointer to this object, so a Heard has to outlive the answers still
    // under way.
    cloud::AnswerTo<PictureAgentTaskInfo> Take()
    {
        return [this](const cloud::AsyncAnswer<PictureAgentTaskInfo>& answer) {
            answers.append(answer);
            threads.append(QThread::currentThread());
        };
    }
};

class Doors : public Clients {
protected:
    /// Asks about one task, and waits until the service has its request, so that the next one arrives after it.
    void AskAbout(int id, QObject* context, Heard& heard)
    {
        // Counted before the call, so that requests from earlier rounds are not taken for this
        // one. A failed ASSERT leaves just this helper, and the test itself goes on.
        const qsizetype before = service.Requests(kTaskInfo).size();
        ASSERT_TRUE(agent.TaskInfo(id, token, context, heard.Take()));
        ASSERT_TRUE(test::WaitUntil([&] { return service.Requests(kTaskInfo).size() > before; }));
    }

    const QString token = service.SignIn();
    cloud::ImageAgentDoor agent{async};
};

// The first request is held while the second is answered: the answers come back in the other order, and each still
// reaches its own caller, once, whatever else the other one heard.
TEST_F(Doors, TwoCallersOfOneKindEachHearTheirOwnAnswer)
{
    struct Case {
        Fault first;
        int firstCode;
    };
    // Each case holds the first reply, once a success and once a refusal, so that a failed call is
    // also shown not to disturb the other caller.
    const Case cases[] = {
        {{.body = TaskReply(5, "Complete"), .hold = true}, 0},
        {{.code = 50011, .msg = "任务不存在", .hold = true}, 50011},
    };
    for (const Case& each : cases) {
        // Scripted faults are used up in the order the requests arrive: the held one meets task 5,
        // the plain one task 6.
        service.Script(kTaskInfo, each.first);
        service.Script(kTaskInfo, {.body = TaskReply(6, "InProgress")});
        QObject first;
        QObject second;
        Heard firstHeard;
        Heard secondHeard;
        AskAbout(5, &first, firstHeard);
        AskAbout(6, &second, secondHeard);

        ASSERT_TRUE(test::WaitUntil([&] { return !secondHeard.answers.isEmpty(); }));
        EXPECT_TRUE(firstHeard.answers.isEmpty());
        service.Release(kTaskInfo);
        ASSERT_TRUE(test::WaitUntil([&] { return !firstHeard.answers.isEmpty(); }));
        test::RunEventsFor(100ms);

        ASSERT_EQ(secondHeard.answers.size(), 1);
        EXPECT_EQ(secondHeard.answers[0].code, 0);
        EXPECT_EQ(secondHeard.answers[0].record.id, 6);
        EXPECT_EQ(secondHeard.answers[0].record.taskStatus, "InProgress");
        ASSERT_EQ(firstHeard.answers.size(), 1);
        EXPECT_EQ(firstHeard.answers[0].code, each.firstCode);
        // A refused answer comes with an empty record, id 0, so a caller has to go by the code.
        EXPECT_EQ(firstHeard.answers[0].record.id, each.firstCode == 0 ? 5 : 0);
        // Drops this round's shared signals, so that they do not pile up into the next.
        asyncLog.Take();
    }
}

TEST_F(Doors, ACallerDestroyedMeanwhileHearsNothingAndTheOthersStillDo)
{
    // The shared signal goes out for both replies, even the one whose caller is gone. Counting two
    // of them proves that both were handled before the silence is checked.
    QSignalSpy shared(&async, &U7VideoHttpCallAsync::getImageAgentTaskInfoFinished);
    service.Script(kTaskInfo, {.body = TaskReply(5, "Complete"), .hold = true});
    service.Script(kTaskInfo, {.body = TaskReply(6, "Complete"), .hold = true});
    Heard goneHeard;
    Heard stayingHeard;
    QObject staying;
    {
        // Lives just for this block, so it is destroyed while both replies are still held.
        auto gone = std::make_unique<QObject>();
        AskAbout(5, gone.get(), goneHeard);
        AskAbout(6, &staying, stayingHeard);
    }
    service.Release(kTaskInfo);
    ASSERT_TRUE(test::WaitUntil([&] { return shared.size() == 2; }));
    test::RunEventsFor(100ms);
    EXPECT_TRUE(goneHeard.answers.isEmpty());
    ASSERT_EQ(stayingHeard.answers.size(), 1);
    EXPECT_EQ(stayingHeard.answers[0].record.id, 6);
}

TEST_F(Doors, AnExpiredLoginReachesTheSessionOnceAndEndsTheCallAsAFailure)
{
    QSignalSpy errors(&async, &U7VideoHttpCallAsync::httpError);
    service.ExpireLogins();
    QObject context;
    Heard heard;
    AskAbout(5, &context, heard);
    ASSERT_TRUE(test::WaitUntil([&] { return !heard.answers.isEmpty(); }));
    // Time for a second error or answer to show up before each is required to have come exactly
    // once.
    test::RunEventsFor(100ms);
    ASSERT_EQ(heard.answers.size(), 1);
    EXPECT_TRUE(heard.answers[0].LoginExpired());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toInt(), heard.answers[0].code);
    // The session alone is told; no page's answer signal goes out.
    EXPECT_EQ(asyncLog.Take(), QList{test::Emitted("httpError", heard.answers[0].code, heard.answers[0].message)});
}

TEST_F(Doors, AContextOnAnotherThreadHearsItsAnswerThere)
{
    QThread worker;
    worker.start();
    QObject context;
    // Moved before the call is made. The thread needs its running event loop to deliver the answer
    // to the context.
    context.moveToThread(&worker);
    Heard heard;
    AskAbout(5, &context, heard);
    ASSERT_TRUE(test::WaitUntil([&] { return !heard.threads.isEmpty(); }));
    EXPECT_EQ(heard.threads[0], &worker);
    // The thread has to be finished before the QThread object is destroyed at the end of the test,
    // as destroying a running one aborts the program.
    worker.quit();
    worker.wait();
}

// An example type that the client answers through no signal of its own still ends its caller's wait.
TEST_F(Doors, ACallThatNoSignalAnswersStillEndsItsCallersWait)
{
    QObject context;
    std::optional<cloud::AsyncAnswer<std::vector<I2VExampleInfo>>> heard;
    ASSERT_TRUE(cloud::CatalogueDoor(async).Examples(
        "TextToImage", 1, 10, token, &context,
        [&](const cloud::AsyncAnswer<std::vector<I2VExampleInfo>>& answer) { heard = answer; }));
    ASSERT_TRUE(test::WaitUntil([&] { return heard.has_value(); }));
    // The caller gets an answer with no examples in it; what matters is that the callback runs at
    // all.
    EXPECT_TRUE(heard->record.empty());
}

} // namespace
