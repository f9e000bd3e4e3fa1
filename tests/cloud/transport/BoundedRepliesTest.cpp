#include "api/NetworkResourceManager.h"
#include "api/PictureDownloads.h"
#include "api/TextClient.h"
#include "api/U7VideoHttpCall.h"
#include "support/CloudService.h"
#include "support/Sandbox.h"
#include "support/StreamServer.h"
#include "support/Wait.h"
#include "transport/FileDownload.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"
#include "transport/HttpSync.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using test::StreamServer;
using test::WaitUntil;

/// Far more than any bound of a body held in memory, and far less than what a reader that never stops takes in the
/// time a test waits.
constexpr qint64 kFarPastEveryBound = 96 * 1024 * 1024;

/// Whether the server has stopped being read: what it has sent stays put.
bool StoppedReading(const StreamServer& server)
{
    qint64 before = -1;
    return WaitUntil([&] {
        const qint64 sent = server.Sent();
        test::RunEventsFor(200ms);
        return std::exchange(before, sent) == server.Sent() && sent > 0;
    });
}

/// Sends an event stream of the text service to the address; its check says true once the stream has been cut off.
std::function<bool()> StartEventStream(cloud::text::EventStream& stream, const QString& url)
{
    const QUrl address(url);
    qputenv("U7_TEXT_BASE", address.adjusted(QUrl::RemovePath).toString().toUtf8());
    auto cut = std::make_shared<bool>(false);
    stream.disconnect();
    QObject::connect(&stream, &cloud::text::EventStream::ended,
                     [cut](cloud::text::End end) { *cut = end == cloud::text::End::TooLong; });
    stream.Start(cloud::text::kDocumentPath, "{}", 60s);
    return [cut] { return *cut; };
}

struct EndlessCase {
    const char* road;
    /// Starts the road against the address, and says true once the road has reported its failure.
    std::function<std::function<bool()>(const QString& url)> start;
};

TEST(BoundedReplies, AnEndlessReplyEndsEveryRoadAsAFailureWithoutBeingReadToTheEnd)
{
    U7VideoHttpCall client;
    client.Initialize();
    NetworkResourceManager fetcher;
    PictureDownloads pictures;
    cloud::text::EventStream stream;
    const EndlessCase cases[] = {
        {"the usage-analytics batch",
         [&](const QString& url) {
             qputenv("U7_API_BASE", url.toUtf8());
             client.sendBatchEventLog({}, 1, "session", "PC-1-200");
             // Nothing tells how it ended: that the server is no longer read shows that it has.
             return [] { return true; };
         }},
        {"a blocking GET",
         [](const QString& url) {
             auto failed = std::make_shared<bool>(false);
             HttpSync helper;
             const QByteArray body = test::OnWorker([&] {
                 return helper.Get_v2(url, {}, {}, 60, [failed](HttpSync::HttpResult result, const QByteArray&) {
                     *failed = result == HttpSync::Failed;
                 });
             });
             return [failed, body] { return *failed && body.isEmpty(); };
         }},
        {"a page's picture",
         [&](const QString& url) {
             auto shown = std::make_shared<std::optional<bool>>();
             pictures.Picture(QUrl(url), &pictures, [shown](const QImage& picture) { *shown = picture.isNull(); });
             return [shown] { return shown->value_or(false); };
         }},
        {"an event stream of the text service", [&](const QString& url) { return StartEventStream(stream, url); }},
        {"a preview of the resource panels",
         [&](const QString& url) {
             auto errors = std::make_shared<QSignalSpy>(&fetcher, &NetworkResourceManager::errorOccurred);
             fetcher.fetchImage(QUrl(url));
             return [errors] { return !errors->isEmpty(); };
         }},
    };
    for (const auto& [road, start] : cases) {
        SCOPED_TRACE(road);
        const StreamServer server;
        const auto failed = start(server.Url());
        EXPECT_TRUE(WaitUntil(failed));
        ASSERT_TRUE(StoppedReading(server));
        EXPECT_LT(server.Sent(), kFarPastEveryBound);
    }
}

