#include "shell/controls/VoiceDemoFetch.h"
#include "foundation/U7TempFileManager.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/StreamServer.h"
#include "support/Wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace test;
using namespace std::chrono_literals;

namespace {

QString DemoFolder()
{
    return U7TempFileManager::GetInstance().GetTempDir("voiceDemos");
}

QFileInfoList FilesInTheDemoFolder()
{
    return QDir(DemoFolder()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
}

/// Waits, running no events of this thread, until the whole of a body of that size has been written into the demo
/// folder under the name of a file not yet whole: its download is about to end on its own thread.
bool AllWritten(qint64 size)
{
    for (const QDeadlineTimer deadline(10s); !deadline.hasExpired(); std::this_thread::sleep_for(1ms)) {
        const QFileInfoList files = FilesInTheDemoFolder();
        if (std::ranges::any_of(files, [size](const QFileInfo& file) {
                return file.size() == size && file.fileName().startsWith(".partial-");
            }))
            return true;
    }
    return false;
}

} // namespace

// Asking for another demo, or closing the list, cancels the one on its way. A download that ends at that moment, having
// come whole as it was cancelled, leaves no file behind in the temporary folder either: each round lets the last byte
// go a little longer before the cancel, so that some end before it, some after and some as it comes.
TEST(VoiceDemoFetch, ADemoCancelledAsItsDownloadEndsLeavesNothing)
{
    constexpr qint64 kSize = 64 * 1024;
    const CloudService service;
    const AppSession session;
    VoiceDemoFetch fetch;
    QObject requester;
    for (int round = 0; round < 40; ++round) {
        StreamServer stream(kSize, kSize - 1, "audio/mpeg");
        bool answered = false;
        fetch.Fetch(stream.Url(QString("/demo%1.mp3").arg(round)), &requester,
                    [&](const QString&, const QString&) { answered = true; });
        ASSERT_TRUE(fetch.IsFetching(&requester));
        ASSERT_TRUE(AllWritten(kSize - 1)) << "round " << round;
        stream.Release();
        const auto lastByte = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - lastByte < std::chrono::microseconds(50 * round)) {
        }
        fetch.Cancel(&requester);
        RunEventsFor(200ms);
        EXPECT_FALSE(answered);
        QStringList left;
        for (const QFileInfo& file : FilesInTheDemoFolder())
            left << file.fileName();
        ASSERT_TRUE(left.isEmpty()) << "round " << round << ": " << qPrintable(left.join(", "));
    }
}
