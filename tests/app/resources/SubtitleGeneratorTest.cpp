// The subtitle generator without a page: files in, SRT texts out, through the loopback service's speech recognition.
#include "api/PictureDownloads.h"
#include "resources/ai/SpeechRecognition.h"
#include "resources/ai/U7SubtitleGenerator.h"
#include "shell/Features.h"
#include "shell/controls/ProgressDialogInterface.h"

#include "support/AppCloudPages.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QImage>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace test;

namespace {

// Takes one file per request, so the number of requests is the number of jobs submitted.
constexpr char kSubmit[] = "/voiceToSrt/addSrtAsync";
constexpr char kStates[] = "/voiceToSrt/getSrtResultBatch";

// Made on the first call and shared by every later one.
QString Sound()
{
    static const QString file = MakeSound("speech.wav", 1);
    return file;
}

/// Records what the generator shows; its rejection is the user's cancel.
class RecordingProgress : public ProgressDialogInterface {
public:
    // The assignment yields the new value, so one expression both stores it and adds it to the
    // history.
    void SetValue(int percent) override { values.append(m_value = percent); }
    int GetValue() const override { return m_value; }
    void SetText(const QString& text) override { texts.append(text); }
    bool IsCancelled() const override { return cancelled; }
    // The flag is set before the base class rejects, so whoever is told of the rejection already
    // finds IsCancelled() true.
    void reject() override
    {
        cancelled = true;
        ProgressDialogInterface::reject();
    }

    QList<int> values;
    QStringList texts;
    // Open to the tests, as one of them clears it to use the same box for a second run.
    bool cancelled = false;

private:
    int m_value = 0;
};

// Holds one generator between a logged-in session and the test service. Files added to the
// generator stay for later runs, and so do its results, which matters to tests that call Generate
// twice.
class SubtitleGenerator : public testing::Test {
protected:
    void SetUp() override
    {
        // Stands for a user who declines to log in again: the dialog rejects itself on the next
        // turn of the event loop, after the caller has received it. Without this a refused token
        // would leave the run waiting for somebody.
        Features::Account().login = [](QWidget* parent, const QString&) {
            auto* dialog = new QDialog(parent);
            QTimer::singleShot(0, dialog, &QDialog::reject);
            return dialog;
        };
        session.LogIn(service.SignIn());
    }

    /// Runs the generator to its end, which comes through its callback.
    bool Generate(ProgressDialogInterface* box, std::chrono::milliseconds limit = std::chrono::minutes(1))
    {
        // Empty until the callback comes, which tells a run that has not ended from one that ended
        // with false.
        std::optional<bool> generated;
        generator.Generate(box, [&generated](bool ok) { generated = ok; });
        EXPECT_TRUE(WaitUntil([&] { return generated.has_value(); }, limit));
        return generated.value_or(false);
    }

    CloudService service;
    AppSession session;
    U7SubtitleGenerator generator;
    RecordingProgress progress;
};

TEST_F(SubtitleGenerator, WithNothingAddedAsksNothing)
{
    // A run with no files is a success, not a failure.
    EXPECT_TRUE(Generate(&progress));
    EXPECT_TRUE(generator.GetGenerateResults().empty());
    EXPECT_TRUE(service.Requests(kSubmit).isEmpty());
    EXPECT_TRUE(service.Requests(kStates).isEmpty());
}

// The tracks are added as 0, 2, 1, so neither that order nor its reverse gives the expected 2, 1,
// 0.
TEST_F(SubtitleGenerator, TranscribesEveryFileAndOrdersTheResultsByTrackHighestFirst)
{
    for (int track : {0, 2, 1})
        generator.AddAudioFile(Sound(), track, 5);
    ASSERT_TRUE(Generate(&progress));

    ASSERT_EQ(service.Requests(kSubmit).size(), 3);
    EXPECT_EQ(service.Requests(kSubmit)[0].headers["fromlang"], "auto");
    EXPECT_EQ(service.Requests(kSubmit)[0].headers["tolang"], "zh");
    // One request asks for every job still running.
    ASSERT_FALSE(service.Requests(kStates).isEmpty());
    // Three ids in the very first question mean that all the files were submitted before any state
    // was asked for.
    EXPECT_EQ(service.Requests(kStates)[0].Json()["taskIds"].toArray().size(), 3);

    const auto& results = generator.GetGenerateResults();
    ASSERT_EQ(results.size(), 3u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].trackIndex, 2 - static_cast<int>(i));
        EXPECT_EQ(results[i].clipIndex, 5);
        EXPECT_TRUE(results[i].text.contains("00:00:00,000 --> 00:00:01,000")) << results[i].text.toStdString();
    }
    EXPECT_EQ(progress.texts.first(), "生成字幕,完成0/3个");
    EXPECT_TRUE(progress.texts.contains("生成字幕,完成3/3个"));
    // The bar stops short of 100 even when all is done; the end is told by the callback alone.
    EXPECT_LE(*std::ranges::max_element(progress.values), 99);

    // A second run submits every file again and adds its results.
    ASSERT_TRUE(Generate(nullptr));
    EXPECT_EQ(service.Requests(kSubmit).size(), 6);
    EXPECT_EQ(generator.GetGenerateResults().size(), 6u);
}