// Qt's network thread reads a body ahead of the thread that takes it, as far as it is let. A request with a body begins
// there only after the call that sends it has returned; a bound told before that would be lost, and one told when the
// head has come would wait for a thread that may be busy painting or writing just then, while the body pours in.
TEST(BoundedReplies, AnEndlessReplyIsNotReadFarAheadOfAReaderThatIsBusyWhenItBegins)
{
    HttpSync helper;
    helper.Initialize();
    const QObject here;
    QNetworkAccessManager* network = cloud::NewDirectManager(nullptr);
    QObject::connect(&here, &QObject::destroyed, network, &QObject::deleteLater);
    cloud::text::EventStream stream;
    const EndlessCase cases[] = {
        {"the usage-event batch",
         [&](const QString& url) {
             helper.PostFireAndForget(url, {{"events", QJsonArray()}}, {}, 3000);
             return [] { return true; };
         }},
        {"a call of the service",
         [&](const QString& url) {
             auto cut = std::make_shared<bool>(false);
             QNetworkRequest request = cloud::MakeRequest(QUrl(url), {{cloud::kContentType, "application/json"}});
             auto* exchange = new cloud::HttpExchange(network->post(request, QByteArray("{}")));
             QObject::connect(exchange, &cloud::HttpExchange::finished, &here, [cut](const cloud::HttpOutcome& end) {
                 *cut = end.kind == cloud::HttpOutcome::Failed && end.tooLong;
             });
             return [cut] { return *cut; };
         }},
        {"an event stream of the text service", [&](const QString& url) { return StartEventStream(stream, url); }},
    };
    for (const auto& [road, start] : cases) {
        SCOPED_TRACE(road);
        const StreamServer server;
        const auto failed = start(server.Url());
        ASSERT_TRUE(WaitUntil([&] { return server.Requests() == 1; }));
        // This thread, which reads the reply, is held just as the answer begins.
        QThread::msleep(1500);
        EXPECT_LT(server.Sent(), kFarPastEveryBound);
        EXPECT_TRUE(WaitUntil(failed));
        ASSERT_TRUE(StoppedReading(server));
        EXPECT_LT(server.Sent(), kFarPastEveryBound);
    }
}

// A redirection is followed with a request of its own, which must be as bounded as the first: the network layer, left
// to follow it, read the new reply as fast as the server sent it.
TEST(BoundedReplies, AnEndlessReplyAfterARedirectionIsNotReadFarAheadOfAReaderThatIsBusy)
{
    const QObject here;
    QNetworkAccessManager* network = cloud::NewDirectManager(nullptr);
    QObject::connect(&here, &QObject::destroyed, network, &QObject::deleteLater);
    FileDownload download;
    const auto call = [&](const QString& url, const QByteArray& verb) {
        auto cut = std::make_shared<bool>(false);
        const QNetworkRequest request = cloud::MakeRequest(QUrl(url), {{cloud::kContentType, "application/json"}});
        auto* exchange = new cloud::HttpExchange(network->sendCustomRequest(request, verb, QByteArray("{}")));
        QObject::connect(exchange, &cloud::HttpExchange::finished, &here, [cut](const cloud::HttpOutcome& end) {
            *cut = end.kind == cloud::HttpOutcome::Failed && end.tooLong;
        });
        return std::function<bool()>([cut] { return *cut; });
    };
    struct Case {
        const char* road;
        const char* path;
        std::function<std::function<bool()>(const QString& url)> start;
    };
    const Case cases[] = {
        {"a call of the service sent on as a GET", "/redirect/302/file.bin",
         [&](const QString& url) { return call(url, "POST"); }},
        {"a call of the service sent on with its body", "/redirect/307/file.bin",
         [&](const QString& url) { return call(url, "POST"); }},
        {"a download of a file", "/redirect/302/file.bin",
         [&](const QString& url) {
             download.startDownload(url, test::ScratchPath("endless.bin"));
             // A file has no bound of its length: that it was not read far ahead is all there is to see.
             return std::function<bool()>([&] { return (download.cancelDownload(), true); });
         }},
    };
    for (const auto& [road, path, start] : cases) {
        SCOPED_TRACE(road);
        const StreamServer server;
        const auto failed = start(server.Url(path));
        ASSERT_TRUE(WaitUntil([&] { return server.Requests() == 2; }));
        // This thread, which reads the reply, is held just as the answer to the second request begins.
        QThread::msleep(1500);
        EXPECT_LT(server.Sent(), kFarPastEveryBound);
        EXPECT_TRUE(WaitUntil(failed));
        ASSERT_TRUE(StoppedReading(server));
        EXPECT_LT(server.Sent(), kFarPastEveryBound);
    }
}

