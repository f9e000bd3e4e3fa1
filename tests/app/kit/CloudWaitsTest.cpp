#include "kit/CloudWaits.h"
#include "foundation/DownloadWorker.h"
#include "foundation/U7FileUtility.h"
#include "services/U7FileDownloadWorker.h"
#include "support/CloudService.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <utility>

namespace {

using namespace std::chrono_literals;

struct Page : QObject {
    CloudWaits waits{this};
};

/// Downloads that give up after `limit` of silence, for as long as it lives.
class DownloadLimit {
public:
    explicit DownloadLimit(std::chrono::milliseconds limit)
        : m_workers(std::exchange(DownloadWorker::Current(),
                                  [limit] { return std::make_unique<U7FileDownloadWorker>(limit); }))
    {
    }
    ~DownloadLimit() { DownloadWorker::Current() = std::move(m_workers); }
    Q_DISABLE_COPY_MOVE(DownloadLimit)

private:
    DownloadWorker::Factory m_workers;
};

// A page that goes while its worker fetches a local copy from a server that never answers does not wait for the
// download's own limit: the download is cancelled, leaves nothing that could pass for the whole file, and the next
// worker fetches it afresh.
TEST(CloudWaits, AnOwnerThatGoesEndsTheDownloadItsCallWaitsForAndLeavesNoFile)
{
    const DownloadLimit limit(20s);
    const test::CloudService service;
    const QString url = service.Serve("/media/a.mp4", "whole");
    service.Script("/media/a.mp4", {.hang = true});
    const QString folder = test::ScratchPath("copies");
    QString failedCopy;

    auto page = std::make_unique<Page>();
    page->waits.Run([&] {
        QString into = folder;
        failedCopy = U7FileUtility::ToLocalFile(url, into, DownloadKind::CloudMedium);
    });
    ASSERT_TRUE(test::WaitUntil([&] { return !service.Requests("/media/a.mp4").isEmpty(); }));
    test::RunEventsFor(100ms);
    QElapsedTimer clock;
    clock.start();
    page.reset();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(failedCopy, url);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());

    Page next;
    QString copy;
    next.waits.Run(
        [&] {
            QString into = folder;
            return U7FileUtility::ToLocalFile(url, into, DownloadKind::CloudMedium);
        },
        [&](const QString& path) { copy = path; });
    ASSERT_TRUE(test::WaitUntil([&] { return !copy.isEmpty(); }));
    EXPECT_EQ(test::ReadFile(copy), "whole");
}

} // namespace
