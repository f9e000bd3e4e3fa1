#include "kit/CloudJob.h"

#include "support/CloudService.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace test;

namespace {

/// What the job of these tests makes.
struct Made {
    QString address;
};

using Job = CloudJob<Made>;

/// A job whose steps talk to the loopback service: each upload and the submission POST to a path of their own and take
/// the reply's text as their value; a poll GETs "/job/<id>", whose reply says "running", "moved", "done:<address>",
/// "failed:<why>" or anything else, which cannot be read.
class CloudJobs : public testing::Test {
protected:
    void TearDown() override { CloudJobTimes::Reset(); }

    void Request(const QString& path, bool post, std::function<void(QByteArray)> answered)
    {
        QNetworkRequest request(service.Url(path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        QNetworkReply* reply =
            post ? network.post(request, QByteArray("body of ") + path.toUtf8()) : network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &owner, [reply, answered] {
            reply->deleteLater();
            answered(reply->readAll());
        });
    }

    std::function<void(Job::Turn)> Upload(const QString& path)
    {
        return [this, path](Job::Turn turn) {
            Request(path, true, [turn](const QByteArray& reply) { turn.Next(QString::fromUtf8(reply)); });
        };
    }

    Job::Poll Poll(std::chrono::milliseconds period)
    {
        return {.ask =
                    [this](const QString& id, Job::Turn turn) {
                        asks.push_back(clock.elapsed());
                        Request("/job/" + id, false, [turn](const QByteArray& bytes) {
                            const QString reply = QString::fromUtf8(bytes);
                            if (reply == u"running")
                                turn.StillRunning();
                            else if (reply == u"moved")
                                turn.Progressed();
                            else if (reply.startsWith(u"done:"))
                                turn.Done({reply.mid(5)});
                            else if (reply.startsWith(u"failed:"))
                                turn.Fail("生成失败", reply.mid(7));
                            else
                                turn.Unreadable();
                        });
                    },
                .period = period};
    }

    void Answers(const QString& path, const QByteArray& body, int times = 1)
    {
        service.Script(path, {.body = body, .times = times});
    }

    void Start(Job::Plan plan)
    {
        clock.start();
        job.Start(std::move(plan), [this](const Job::End& end) {
            ended = end;
            ++ends;
        });
    }

    QStringList Paths() const
    {
        QStringList paths;
        for (const LoggedRequest& request : service.Requests())
            paths << request.method + ' ' + request.path;
        return paths;
    }

    CloudService service;
    QObject owner;
    QNetworkAccessManager network;
    Job job{&owner};
    QElapsedTimer clock;
    std::vector<qint64> asks;
    std::optional<Job::End> ended;
    int ends = 0;
};

TEST_F(CloudJobs, UploadsSubmitsAndPollsInOrderAtItsPeriodUntilTheServiceSaysItIsDone)
{
    Answers("/upload/video", "11");
    Answers("/upload/cover", "12");
    Answers("/submit", "J7");
    Answers("/job/J7", "running", 2);
    Answers("/job/J7", "done:https://results/7.mp4");
    QStringList submitted;
    Start({.uploads = {Upload("/upload/video"), Upload("/upload/cover")},
           .submit =
               [&](const QStringList& uploaded, Job::Turn turn) {
                   submitted = uploaded;
                   Request("/submit", true, [turn](const QByteArray& id) { turn.Next(QString::fromUtf8(id)); });
               },
           .poll = Poll(300ms)});

    ASSERT_TRUE(WaitUntil([&] { return ended.has_value(); }, 10s));
    EXPECT_EQ(ended->kind, Job::End::Done);
    EXPECT_EQ(ended->result.address, "https://results/7.mp4");
    EXPECT_EQ(submitted, QStringList({"11", "12"}));
    EXPECT_EQ(Paths(), QStringList({"POST /upload/video", "POST /upload/cover", "POST /submit", "GET /job/J7",
                                    "GET /job/J7", "GET /job/J7"}));
    ASSERT_EQ(asks.size(), 3u);
    // The first poll a period after the submission's answer, then one each period.
    EXPECT_GE(asks[1] - asks[0], 280);
    EXPECT_GE(asks[2] - asks[1], 280);
    EXPECT_LT(asks[2] - asks[0], 1500);
    EXPECT_FALSE(job.Running());
    RunEventsFor(700ms);
    EXPECT_EQ(service.Requests("/job/J7").size(), 3);
    EXPECT_EQ(ends, 1);
}

TEST_F(CloudJobs, EachWayOfEndingGivesOneRecordAndNothingGoesOutAfterIt)
{
    CloudJobTimes::Set(CloudJobTimes::Answer, 400ms);
    const struct {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> answers;
        Job::End::Kind kind;
        QString words, reason;
        bool givenUp;
    } cases[] = {
        {"refused",
         {{"/job/J1", "failed:the model is busy"}},
         Job::End::Failed,
         "生成失败",
         "the model is busy",
         false},
        {"unreadable three times in a row", {{"/job/J1", "<html>"}}, Job::End::Failed, "服务无响应", {}, true},
        {"never moving", {{"/job/J1", "running"}}, Job::End::Failed, "服务无响应", "no end in time", true},
        {"submission never answered",
         {{"/submit", {}}},
         Job::End::Failed,
         "服务无响应",
         "no answer to the submission in time",
         true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        ended.reset();
        for (const auto& [path, body] : each.answers) {
            if (path == u"/submit")
                service.Script(path, {.hang = true});
            else
                Answers(path, body, Fault::kAlways);
        }
        Answers("/submit", "J1");
        Job::Poll poll = Poll(100ms);
        poll.limit = 800ms;
        poll.unreadLimit = 3;
        Start({.submit =
                   [&](const QStringList&, Job::Turn turn) {
                       Request("/submit", true, [turn](const QByteArray& id) { turn.Next(QString::fromUtf8(id)); });
                   },
               .poll = poll,
               .givenUp = "服务无响应"});

        ASSERT_TRUE(WaitUntil([&] { return ended.has_value(); }, 10s));
        EXPECT_EQ(ended->kind, each.kind);
        EXPECT_EQ(ended->words, each.words);
        if (!each.reason.isEmpty())
            EXPECT_EQ(ended->reason, each.reason);
        EXPECT_EQ(ended->givenUp, each.givenUp);
        const auto requests = service.Requests().size();
        RunEventsFor(400ms);
        EXPECT_EQ(service.Requests().size(), requests);
        service.Release();
    }
}

TEST_F(CloudJobs, ACancelledJobAsksNothingMoreAndItsLateAnswerChangesNothing)
{
    Answers("/job/J3", "running");
    service.Script("/job/J3", {.body = "done:late", .hold = true});
    Start({.poll = Poll(100ms), .id = "J3"});
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/job/J3").size() == 2; }, 10s));
    // The second poll is held: a tick that comes meanwhile is skipped, not sent beside it.
    RunEventsFor(400ms);
    EXPECT_EQ(service.Requests("/job/J3").size(), 2);
    ASSERT_TRUE(job.Asking());

    job.Cancel();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->kind, Job::End::Cancelled);
    service.Release("/job/J3");
    RunEventsFor(500ms);
    EXPECT_EQ(service.Requests("/job/J3").size(), 2);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(job.Running());
}

TEST_F(CloudJobs, ProgressStartsTheLimitAgainAndAJobThatStopsMovingIsStillGivenUp)
{
    Answers("/job/J4", "moved", 8);
    Answers("/job/J4", "running", Fault::kAlways);
    Job::Poll poll = Poll(100ms);
    poll.limit = 500ms;
    Start({.poll = poll, .id = "J4"});

    ASSERT_TRUE(WaitUntil([&] { return ended.has_value(); }, 10s));
    EXPECT_TRUE(ended->givenUp);
    // Eight polls that moved took well over one limit; the end came a limit after the last of them.
    EXPECT_GE(service.Requests("/job/J4").size(), 11);
    ASSERT_GE(asks.size(), 8u);
    EXPECT_GE(clock.elapsed() - asks[7], 450);
}

TEST_F(CloudJobs, APollOutWhenTheLimitPassesIsWaitedForAndItsAnswerDecides)
{
    constexpr auto kLimit = 1000ms;
    const struct {
        const char* name;
        Fault slow;
        Job::End::Kind kind;
        qint64 earliestEndMs, latestEndMs;
    } cases[] = {
        // The slow answer moved: the limit starts again and the job goes on to its end.
        {"moved", {.body = "moved", .delayMs = 1500}, Job::End::Done, 1500, 8000},
        // It did not: the job is given up, but only once the answer has come.
        {"still running", {.body = "running", .delayMs = 1500}, Job::End::Failed, 1500, 8000},
        // No answer at all: one limit more, then it is given up all the same.
        // (Timers may fire a little early.)
        {"never answered", {.hang = true}, Job::End::Failed, 2 * kLimit.count() * 9 / 10, 8000},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        ended.reset();
        service.Script("/job/J6", each.slow);
        Answers("/job/J6", "done:https://results/6.mp4");
        Job::Poll poll = Poll(100ms);
        poll.limit = kLimit;
        poll.atOnce = true;
        Start({.poll = poll, .id = "J6"});

        ASSERT_TRUE(WaitUntil([&] { return ended.has_value(); }, 10s));
        const qint64 endedAt = clock.elapsed();
        EXPECT_EQ(ended->kind, each.kind);
        EXPECT_EQ(ended->givenUp, each.kind == Job::End::Failed);
        EXPECT_GE(endedAt, each.earliestEndMs);
        EXPECT_LT(endedAt, each.latestEndMs);
        service.Release();
    }
}

TEST_F(CloudJobs, APausedPollAsksOnlyWhenToldAndResumesAtItsPeriod)
{
    service.Script("/job/J5", {.body = "running", .hold = true});
    Job::Poll poll = Poll(300ms);
    poll.paused = true;
    Start({.poll = poll, .id = "J5"});
    RunEventsFor(700ms);
    EXPECT_TRUE(service.Requests("/job/J5").isEmpty());
    EXPECT_FALSE(job.Polling());

    job.AskNow();
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/job/J5").size() == 1; }, 5s));
    ASSERT_TRUE(job.Asking());
    // Asked for while the first is out, the second follows its answer.
    job.AskNow();
    RunEventsFor(300ms);
    EXPECT_EQ(service.Requests("/job/J5").size(), 1);
    service.Release("/job/J5");
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/job/J5").size() == 2; }, 5s));
    RunEventsFor(500ms);
    EXPECT_EQ(service.Requests("/job/J5").size(), 2);

    const qint64 resumed = clock.elapsed();
    job.Resume();
    EXPECT_TRUE(job.Polling());
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/job/J5").size() == 3; }, 5s));
    EXPECT_GE(asks.back() - resumed, 280);
    job.Pause();
    const auto requests = service.Requests("/job/J5").size();
    RunEventsFor(700ms);
    EXPECT_EQ(service.Requests("/job/J5").size(), requests);
    EXPECT_TRUE(job.Running());
}

/// Answers every submission of its kind through one signal, as the cloud client does.
class SharedAnswers : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void submitted(int code, const QString& message, const QString& id);
};

TEST_F(CloudJobs, ASubmissionTakesOnlyItsOwnAnswerAlsoOneThatCameWhileItsCallRan)
{
    constexpr auto kLimit = 400ms;
    CloudJobTimes::Set(CloudJobTimes::Answer, kLimit);
    SharedAnswers answers;
    const struct {
        const char* name;
        /// Sent while the call runs, and after it has returned.
        QStringList during, after;
        bool answered;
    } cases[] = {
        {"its own among others while the call ran", {"Gen_2", "Gen_1", "Gen_3"}, {}, true},
        {"its own after another's, once the call returned", {}, {"Gen_3", "Gen_1"}, true},
        {"only another's", {"Gen_2"}, {"Gen_3"}, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        ended.reset();
        clock.start();
        job.Start({.submit =
                       [&](const QStringList&, Job::Turn turn) {
                           for (const QString& id : each.during)
                               QTimer::singleShot(0, &answers,
                                                  [&answers, id] { Q_EMIT answers.submitted(0, "A:" + id, id); });
                           // A blocking call, which lets events in while it waits.
                           RunEventsFor(600ms);
                           turn.Posted("Gen_1");
                           for (const QString& id : each.after)
                               QTimer::singleShot(50, &answers,
                                                  [&answers, id] { Q_EMIT answers.submitted(0, "A:" + id, id); });
                       },
                   .listen = Job::AnswersOf(&answers, &SharedAnswers::submitted),
                   .answered = [](const CloudAnswer& answer, Job::Turn turn) { turn.Done({answer.message}); },
                   .givenUp = "服务无响应"},
                  [this](const Job::End& end) { ended = end; });

        ASSERT_TRUE(WaitUntil([&] { return ended.has_value(); }, 10s));
        if (each.answered) {
            EXPECT_EQ(ended->kind, Job::End::Done);
            EXPECT_EQ(ended->result.address, "A:Gen_1");
        } else {
            EXPECT_TRUE(ended->givenUp);
            // The wait for the answer began when the call returned.
            EXPECT_GE(clock.elapsed(), 600 + kLimit.count() * 9 / 10);
        }
        // Later answers, its own included, change nothing.
        Q_EMIT answers.submitted(0, "again", "Gen_1");
        RunEventsFor(100ms);
        EXPECT_FALSE(job.Running());
    }
}

TEST_F(CloudJobs, ASubmissionThatWentOutUnderNoIdIsGivenUpAtOnceForNoAnswerCouldBeItsOwn)
{
    SharedAnswers answers;
    Start({.submit = [](const QStringList&, Job::Turn turn) { turn.Posted({}); },
           .listen = Job::AnswersOf(&answers, &SharedAnswers::submitted),
           .answered = [](const CloudAnswer& answer, Job::Turn turn) { turn.Done({answer.message}); },
           .givenUp = "服务无响应"});
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->kind, Job::End::Failed);
    EXPECT_TRUE(ended->givenUp);
    EXPECT_EQ(ended->words, "服务无响应");
    EXPECT_FALSE(job.Running());
    Q_EMIT answers.submitted(0, "late", QString());
    RunEventsFor(100ms);
    EXPECT_EQ(ends, 1);
}

/// A job on a thread of its own, as the background tasks run theirs: its submission holds its turn until the test
/// answers it.
class Submitter {
public:
    Submitter(const QString& name, CloudJobQueue& queue, QStringList& log, QMutex& mutex)
        : m_name(name), m_queue(queue), m_log(log), m_mutex(mutex)
    {
        m_owner.moveToThread(&m_thread);
        m_thread.start();
    }
    ~Submitter()
    {
        On([this] { m_job.reset(); });
        m_thread.quit();
        m_thread.wait();
    }

