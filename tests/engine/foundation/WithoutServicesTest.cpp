/*
 * Runs a download while the factory that supplies its worker is empty, and expects a failure
 * reported through the finished signal and an untouched target file.
 */
#include "foundation/DownloadWorker.h"
#include "foundation/U7DownloadThread.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

/// The engine as a program has it that does not link the services: their answers taken out for one test.
class WithoutServices : public testing::Test {
protected:
    // Puts the factory back, since it is shared by the whole process and later tests need it.
    ~WithoutServices() override { DownloadWorker::Current() = std::move(m_workers); }

private:
    // The exchange runs while the fixture is built, so the factory is already empty when the test
    // body starts.
    DownloadWorker::Factory m_workers = std::exchange(DownloadWorker::Current(), {});
};

TEST_F(WithoutServices, ADownloadFailsAtOnceInWordsAndLeavesItsFileAlone)
{
    const QString target = test::WriteFile(test::ScratchPath("kept.bin"), "kept");
    U7DownloadThread download;
    QStringList outcomes;
    QObject::connect(&download, &U7DownloadThread::downloadFinished,
                     [&](bool success, const QString& url, const QString& message) {
                         outcomes << QString("%1 %2 %3").arg(success).arg(url, message);
                     });
    download.Download("http://127.0.0.1:9/a.mp4", target);
    ASSERT_TRUE(test::WaitUntil([&] { return !outcomes.isEmpty(); }));
    // QString::arg writes the false success flag as 0.
    EXPECT_EQ(outcomes, QStringList{"0 http://127.0.0.1:9/a.mp4 无法开始下载任务。"});
    EXPECT_EQ(test::ReadFile(target), "kept");
}

} // namespace
