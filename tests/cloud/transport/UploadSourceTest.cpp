#include "support/Sandbox.h"
#include "transport/MultipartForm.h"
#include "transport/U7HttpCallUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Runs `refuses` on a thread of its own with a limit, so that a read that waits for a pipe's writer, or one that never
/// ends, fails the test instead of holding it. Past the limit the thread is asked to stop and the pipe is opened for
/// writing, which ends a wait for a writer.
bool RefusesAtOnce(const std::function<bool()>& refuses, const QString& pipe)
{
    std::atomic<bool> refused = false;
    std::unique_ptr<QThread> thread(QThread::create([&] { refused = refuses(); }));
    thread->start();
    const bool ended = thread->wait(QDeadlineTimer(10'000));
    if (!ended) {
        thread->requestInterruption();
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
        thread->wait();
    }
    return ended && refused;
}

TEST(UploadSources, AFileToUploadThatIsNoRegularFileIsRefusedAtOnce)
{
    const QString pipe = test::ScratchPath("upload/pipe.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {pipe, QStringLiteral("/dev/zero")}) {
        EXPECT_TRUE(RefusesAtOnce([&] { return U7HttpCallUtil::calculateMd5(path).isEmpty(); }, pipe))
            << path.toStdString();
        EXPECT_TRUE(RefusesAtOnce(
            [&] {
                cloud::MultipartForm form;
                QString error;
                return !form.AddFile("file", path, {}, error) && !error.isEmpty();
            },
            pipe))
            << path.toStdString();
    }
    const QString film = test::WriteFile(test::ScratchPath("upload/a.txt"), "abcd");
    EXPECT_EQ(U7HttpCallUtil::calculateMd5(film), "e2fc714c4727ee9395f324cd2e7f331f");
    cloud::MultipartForm form;
    QString error;
    EXPECT_TRUE(form.AddFile("file", film, {}, error)) << error.toStdString();
    EXPECT_FALSE(form.AddFile("file", test::ScratchPath("upload/missing.txt"), {}, error));
    EXPECT_EQ(error, "No such file or directory");
}

} // namespace
