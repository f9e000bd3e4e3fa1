/*
 * Runs background tasks through their manager and checks how they report, how they are abandoned
 * and when they are deleted. Scripted tasks use semaphores to hold a task at a known point, and a
 * shared counter shows each deletion. Two real tasks, compressing and transcoding, then write
 * files that are decoded again to count their frames.
 */
#include "convert/BackgroundVideoCompressTask.h"
#include "convert/BackgroundVideoTranscodeTask.h"
#include "foundation/BackgroundTaskManager.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/TaskReport.h"
#include "support/Wait.h"

#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ScriptedTask : public BackgroundTask {
public:
    ScriptedTask(std::function<void(ScriptedTask&)> script, std::atomic<int>& deletions)
        : m_script(std::move(script)), m_deletions(deletions)
    {
    }
    // Counts deletions, possibly on another thread, so the counter is atomic and must outlive the
    // task.
    ~ScriptedTask() override { ++m_deletions; }

    using BackgroundTask::IsAbandoned;

private:
    void runTask() override { m_script(*this); }

    std::function<void(ScriptedTask&)> m_script;
    std::atomic<int>& m_deletions;
};

class BackgroundTasks : public testing::Test {
protected:
    // Runs before the members are destroyed, so tasks that are deleted here can still use the
    // counter and the semaphore.
    ~BackgroundTasks() override { BackgroundTaskManager::ReleaseInstance(); }

    BackgroundTaskManager& manager = *BackgroundTaskManager::GetInstance();
    std::atomic<int> deletions = 0;
    QSemaphore started;
};

TEST_F(BackgroundTasks, ATaskReportsFromItsOwnEventLoopAndIsThenDeleted)
{
    const auto reportLater = [](ScriptedTask& task) {
        // The script returns before the timer fires, so the report arrives only if the task's
        // thread goes on to run an event loop. The data is true when that is not the application's
        // thread.
        QTimer::singleShot(
            0, &task, [&task] { Q_EMIT task.taskFinished(7, "done", QThread::currentThread() != qApp->thread()); });
    };
    auto* task = new ScriptedTask(reportLater, deletions);
    const test::TaskReport report = test::RunTask(task);
    EXPECT_EQ(report.code, 7);
    EXPECT_EQ(report.data, true);
    // Deletion may come after the report, so it is waited for.
    EXPECT_TRUE(test::WaitUntil([&] { return deletions == 1; }));
    EXPECT_FALSE(manager.IsTaskRegistered(task));
}

TEST_F(BackgroundTasks, AnAbandonedTaskThatStaysBusyIsSilentAndDeletedWhenItReturns)
{
    QSemaphore proceed;
    const auto ignoreTheRequest = [&](ScriptedTask& task) {
        started.release();
        proceed.acquire();
        Q_EMIT task.taskFinished(0, {}, {});
    };
    auto* task = new ScriptedTask(ignoreTheRequest, deletions);
    std::atomic reported = false;
    // Connected without a receiver, the lambda runs on the thread that emits, hence the atomic
    // flag.
    QObject::connect(task, &BackgroundTask::taskFinished, [&reported] { reported = true; });
    QThread* thread = manager.RegisterTask(task);
    // Registering a task twice gives the same thread and does not start it again.
    EXPECT_EQ(manager.RegisterTask(task), thread);
    started.acquire();

    // The script is known to be running and blocked here, so the task is forgotten at once but
    // cannot be deleted until it returns.
    manager.UnregisterTask(task);
    EXPECT_EQ(manager.GetTaskThread(task), nullptr);
    EXPECT_EQ(deletions, 0);
    proceed.release();
    // This wait also keeps the local semaphore and flag alive until the script is done with them.
    EXPECT_TRUE(test::WaitUntil([&] { return deletions == 1; }));
    EXPECT_FALSE(reported);
}

TEST_F(BackgroundTasks, ReleasingTheManagerStopsAndDeletesEveryTask)
{
    const auto workUntilAbandoned = [this](ScriptedTask& task) {
        started.release();
        while (!task.IsAbandoned())
            QThread::msleep(1);
    };
    manager.RegisterTask(new ScriptedTask(workUntilAbandoned, deletions));
    started.acquire();
    // This one returns without reporting, so only the manager can end it.
    manager.RegisterTask(new ScriptedTask([](ScriptedTask&) {}, deletions));
    BackgroundTaskManager::ReleaseInstance();
    // Checked without waiting: both tasks must be gone by the time the release returns.
    EXPECT_EQ(deletions, 2);
}

TEST_F(BackgroundTasks, CompressingWritesAFreeNameAndReportsItWithTheTasksId)
{
    const QString source = test::MakeVideo("in/a.b.mp4");
    auto* task = new BackgroundVideoCompressTask(source);
    task->SetDestDir(test::ScratchPath("in"));
    // Read before the run, since a task is deleted after it has reported.
    const int id = task->GetTaskId();
    const test::TaskReport report = test::RunTask(task);
    EXPECT_EQ(report.code, 0);
    // The source already has the plain name in that folder, so a number is added before the last
    // dot only.
    EXPECT_EQ(report.message, test::ScratchPath("in/a.b(1).mp4"));
    EXPECT_EQ(report.data, id);
    EXPECT_EQ(test::DecodeFrames(report.message).size(), 60U);
}

TEST_F(BackgroundTasks, TranscodingMakesAStickerOfAGifAndReportsFailure)
{
    auto* gif = new BackgroundVideoTranscodeTask(test::MakeVideo("clip.mov"));
    gif->SetParam(test::ScratchPath("."), "gif");
    gif->SetGifSettings({.frameRate = 2});
    EXPECT_EQ(gif->GetDestFileType(), ResourceType::Decal);
    // Two seconds of video at 2 frames a second make 4 pictures.
    EXPECT_EQ(test::DecodeFrames(test::RunTask(gif).message).size(), 4U);

    auto* broken = new BackgroundVideoTranscodeTask(test::ScratchPath("missing.mov"));
    broken->SetParam(test::ScratchPath("."), "mp4");
    const test::TaskReport report = test::RunTask(broken);
    EXPECT_EQ(report.code, -1);
    EXPECT_EQ(report.message, "视频转码失败");
}

} // namespace