    void Start()
    {
        On([this] {
            m_job = std::make_unique<Job>(&m_owner);
            m_job->Start({.queue = &m_queue,
                          .submit =
                              [this](const QStringList&, Job::Turn turn) {
                                  Log("submits");
                                  m_turn = turn;
                              }},
                         [this](const Job::End& end) { Log(end.IsDone() ? "done" : "ended"); });
        });
    }
    void Answer()
    {
        On([this] {
            if (m_turn)
                m_turn->Next("id of " + m_name);
        });
    }
    void Cancel()
    {
        On([this] { m_job->Cancel(); });
    }
    /// Gone with its job, whose turn then goes on.
    void Drop()
    {
        On([this] { m_job.reset(); });
    }

private:
    void On(std::function<void()> call)
    {
        QMetaObject::invokeMethod(&m_owner, std::move(call), Qt::BlockingQueuedConnection);
    }
    void Log(const char* what)
    {
        const QMutexLocker lock(&m_mutex);
        m_log << m_name + ' ' + what;
    }

    QString m_name;
    CloudJobQueue& m_queue;
    QStringList& m_log;
    QMutex& m_mutex;
    QThread m_thread;
    QObject m_owner;
    std::unique_ptr<Job> m_job;
    std::optional<Job::Turn> m_turn;
};

TEST(CloudJobQueue, JobsOnManyThreadsSubmitOneAtATimeInTheOrderTheyCame)
{
    CloudJobQueue queue;
    QStringList log;
    QMutex mutex;
    const auto logged = [&] {
        const QMutexLocker lock(&mutex);
        return log;
    };
    // A job that hands the turn on records its end on its own thread while the next one submits on another, so the
    // two may come in either order; each step below only shows what that step let happen.
    const auto sorted = [](QStringList entries) {
        entries.sort();
        return entries;
    };
    const auto loggedSoon = [&](const QStringList& expected) -> testing::AssertionResult {
        if (WaitUntil([&] { return sorted(logged()) == sorted(expected); }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "logged: " << logged().join(", ").toStdString();
    };
    Submitter a("a", queue, log, mutex), b("b", queue, log, mutex), c("c", queue, log, mutex),
        d("d", queue, log, mutex), e("e", queue, log, mutex);

    a.Start();
    ASSERT_TRUE(loggedSoon({"a submits"}));
    b.Start();
    c.Start();
    RunEventsFor(300ms);
    EXPECT_EQ(logged(), QStringList({"a submits"}));

    // One that is cancelled while it waits never submits; the one before it hands the turn on when answered.
    c.Cancel();
    ASSERT_TRUE(loggedSoon({"a submits", "c ended"}));
    RunEventsFor(300ms);
    EXPECT_EQ(logged(), QStringList({"a submits", "c ended"}));
    a.Answer();
    ASSERT_TRUE(loggedSoon({"a submits", "c ended", "a done", "b submits"}));

    // One that goes while it holds the turn hands it on too, to the first of those that wait.
    d.Start();
    e.Start();
    RunEventsFor(300ms);
    EXPECT_EQ(logged().size(), 4);
    b.Drop();
    ASSERT_TRUE(loggedSoon({"a submits", "c ended", "a done", "b submits", "d submits"}));
    RunEventsFor(300ms);
    EXPECT_EQ(logged().size(), 5);
}

} // namespace

#include "CloudJobTest.moc"
