/*
 * Checks the making and use of proxies, re-encoded copies of videos that clips play in place of
 * their sources. A clip's Initialize asks the manager for a proxy, the job runs in the background,
 * and the next Play or SetPlayPos after its end takes the proxy up. The tests watch this through
 * the manager's busy state, the files in the proxy directory and the frame numbers read from the
 * pictures. They also cover what delays a job, what drops it, and when a clip goes back to its
 * source. Manager and temporary files are single instances, so the fixture ends both after each
 * test.
 */
#include "convert/U7VideoProxyManager.h"

#include "convert/U7VideoProxyContext.h"
#include "foundation/BackgroundWorkHold.h"
#include "foundation/U7TempFileManager.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>

#include <sys/resource.h>
#include <unistd.h>

namespace {

class Proxies : public testing::Test {
protected:
    // The proxy manager goes first, as its jobs write into the directory the temporary file
    // manager provides. One test has already called Destroy itself, so this may be the second
    // call.
    ~Proxies() override
    {
        U7VideoProxyManager::Destroy();
        U7TempFileManager::ReleaseInstance();
    }

    // The defaults give four seconds with a single key frame, since the interval of 250 exceeds
    // the 120 frames. The threshold of 0 keeps the encoder from adding key frames at scene
    // changes.
    static U7Material Video(const QString& name, int frames = 120, int keyFrameInterval = 250)
    {
        const QStringList options{"-g", QString::number(keyFrameInterval), "-sc_threshold", "0"};
        return {ResourceType::Video, test::MakeVideo(name, {.frames = frames, .options = options}), name};
    }

    static int NumberAt(U7VideoProxyContext& clip, std::int64_t ms)
    {
        clip.Play(ms);
        return test::NumberOf(clip.GetPlayFrame().ToQImage());
    }

    static QStringList ProxyFiles()
    {
        return QDir(U7TempFileManager::GetInstance().GetTempDir("videoproxy")).entryList(QDir::Files);
    }

    bool JobsEnd() const
    {
        return test::WaitUntil([this] { return !manager.IsBusy(); });
    }

    // Refers to the instance of this test only and must not be used once Destroy has been called.
    U7VideoProxyManager& manager = *U7VideoProxyManager::GetInstance();
};

/// The niceness of each thread of this process.
std::vector<int> NicenessOfEachThread()
{
    std::vector<int> niceness;
    for (const QString& thread : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/self/task/" + thread + "/stat");
        // A thread may end between the listing and the reading, so one that cannot be read is
        // passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The fields after the name, which may hold spaces and brackets of its own: the state first, the niceness 17th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16)
            niceness.push_back(fields[16].toInt());
    }
    return niceness;
}

TEST_F(Proxies, AreEncodedByThreadsThatGiveWayToTheRestOfTheProgram)
{
    // On Linux the niceness belongs to the single thread, so this asks about the calling one only.
    const int ours = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    U7VideoProxyContext clip;
    ASSERT_TRUE(clip.Initialize(Video("a.mp4")));
    // Looked at while the proxy is made: the encoder's threads are there only then.
    int nicer = 0;
    ASSERT_TRUE(test::WaitUntil([&] {
        // Keeps the highest count of all looks, because the encoder's threads are gone by the time
        // the manager is idle. The limit is at least 10, and higher if the tests themselves run
        // nicer than that.
        nicer = std::max<int>(
            nicer, std::ranges::count_if(NicenessOfEachThread(), [&](int nice) { return nice >= std::max(ours, 10); }));
        return !manager.IsBusy();
    }));
    clip.Play(0);
    ASSERT_TRUE(clip.UsesProxy());
    EXPECT_GE(nicer, 1);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), ours);
}

TEST_F(Proxies, ShowTheSameFramesAsTheirSources)
{
    for (const QString suffix : {"mp4", "mkv", "flv", "avi", "ts"}) {
        SCOPED_TRACE(suffix.toStdString());
        U7VideoProxyContext clip;
        ASSERT_TRUE(clip.Initialize(Video("a." + suffix)));
        ASSERT_TRUE(JobsEnd());
        // The order jumps forward and back, takes in the first and the last frame, and ends with
        // two neighbours. Times are cut to milliseconds: frame 101 is asked for at 3366, just
        // before its start at 3366.67.
        for (const int frame : {101, 0, 119, 2, 59, 60})
            EXPECT_EQ(NumberAt(clip, frame * 1000 / 30), frame);
        EXPECT_TRUE(clip.UsesProxy());
    }
    // The number goes on from clip to clip, as one manager serves the whole loop. The container
    // stays that of the source, except that mp4 becomes mov.
    EXPECT_EQ(ProxyFiles(), QStringList({"0.mov", "1.mkv", "2.flv", "3.avi", "4.ts"}));
}