TEST_F(SubtitleGenerator, AFailedJobOnlyMissesItsResult)
{
    generator.AddAudioFile(Sound(), 0, 0);
    generator.AddAudioFile(Sound(), 1, 0);
    // This answer fails track 1's job and leaves track 0's running. The service answers the next
    // question itself, so only track 0 gets a result, and the run still counts as a success.
    service.Script(kStates, {.body = R"({"code":0,"data":[{"status":"Error","trackIndex":"1","clipIndex":"0"},)"
                                     R"({"status":"Running","trackIndex":"0","clipIndex":"0"}]})"});
    ASSERT_TRUE(Generate(nullptr));
    ASSERT_EQ(generator.GetGenerateResults().size(), 1u);
    EXPECT_EQ(generator.GetGenerateResults()[0].trackIndex, 0);
}

// The name becomes the end of the test's name, so it must be valid there and differ from the
// others.
struct Refusal {
    const char* name;
    Fault fault;
};

class SubtitleGeneratorRefused : public SubtitleGenerator, public testing::WithParamInterface<Refusal> {};

// An expired login answers nothing: that too ends the run, with or without a dialog.
TEST_P(SubtitleGeneratorRefused, RunsOutAtOnceAndSaysSoWithADialog)
{
    generator.AddAudioFile(Sound(), 0, 0);
    // The file stays added and the second run submits it again, so the refusal is scripted before
    // each run.
    service.Script(kSubmit, GetParam().fault);
    EXPECT_FALSE(Generate(nullptr));
    // Without a box the failure is told only through the callback; with one the user gets the
    // message as well.
    EXPECT_TRUE(session.prompts.texts.filter("字幕生成超时").isEmpty());

    service.Script(kSubmit, GetParam().fault);
    EXPECT_FALSE(Generate(&progress));
    EXPECT_TRUE(session.prompts.texts.contains("字幕生成超时，请重新生成"))
        << session.prompts.texts.join('|').toStdString();
    EXPECT_TRUE(generator.GetGenerateResults().empty());
    // No job was accepted, so there is nothing to ask the state of.
    EXPECT_TRUE(service.Requests(kStates).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Roads, SubtitleGeneratorRefused,
                         testing::Values(Refusal{"ServerError", {.status = 500}}, Refusal{"NoToken", {.code = 40301}},
                                         Refusal{"UnknownToken", {.code = 40302}}),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(SubtitleGenerator, AJobThatNeverEndsRunsOutAtItsLimitAskingAtItsPeriod)
{
    // A second, with a question every 200 ms.
    const ShortCloudWaits waits(std::chrono::seconds(1), std::chrono::milliseconds(200));
    // With 0 the service never reports a job as done.
    service.SetPollsPerJob(0);
    generator.AddAudioFile(Sound(), 0, 0);
    EXPECT_FALSE(Generate(&progress));
    EXPECT_TRUE(session.prompts.texts.contains("字幕生成超时，请重新生成"))
        << session.prompts.texts.join('|').toStdString();
    EXPECT_TRUE(generator.GetGenerateResults().empty());
    // At 0, 200, ... 800 ms, and one more where the last period and the limit fall together.
    EXPECT_GE(service.Requests(kStates).size(), 5);
    EXPECT_LE(service.Requests(kStates).size(), 6);
}

TEST_F(SubtitleGenerator, CancellingWhileTheJobsRunEndsWithoutResults)
{
    service.SetPollsPerJob(0);
    generator.AddAudioFile(Sound(), 0, 0);
    // Fires inside the wait in Generate, while the job is still running.
    QTimer::singleShot(500, &progress, [this] { progress.reject(); });
    QElapsedTimer clock;
    clock.start();
    // A cancelled run reports true although it has no results, unlike one that runs out of time,
    // which reports false. Callers cannot take true to mean that there are subtitles.
    EXPECT_TRUE(Generate(&progress));
    EXPECT_TRUE(generator.GetGenerateResults().empty());
    // At the cancel, not at the next question, which is seconds away.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_LE(service.Requests(kStates).size(), 1);
}

TEST_F(SubtitleGenerator, ADownloadLeftUnderWayByACancelJoinsNoResults)
{
    generator.AddAudioFile(Sound(), 0, 0);
    const QString late = service.Url("/late.srt");
    service.Script(kStates, {.body = QString(R"({"code":0,"data":[{"status":"Complete","trackIndex":"0",)"
                                             R"("clipIndex":"0","url":"%1"}]})")
                                         .arg(late)
                                         .toUtf8()});
    // Held back until Release, so that the download is sure to be out when the cancel comes.
    service.Script("/late.srt", {.body = "1\n00:00:00,000 --> 00:00:01,000\nlate\n", .hold = true});
    QTimer cancel;
    // Looks every 20 ms whether the download has been asked for, and cancels once it has. The flag
    // keeps later ticks from rejecting again.
    QObject::connect(&cancel, &QTimer::timeout, [this] {
        if (!progress.cancelled && !service.Requests("/late.srt").isEmpty())
            progress.reject();
    });
    cancel.start(20);
    EXPECT_TRUE(Generate(&progress));
    cancel.stop();
    ASSERT_TRUE(progress.cancelled);

    // The held transcription may come now; the run it belonged to has ended.
    service.Release("/late.srt");
    // Time for the late reply to arrive and, were it still listened to, to add a result.
    RunEventsFor(std::chrono::milliseconds(1000));
    EXPECT_TRUE(generator.GetGenerateResults().empty());

    // The next run waits for its own download, not for one less.
    progress.cancelled = false;
    // The same file is submitted again, and this time the service's own transcription is read, not
    // the held one.
    ASSERT_TRUE(Generate(&progress));
    ASSERT_EQ(generator.GetGenerateResults().size(), 1u);
    EXPECT_FALSE(generator.GetGenerateResults()[0].text.contains("late"));
}

/// A service that takes one kind of the generator's requests and never answers them.
struct Silence {
    const char* name;
    const char* path;
    /// How the run ends once the call has waited out its limit (a submission's), or once the jobs have run out of
    /// time while their states went unanswered: false either way, the one accepted job was never read.
    bool generated;
};

class SubtitleGeneratorSilence : public SubtitleGenerator, public testing::WithParamInterface<Silence> {
protected:
    void SetUp() override
    {
        // The base logs in first; only then does one path fall silent.
        SubtitleGenerator::SetUp();
        // For every request, so that asking again does not help either.
        service.Script(GetParam().path, {.hang = true, .times = Fault::kAlways});
    }

    /// The jobs' budget, short of the service's: the states asked for last are still out when it runs out.
    const ShortCloudWaits waits{std::chrono::seconds(12)};
};

TEST_P(SubtitleGeneratorSilence, KeepsTheWindowAnsweringWhileTheCallWaitsOutItsLimit)
{
    generator.AddAudioFile(Sound(), 0, 0);
    // Made before the run, so that it covers all of it.
    const Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    // A submission waits as long as an upload may.
    EXPECT_EQ(Generate(&progress, std::chrono::minutes(3)), GetParam().generated);
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    // Shows that the silence was really waited out and the run did not end early for another
    // reason.
    EXPECT_GE(clock.elapsed(), 5000);
    EXPECT_TRUE(generator.GetGenerateResults().empty());
}

TEST_P(SubtitleGeneratorSilence, AGeneratorDeletedWhileTheCallIsOutGoesAtOnceAndTellsNothing)
{
    // A generator of the test's own, on the heap, so that it can be destroyed in the middle of a
    // run.
    auto doomed = std::make_unique<U7SubtitleGenerator>();
    doomed->AddAudioFile(Sound(), 0, 0);
    bool told = false;
    doomed->Generate(&progress, [&told](bool) { told = true; });
    // Deleting any sooner could come before the request is out, and would test nothing.
    ASSERT_TRUE(WaitUntil([&] { return !service.Requests(GetParam().path).isEmpty(); }));
    QElapsedTimer deleting;
    deleting.start();
    doomed.reset();
    EXPECT_LT(deleting.elapsed(), 500);
    // Counted right after the deletion; the same count two seconds later means that nothing went
    // on asking.
    const qsizetype asked = service.Requests(kSubmit).size() + service.Requests(kStates).size();
    RunEventsFor(std::chrono::seconds(2));
    EXPECT_FALSE(told);
    EXPECT_EQ(service.Requests(kSubmit).size() + service.Requests(kStates).size(), asked);
}

INSTANTIATE_TEST_SUITE_P(Roads, SubtitleGeneratorSilence,
                         testing::Values(Silence{"Submission", kSubmit, false}, Silence{"States", kStates, false}),
                         [](const testing::TestParamInfo<Silence>& info) { return info.param.name; });

} // namespace

namespace {

/// Answers every request on `address` with `reply`, and counts the requests.
class RawHttp : public QObject {
public:
    RawHttp(const QHostAddress& address, QByteArray reply) : m_reply(std::move(reply))
    {
        // No port is given, so the system picks a free one, which Url() reads back.
        m_server.listen(address);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The server owns its sockets and would otherwise keep each one until it is
                // destroyed itself.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // Answers once the blank line that ends the request's headers arrives; pieces
                    // without it are read and dropped.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    socket->write(m_reply);
                    // Closes only after the reply has been written out, as its Connection: close
                    // header announces.
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QString Url(const QString& path) const
    {
        // The path is put in last, so a percent sign followed by a digit in it is not taken for a
        // place marker.
        return QString("http://%1:%2%3").arg(m_server.serverAddress().toString()).arg(m_server.serverPort()).arg(path);
    }

    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_reply;
};

// Each line in `headers` must bring its own line end, since the blank line before the body follows
// directly; empty headers work too. The length is counted in bytes, not characters, which matters
// for Chinese text.
QByteArray Reply(const QByteArray& status, const QByteArray& headers, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + headers + "\r\n" + body;
}

/// An address of this machine that is not loopback, where one is.
std::optional<QHostAddress> OutsideAddress()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        // IPv4 only: an IPv6 address would need brackets in the URL that RawHttp builds.
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address;
    }
    return std::nullopt;
}

} // namespace