// A redirection that is not followed, as one that says nowhere to go, is a reply like any other: its body is bounded.
TEST(BoundedReplies, AnEndlessRedirectionThatGoesNowhereIsBoundedAsAnyReply)
{
    const StreamServer server;
    const std::unique_ptr<QNetworkAccessManager> network(cloud::NewDirectManager(nullptr));
    std::optional<cloud::HttpOutcome> outcome;
    auto* exchange = new cloud::HttpExchange(network->get(cloud::MakeRequest(QUrl(server.Url("/status/300/a")))));
    QObject::connect(exchange, &cloud::HttpExchange::finished, [&](const cloud::HttpOutcome& end) { outcome = end; });
    ASSERT_TRUE(WaitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->kind, cloud::HttpOutcome::Failed);
    EXPECT_TRUE(outcome->tooLong);
    ASSERT_TRUE(StoppedReading(server));
    EXPECT_LT(server.Sent(), kFarPastEveryBound);
}

TEST(BoundedReplies, APictureIsShownUpToItsOwnBound)
{
    const test::CloudService service;
    QImage made(40, 30, QImage::Format_RGB32);
    made.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(made.save(&buffer, "PNG"));
    QByteArray large = png;
    // Bytes after a PNG's end are not read by its decoder.
    large.append(QByteArray(cloud::kMaxReplyBytes * 2, '\0'));
    const std::pair<QString, bool> cases[] = {
        {service.Serve("/small.png", png), true},
        {service.Serve("/past-the-reply-bound.png", large), true},
        {service.Serve("/page.png", "<html>not a picture</html>"), false},
        {service.Url("/missing.png"), false},
    };
    PictureDownloads pictures;
    for (const auto& [url, shown] : cases) {
        SCOPED_TRACE(url.toStdString());
        std::optional<QImage> picture;
        pictures.Picture(QUrl(url), &pictures, [&](const QImage& image) { picture = image; });
        ASSERT_TRUE(WaitUntil([&] { return picture.has_value(); }));
        EXPECT_EQ(!picture->isNull(), shown);
    }

    // A context that has gone hears nothing.
    bool called = false;
    {
        const QObject gone;
        pictures.Picture(QUrl(cases[0].first), &gone, [&](const QImage&) { called = true; });
    }
    test::RunEventsFor(300ms);
    EXPECT_FALSE(called);
}

TEST(BoundedReplies, ADownloadWithoutALengthGoesToDiskAsItArrives)
{
    constexpr qint64 kBody = 12 * 1024 * 1024;
    StreamServer server(kBody, kBody / 3);
    const QString target = test::ScratchPath("clip.mp4");
    FileDownload download;
    QSignalSpy finished(&download, &FileDownload::downloadFinished);
    download.startDownload(server.Url(), target);

    ASSERT_TRUE(WaitUntil([&] { return test::PartBytesOf(target) == kBody / 3; }));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    server.Release();
    ASSERT_TRUE(WaitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_TRUE(finished[0][0].toBool()) << finished[0][2].toString().toStdString();
    EXPECT_TRUE(test::ReadFile(target) == StreamServer::Body(kBody));
    EXPECT_EQ(test::PartFilesOf(target), QStringList());
}

TEST(BoundedReplies, ALocalFileThatIsNoRegularFileIsRefusedBeforeItIsOpened)
{
    const QString fifo = test::ScratchPath("models/pc-ext/model.onnx");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).path()));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString target = test::ScratchPath("model.onnx.part");
    FileDownload download;
    QSignalSpy finished(&download, &FileDownload::downloadFinished);

    download.startDownload(QUrl::fromLocalFile(fifo).toString(), target);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(finished[0][2].toString().contains("model.onnx")) << finished[0][2].toString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(BoundedReplies, AReplyCutOffOnAConnectionThatWasUsedBeforeIsAFailedCall)
{
    // On a kept connection that the server closes halfway through a body, Qt may hand the half over as the whole: it
    // was seen on a busy machine.
    const test::CloudService service;
    const QByteArray bytes = StreamServer::Body(200'000);
    const QString url = service.Serve("/answer", bytes);
    QNetworkAccessManager network;
    const auto get = [&] {
        std::optional<cloud::HttpOutcome> outcome;
        auto* exchange = new cloud::HttpExchange(network.get(QNetworkRequest(QUrl(url))));
        QObject::connect(exchange, &cloud::HttpExchange::finished,
                         [&](const cloud::HttpOutcome& end) { outcome = end; });
        EXPECT_TRUE(WaitUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(cloud::HttpOutcome());
    };
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        const cloud::HttpOutcome whole = get();
        ASSERT_EQ(whole.kind, cloud::HttpOutcome::Success);
        EXPECT_TRUE(whole.body == bytes);
        service.Script("/answer", {.cut = true});
        const cloud::HttpOutcome cut = get();
        EXPECT_NE(cut.kind, cloud::HttpOutcome::Success) << cut.body.size() << " of " << bytes.size() << " bytes";
    }
}

} // namespace