TEST_F(Proxies, OneJobServesEveryClipOfAMediaOnceTheSceneIsLoaded)
{
    const U7Material material = Video("a.mp4");
    U7VideoProxyContext first;
    U7VideoProxyContext late;
    manager.StartLoadScene();
    // This clip is gone at the end of the line. Its request must neither lead to a second proxy
    // nor keep the next clip from getting one.
    U7VideoProxyContext().Initialize(material);
    ASSERT_TRUE(first.Initialize(material));
    test::RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(ProxyFiles().isEmpty());

    manager.EndLoadScene();
    ASSERT_TRUE(JobsEnd());
    // Initialized after the job has ended, so it has to find the finished proxy; a new job would
    // leave a second file.
    ASSERT_TRUE(late.Initialize(material));
    for (U7VideoProxyContext* clip : {&first, &late}) {
        clip->Play(0);
        EXPECT_TRUE(clip->UsesProxy());
    }
    EXPECT_EQ(ProxyFiles(), QStringList{"0.mov"});
}

TEST_F(Proxies, WaitWhileBackgroundWorkIsHeld)
{
    // Held in an optional so that the test can end the hold midway with reset.
    std::optional<BackgroundWorkHold> hold(std::in_place);
    U7VideoProxyContext clip;
    ASSERT_TRUE(clip.Initialize(Video("a.mp4")));
    test::RunEventsFor(std::chrono::milliseconds(300));
    // A job that waits counts as busy, though it has not yet created a file.
    EXPECT_TRUE(manager.IsBusy());
    EXPECT_TRUE(ProxyFiles().isEmpty());
    hold.reset();
    ASSERT_TRUE(JobsEnd());
    clip.Play(0);
    EXPECT_TRUE(clip.UsesProxy());
}

TEST_F(Proxies, ThoseWaitingOnAHoldAreDroppedWhenTheDraftClosesAndTheManagerEnds)
{
    std::optional<BackgroundWorkHold> hold(std::in_place);
    {
        U7VideoProxyContext clip;
        ASSERT_TRUE(clip.Initialize(Video("a.mp4")));
        test::RunEventsFor(std::chrono::milliseconds(300));
        ASSERT_TRUE(manager.IsBusy());
        // Drops the waiting job while its clip still exists.
        manager.ClearVideos();
    }
    U7VideoProxyContext next;
    ASSERT_TRUE(next.Initialize(Video("b.mp4")));
    test::RunEventsFor(std::chrono::milliseconds(300));
    // Returns though the hold lives: its workers do not wait it out.
    U7VideoProxyManager::Destroy();
    // Ends after the manager, to show that no job dropped earlier starts once the way is free.
    hold.reset();
    test::RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(ProxyFiles().isEmpty());
}

TEST_F(Proxies, AreMadeOnlyWhereTheyPay)
{
    const U7Material longGop = Video("long.mp4");
    U7VideoProxyContext clip;
    ASSERT_TRUE(clip.Initialize(Video("one-second.mp4", 30)));
    EXPECT_FALSE(manager.IsBusy());
    // Four seconds long, but with a key frame every 50 frames, so at most 1.7 seconds have to be
    // decoded to reach a frame.
    ASSERT_TRUE(clip.Initialize(Video("dense.mkv", 120, 50)));
    // The same long video is refused twice, first by the manager's switch and then by the clip's
    // own. Both are set before Initialize, where the proxy is asked for.
    manager.EnableTranscode(false);
    ASSERT_TRUE(clip.Initialize(longGop));
    manager.EnableTranscode(true);
    clip.SetAutoProxy(false);
    ASSERT_TRUE(clip.Initialize(longGop));
    ASSERT_TRUE(JobsEnd());
    EXPECT_TRUE(ProxyFiles().isEmpty());
}

TEST_F(Proxies, AnExportReadsTheOriginal)
{
    U7VideoProxyContext clip;
    ASSERT_TRUE(clip.Initialize(Video("a.mp4")));
    ASSERT_TRUE(JobsEnd());
    {
        // Holds for the block: inside it the clip reads its source though a proxy is ready, and
        // after it the next Play goes back to the proxy.
        const U7VideoProxyManager::OriginalsOnly exporting;
        EXPECT_EQ(NumberAt(clip, 1000), 30);
        EXPECT_FALSE(clip.UsesProxy());
    }
    clip.Play(1000);
    EXPECT_TRUE(clip.UsesProxy());
}

TEST_F(Proxies, AClipFallsBackToItsSourceWhenTheProxyIsRemoved)
{
    U7VideoProxyContext clip;
    ASSERT_TRUE(clip.Initialize(Video("a.mp4")));
    ASSERT_TRUE(JobsEnd());
    // Makes the clip open the proxy, so that the removal below hits one in use.
    clip.SetPlayPos(0);
    ASSERT_TRUE(clip.UsesProxy());
    manager.ClearVideos();
    EXPECT_TRUE(ProxyFiles().isEmpty());
    EXPECT_EQ(NumberAt(clip, 2000), 60);
}

TEST_F(Proxies, ATrimmedClipShowsEveryFrameOnce)
{
    U7VideoProxyContext clip;
    ASSERT_TRUE(clip.Initialize(Video("a.mp4", 20)));
    constexpr int kTrimmedFrames = 2;
    // Both parts are cut to milliseconds separately: for frame 1 that is 66 + 33 = 99, one short
    // of frame 3's start at 100. Rounding down would show frame 2 twice and skip 3.
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_EQ(NumberAt(clip, kTrimmedFrames * 1000 / 30 + frame * 1000 / 30), kTrimmedFrames + frame);
}

} // namespace