// One server on loopback redirects every request to another on an outside address. The subtitle
// download must follow it and the picture download must not, though both go through the same
// PictureDownloads.
TEST(SubtitleDownload, FollowsAPlainHttpRedirectionWhereAPictureIsNotSentOn)
{
    const std::optional<QHostAddress> outside = OutsideAddress();
    if (!outside)
        GTEST_SKIP() << "this machine has no address but loopback to send a redirection on to";
    const QByteArray srt = "1\n00:00:00,000 --> 00:00:01,000\n你好\n";
    RawHttp files(*outside, Reply("200 OK", "Content-Type: text/plain\r\n", srt));
    RawHttp service(QHostAddress::LocalHost,
                    Reply("302 Found", "Location: " + files.Url("/a.srt").toUtf8() + "\r\n", {}));
    PictureDownloads downloads;
    QObject context;

    // The outer optional tells whether the callback has come, the inner one whether it brought a
    // text.
    std::optional<std::optional<QString>> text;
    speechrecognition::Download(downloads, service.Url("/result.srt"), {1, 2, 3}, &context,
                                [&](const speechrecognition::Tag& tag, const std::optional<QString>& read) {
                                    // The tag {1, 2, 3} comes back with the answer, its second
                                    // number as the clip's index.
                                    EXPECT_EQ(tag.clipIndex, 2);
                                    text = read;
                                });
    ASSERT_TRUE(WaitUntil([&] { return text.has_value(); }));
    EXPECT_EQ(text->value_or("(nothing)").toStdString(), srt.toStdString());
    EXPECT_EQ(files.requests, 1);

    std::optional<QImage> picture;
    downloads.Picture(QUrl(service.Url("/cover.png")), &context, [&](const QImage& shown) { picture = shown; });
    ASSERT_TRUE(WaitUntil([&] { return picture.has_value(); }));
    EXPECT_TRUE(picture->isNull());
    // An empty picture alone would prove little, since the file there is a text and no image. The
    // count staying at 1, from the subtitle download, shows that the redirection was not followed.
    EXPECT_EQ(files.requests, 1);
}
