/*
 * Drives the generation task manager through its shared instance: a task starts under a local id,
 * later gains a cloud id, and its status can then be read by either. Status changes are observed
 * through the manager's signal and its summary text. Both tests release the instance at their end,
 * because the counts they check rely on starting with no tasks.
 */
#include "kit/GenerationTaskManager.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(GenerationTasks, AreFoundByEitherIdAndCountedOnce)
{
    using Tasks = GenerationTaskManager;
    Tasks& tasks = *Tasks::GetInstance();
    QStringList changed;
    QObject::connect(&tasks, &Tasks::GenerateStatusChanged, [&changed](int, const QString& id) { changed << id; });
    const QString video = tasks.StartTask(Tasks::TextToVideo, "a cat");
    const QString image = tasks.StartTask(Tasks::TextToImage, "a dog");
    EXPECT_EQ(tasks.GetStatusSummary(), "剩余任务2");

    tasks.SetTaskStatus(Tasks::TextToVideo, "c1", Tasks::Queued, video);
    tasks.SetTaskStatus(Tasks::TextToVideo, "c1", Tasks::Failed);
    tasks.SetTaskStatus(Tasks::TextToVideo, "c1", Tasks::Succeeded);
    // No Music task holds "c1", so this call announces nothing: the five entries in `changed` are
    // the two starts and the three statuses of the video.
    tasks.SetTaskStatus(Tasks::Music, "c1", Tasks::Failed);
    EXPECT_NE(video, image);
    EXPECT_EQ(changed, QStringList({video, image, video, video, video}));
    EXPECT_EQ(tasks.GetTaskStatus(Tasks::TextToVideo, "c1"), Tasks::Succeeded);
    EXPECT_EQ(tasks.GetTaskStatus(Tasks::Music, video), Tasks::Unregistered);
    EXPECT_TRUE(tasks.TaskExisted("c1") && !tasks.TaskExisted(video));
    EXPECT_EQ(tasks.GetStatusSummary(), "剩余任务1");

    // Without a cloud id the task is found by its local id alone. SubmitFailed ends it, so the
    // count falls from 1 to none.
    tasks.SetTaskStatus(Tasks::TextToImage, {}, Tasks::SubmitFailed, image);
    EXPECT_EQ(tasks.GetStatusSummary(), "暂无生成中的任务");
    std::vector<Tasks::TaskInfo> all;
    tasks.GetAllTasks(all);
    EXPECT_EQ(all.at(0).prompt + all.at(1).prompt, "a doga cat");
    Tasks::ReleaseInstance();
}

TEST(GenerationTasks, KeepTheCloudIdsOfEachTypeApart)
{
    using Tasks = GenerationTaskManager;
    Tasks& tasks = *Tasks::GetInstance();
    const QString person = tasks.StartTask(Tasks::DigitalHuman, "hello");
    const QString song = tasks.StartTask(Tasks::Music, "a song");
    // Two lists that name their records by bare numbers may both have a "12".
    tasks.SetTaskStatus(Tasks::DigitalHuman, "12", Tasks::Queued, person);
    tasks.SetTaskStatus(Tasks::Music, "12", Tasks::Queued, song);
    // Only the type tells this "12" from the person's, which has to stay Queued.
    tasks.SetTaskStatus(Tasks::Music, "12", Tasks::Succeeded);
    EXPECT_EQ(tasks.GetTaskStatus(Tasks::Music, song), Tasks::Succeeded);
    EXPECT_EQ(tasks.GetTaskStatus(Tasks::DigitalHuman, person), Tasks::Queued);
    tasks.SetTaskStatus(Tasks::DigitalHuman, "12", Tasks::Failed);
    EXPECT_EQ(tasks.GetTaskStatus(Tasks::DigitalHuman, "12"), Tasks::Failed);
    Tasks::ReleaseInstance();
}

} // namespace
