/*
 * Drives NetworkResourceManager against a test cloud service and compares the signals it emits, in
 * order and with their arguments. Page requests block, so they are made on a worker thread; images
 * and files arrive later, through the event loop. A test scripts the service's answer, makes the
 * call, waits until the log holds enough signals, and takes them out so that the next step starts
 * from an empty log.
 */
#include "api/NetworkResourceManager.h"

#include "support/CloudService.h"
#include "support/LogCapture.h"
#include "support/Sandbox.h"
#include "support/SignalLog.h"
#include "support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using test::Emitted;
using test::WaitUntil;

// The order of the members matters: the service is there before the fetcher, and the log is built
// last because it needs the fetcher's address. They are destroyed in reverse.
class ResourceFetcher : public testing::Test {
protected:
    test::CloudService service;
    NetworkResourceManager fetcher;
    test::SignalLog log{&fetcher};
};

TEST_F(ResourceFetcher, FetchesAPageAndThePreviewsOfItsItems)
{
    // Pages are fetched on a worker, as the panels fetch them.
    test::OnWorker([&] {
        fetcher.fetchArrayJson(2, 2, 20);
        fetcher.fetchArrayJson(2, 3, 20);
        fetcher.fetchTemplateArrayJson(5, 1, 20);
    });
    const auto pages = log.Take();
    ASSERT_EQ(pages.size(), 3);
    // The items are taken from the signal itself, so the comparison below checks the signal's name
    // and its last argument. The items are checked by their count: page 2 of 20 holds 10, which is
    // why page 3 is empty.
    const auto items = pages[0].arguments[0].value<std::vector<CloudMaterialInfo>>();
    EXPECT_EQ(pages[0], Emitted("jsonArrayFetched", items, 2));
    EXPECT_EQ(items.size(), 10u);
    // Past the last page the service answers with no items, which is no failure.
    EXPECT_EQ(pages[1], Emitted("errorOccurred", NetworkResourceManager::NoItemsText()));
    EXPECT_EQ(pages[2].signal, "templateJsonArrayFetched");
    // Page 1 would have items, so the error can come from the scripted status alone.
    service.Script("/material/getMaterialList", {.status = 500});
    test::OnWorker([&] { fetcher.fetchArrayJson(2, 1, 20); });
    EXPECT_EQ(log.Take(), QList{Emitted("errorOccurred", "Invalid JSON response")});

    const QUrl cover(items.at(0).coverImageUrl);
    // The two other addresses, the name and the numbers are not looked at here. They must come
    // back with the picture unchanged, so that a panel can tell which item it belongs to.
    fetcher.fetchImageAndPath(cover, QUrl("https://a/gif"), QUrl("https://a/clip"), "名", 2, 221);
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    const auto preview = log.Take().first();
    const QImage image = preview.arguments[0].value<QImage>();
    EXPECT_EQ(image.size(), QSize(160, 90));
    EXPECT_EQ(preview, Emitted("imageAndPathFetched", image, "https://a/gif", "https://a/clip", "名", 2, 221));

    // The request succeeds and brings a body that is no picture, so this error comes from
    // decoding, not from the network.
    fetcher.fetchImage(QUrl(service.Serve("/page", "<html>")));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    EXPECT_EQ(log.Take().first(), Emitted("errorOccurred", "Failed to decode image"));
}

TEST_F(ResourceFetcher, SavesAResourceOnlyUnderAPlainName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    test::WriteFile(folder + "/my clip.mp4", "old");
    // Taken after the old clip is written, so that a folder made for it does not count as a
    // change.
    const QStringList homeBefore = QDir::home().entryList();
    service.Script(test::CloudService::kAnyPath, {.body = "new", .times = test::Fault::kAlways});

    // Once decoded, the last parts are a climb with a slash, a climb with a backslash, two dots,
    // nothing, and a name with a null in it. The sixth becomes "my clip.mp4", the one plain name.
    const QStringList paths = {"/a/..%2Fescaped", "/a/..%5Cescaped", "/a/%2E%2E", "/a/",
                               "/a/b%00c",        "/a/my%20clip.mp4"};
    for (const QString& path : paths)
        fetcher.fetchResources(QUrl(service.Url(path)), 4);
    // One signal is expected for six requests, so the signal alone does not show that the others
    // were answered. The events run afterwards let a late one still be caught.
    ASSERT_TRUE(WaitUntil([&] { return log.Count() > 0 && service.Requests().size() == paths.size(); }));
    test::RunEventsFor(200ms);

    EXPECT_EQ(log.Take(), QList{Emitted("downloadFinished", QString(folder + "/my clip.mp4"), 4)});
    EXPECT_EQ(test::ReadFile(folder + "/my clip.mp4"), "new");
    // The old clip was replaced under its own name: neither a numbered copy nor a part file is
    // beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"my clip.mp4"});
    EXPECT_EQ(QDir::home().entryList(), homeBefore);
}

// A page is fetched on a worker: on the GUI thread the wait would freeze the panel, and is refused at once.
TEST_F(ResourceFetcher, APageAskedForOnTheGuiThreadIsRefusedAtOnceAsOneThatDidNotCome)
{
#ifndef QT_NO_DEBUG
    GTEST_SKIP() << "a debug build stops at the refusal's assertion";
#endif
    // The answer is held back, so a call that did wait for it would fail the time check below.
    service.Script("/material/getMaterialList", {.hold = true});
    const test::LogCapture captured;
    QElapsedTimer clock;
    clock.start();
    fetcher.fetchArrayJson(1, 1, 20);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(log.Take(), QList{Emitted("errorOccurred", NetworkResourceManager::UnreadableText())});
    EXPECT_EQ(captured.Lines().filter("Refused a blocking request on the GUI thread").size(), 1);
    // Gives a request that was sent in spite of the refusal the time to reach the service.
    test::RunEventsFor(100ms);
    EXPECT_EQ(service.Requests().size(), 0);
    service.Release();
}

} // namespace
