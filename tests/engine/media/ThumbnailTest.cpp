/*
 * Checks how thumbnails are requested, ordered, kept on disk and made again, and how frames are
 * extracted in bulk. The fixture owns the life of the store singleton and records the times it
 * announces, so a test makes a request, waits for a number of arrivals and compares their order or
 * pictures. Numbers drawn into the pictures tell where a thumbnail came from: a number the video
 * does not contain can only have been read from the disk. Restart empties what the store holds in
 * memory but leaves the disk cache in place.
 */
#include "media/U7ThumbnailStore.h"

#include "clipmodel/U7Material.h"
#include "foundation/BackgroundWorkHold.h"
#include "media/ThumbnailDiskCache.h"
#include "media/U7VideoImageExtractor.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDirIterator>
#include <QSemaphore>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <optional>

namespace {

// At 16:9 this height gives a width of 40 * 16 / 9 = 71.1, hence the 71 in the tests below.
constexpr int kHeight = 40;

void SetAge(const QString& path, int days)
{
    // Setting a file time needs an open file; opening it read-only leaves the contents alone.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-days), QFile::FileModificationTime));
}

class Thumbnails : public testing::Test {
protected:
    Thumbnails() { Restart(); }
    // Runs before the members are destroyed, so the store is gone before the receiver and the list
    // that its signal reaches.
    ~Thumbnails() override { U7ThumbnailStore::Destroy(); }

    void Restart()
    {
        // Also called from the constructor, and again after a test has destroyed the store itself,
        // so Destroy has to accept that there is none. The new store needs its own connection, as
        // the old one ended with its sender.
        U7ThumbnailStore::Destroy();
        ready.clear();
        store = U7ThumbnailStore::Instance();
        // With receiver as context, the lambda runs in the test's thread through its event loop,
        // so ready needs no lock.
        QObject::connect(store, &U7ThumbnailStore::thumbnailReady, &receiver,
                         [this](const QString&, qint64 timeMs) { ready.push_back(timeMs); });
    }

    bool Arrive(std::size_t count)
    {
        // Counts arrivals since the last Restart, not since the last request. More than count may
        // have come, so callers compare the whole list where the exact set matters.
        return test::WaitUntil([&] { return ready.size() >= count; });
    }

    const QString path = test::MakeVideo("a.mp4", {.frames = 100});
    const QString id = U7ThumbnailStore::MediaIdFromPath(path);
    QObject receiver;
    std::vector<qint64> ready;
    U7ThumbnailStore* store = nullptr;
};

TEST_F(Thumbnails, TheCoarseGridStandsInForTimesNotYetMade)
{
    store->WarmupCoarse({ResourceType::Video, path, "a"}, 3333, kHeight);
    ASSERT_TRUE(Arrive(4));
    // A length of 3333 ms gives one time per whole second, the last at 3000.
    EXPECT_EQ(ready, (std::vector<qint64>{0, 1000, 2000, 3000}));
    EXPECT_EQ(store->TryGet(id, 2000, kHeight).size(), QSize(71, kHeight));
    EXPECT_TRUE(store->TryGet(id, 2500, kHeight).isNull());
    // 2500 is equally far from 2000 and 3000; the earlier one is expected, which at 30 frames per
    // second is picture 60.
    EXPECT_EQ(test::NumberOf(store->TryGetNearest(id, 2500, kHeight, 3333)), 60);

    // A changed modification time alone has to make the thumbnails in memory invalid, though the
    // id was taken earlier.
    SetAge(path, 1);
    EXPECT_TRUE(store->TryGet(id, 2000, kHeight).isNull()) << "the file has changed";
}

TEST_F(Thumbnails, UrgentRequestsComeFirstAndEachBatchRunsForward)
{
    const QString other = test::MakeVideo("b.mp4");
    QSemaphore entered;
    QSemaphore proceed;
    // Blocks the worker while it announces time 0, so that the next two requests are both waiting
    // before it can choose between them. It releases for one announcement, so a second one for 0
    // would block for good.
    const auto holdWorker = [&](const QString&, qint64 timeMs) {
        if (timeMs == 0) {
            entered.release();
            proceed.acquire();
        }
    };
    // Connected without a context object, so it runs directly in the thread that emits; through
    // the event loop it would not hold the worker.
    QObject::connect(store, &U7ThumbnailStore::thumbnailReady, holdWorker);
    store->Request(id, path, {0}, kHeight, U7ThumbnailStore::Visible);
    entered.acquire();
    store->Request(id, path, {900, -5, 300, 900, 0}, kHeight, U7ThumbnailStore::Warmup);
    store->Request(other, other, {700, 100}, kHeight, U7ThumbnailStore::Visible);
    proceed.release();
    ASSERT_TRUE(Arrive(5));
    // The Visible batch overtakes the older Warmup batch, and both are sorted: 100, 700, then 300,
    // 900. The negative time, the repeated 900 and the 0 already made bring no announcements.
    EXPECT_EQ(ready, (std::vector<qint64>{0, 100, 700, 300, 900}));
}

TEST_F(Thumbnails, WaitWhileBackgroundWorkIsHeld)
{
    // The optional lets the hold end in the middle of the test by reset.
    std::optional<BackgroundWorkHold> hold(std::in_place);
    store->Request(id, path, {0, 500}, kHeight, U7ThumbnailStore::Visible);
    test::RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(ready.empty());
    hold.reset();
    ASSERT_TRUE(Arrive(2));
    EXPECT_EQ(ready, (std::vector<qint64>{0, 500}));
}

TEST_F(Thumbnails, RequestsMadeWhileHeldAreServedByUrgencyOnceTheHoldEnds)
{
    const QString other = test::MakeVideo("b.mp4");
    std::optional<BackgroundWorkHold> hold(std::in_place);
    store->Request(id, path, {900, 300}, kHeight, U7ThumbnailStore::Warmup);
    // Long enough for the worker to wake for the first request.
    test::RunEventsFor(std::chrono::milliseconds(300));
    // The worker has already been woken by the Warmup request, so it must choose its next work
    // after the hold ends, not when it wakes.
    store->Request(other, other, {700, 100}, kHeight, U7ThumbnailStore::Visible);
    hold.reset();
    ASSERT_TRUE(Arrive(4));
    EXPECT_EQ(ready, (std::vector<qint64>{100, 700, 300, 900}));
}

TEST_F(Thumbnails, TheStoreEndsWhileBackgroundWorkIsHeld)
{
    std::optional<BackgroundWorkHold> hold(std::in_place);
    store->Request(id, path, {0, 500}, kHeight, U7ThumbnailStore::Visible);
    test::RunEventsFor(std::chrono::milliseconds(100));
    // Returns though the hold lives: its worker does not wait it out.
    U7ThumbnailStore::Destroy();
    EXPECT_TRUE(ready.empty());
}

TEST_F(Thumbnails, SurviveARestartWithoutBeingEncodedAgain)
{
    store->Request(id, path, {1000}, kHeight, U7ThumbnailStore::Visible);
    ASSERT_TRUE(Arrive(1));
    const QString file = QDirIterator(QStandardPaths::writableLocation(QStandardPaths::CacheLocation), {"*_1000.jpg"},
                                      QDir::Files, QDirIterator::Subdirectories)
                             .next();
    // The video has 100 frames, so 777 cannot come from it. Finding 777 after the restart proves
    // that the stored file was used.
    ASSERT_TRUE(test::NumberedPicture({71, kHeight}, 777).save(file, "JPEG", 95));
    const QByteArray stored = test::ReadFile(file);
    SetAge(file, 10);

    Restart();
    store->Request(id, path, {1000}, kHeight, U7ThumbnailStore::Visible);
    ASSERT_TRUE(Arrive(1));
    EXPECT_EQ(test::NumberOf(store->TryGet(id, 1000, kHeight)), 777);
    // Unchanged bytes show that reading did not write the picture again, while the age falling
    // from 10 days to under 2 shows that use renews the modification time.
    EXPECT_EQ(test::ReadFile(file), stored);
    EXPECT_LT(QFileInfo(file).lastModified().daysTo(QDateTime::currentDateTime()), 2);
}

TEST_F(Thumbnails, AreKeptOnTheDiskByTheJpegPluginAloneAndReadInAnyOtherFormatToo)
{
    // Each image plug-in that Qt tries on a picture stays mapped, with the libraries of its format.
    const auto imagePlugins = [] {
        QFile maps("/proc/self/maps");
        EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
        QStringList plugins;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            // The path is the last field of a line in the map. A library is mapped in several
            // pieces, hence the removal of duplicates.
            if (line.contains("/imageformats/"))
                plugins << QFileInfo(QString::fromUtf8(line.split(' ').last())).fileName();
        }
        plugins.sort();
        plugins.removeDuplicates();
        return plugins.join(' ').toStdString();
    };
    store->Request(id, path, {1000, 2000}, kHeight, U7ThumbnailStore::Visible);
    ASSERT_TRUE(Arrive(2));
    Restart();
    store->Request(id, path, {1000}, kHeight, U7ThumbnailStore::Visible);
    ASSERT_TRUE(Arrive(1));
    EXPECT_EQ(store->TryGet(id, 1000, kHeight).size(), QSize(71, kHeight));
    // Checked before the PNG step, since a plug-in tried there would remain in the map.
    EXPECT_EQ(imagePlugins(), "libqjpeg.so");

    // The restarted store was asked for 1000 alone, so 2000 still has to come from the disk.
    const QString png = QDirIterator(QStandardPaths::writableLocation(QStandardPaths::CacheLocation), {"*_2000.jpg"},
                                     QDir::Files, QDirIterator::Subdirectories)
                            .next();
    // The format is given explicitly: PNG data under a .jpg name, which has to be recognised by
    // its contents.
    ASSERT_TRUE(test::NumberedPicture({71, kHeight}, 555).save(png, "PNG"));
    store->Request(id, path, {2000}, kHeight, U7ThumbnailStore::Visible);
    ASSERT_TRUE(Arrive(2));
    EXPECT_EQ(test::NumberOf(store->TryGet(id, 2000, kHeight)), 555);
}

TEST_F(Thumbnails, AFileCutShortIsMadeAgainFromTheMedia)
{
    store->Request(id, path, {1000}, kHeight, U7ThumbnailStore::Visible);
    ASSERT_TRUE(Arrive(1));
    const QString file = QDirIterator(QStandardPaths::writableLocation(QStandardPaths::CacheLocation), {"*_1000.jpg"},
                                      QDir::Files, QDirIterator::Subdirectories)
                             .next();
    const QByteArray whole = test::ReadFile(file);
    ASSERT_TRUE(test::NumberedPicture({71, kHeight}, 777).save(file, "JPEG", 95));
    const QByteArray other = test::ReadFile(file);
    // Two thirds of the file keep its beginning, so it still looks like a JPEG but lacks its end.
    test::WriteFile(file, other.left(other.size() * 2 / 3));

    Restart();
    store->Request(id, path, {1000}, kHeight, U7ThumbnailStore::Visible);
    ASSERT_TRUE(Arrive(1));
    // Picture 30 is the one at 1000 ms; 777 would mean that the cut file had been accepted. The
    // cache file must also be replaced by the same bytes as at first.
    EXPECT_EQ(test::NumberOf(store->TryGet(id, 1000, kHeight)), 30);
    EXPECT_EQ(test::ReadFile(file), whole);
}

TEST(ThumbnailDiskCache, PrunesTheOldestDownToHalfOnceItIsOverItsLimit)
{
    const QDir folder(test::ScratchPath("cache/ab"));
    const auto addSparseFile = [&](int age, qint64 bytes) {
        const QString file = test::WriteFile(folder.filePath(QString("%1.jpg").arg(age)), {});
        // Resizing reserves length without filling it, so the files take up hardly any disk space.
        // The age is set afterwards because resizing would renew the modification time.
        ASSERT_TRUE(QFile::resize(file, bytes));
        SetAge(file, age);
    };
    for (int age = 1; age <= 4; ++age)
        addSparseFile(age, 256 << 20);
    const ThumbnailDiskCache cache(test::ScratchPath("cache"));
    cache.Prune();
    // Four files of 256 MiB make exactly 1 GiB, which is still within the limit.
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 4);

    // One more byte exceeds it. Removing ages 5, 4 and 3 in turn leaves 512 MiB, which is half.
    addSparseFile(5, 1);
    cache.Prune();
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList({"1.jpg", "2.jpg"}));
}

std::vector<QImage> Extract(const QString& path, int intervalFrames)
{
    U7VideoImageExtractor extractor;
    extractor.Extractor({ResourceType::Video, path, "a"}, 60, intervalFrames);
    std::vector<QImage> images;
    EXPECT_TRUE(test::WaitUntil([&] {
        extractor.AppendImages(images);
        return extractor.IsDone();
    }));
    // Pictures may have been added between the last AppendImages and the moment IsDone turned
    // true, so they are collected once more.
    extractor.AppendImages(images);
    return images;
}

TEST(FrameExtractor, GivesEveryFrameAndThenTheLastOnceMore)
{
    const std::vector<QImage> images = Extract(test::MakeVideo("a.mp4", {.frames = 30}), 1);
    ASSERT_EQ(images.size(), 31U);
    // Index 30 repeats picture 29, giving 31 images for 30 frames.
    for (int index = 0; index <= 30; ++index)
        EXPECT_EQ(test::NumberOf(images[index]), std::min(index, 29));
}

TEST(FrameExtractor, TakesTheMiddleBandOfAPortraitVideoAndNothingOfAMissingOne)
{
    const std::vector<QImage> images = Extract(test::MakeVideo("a.mp4", {.size = {108, 192}, .frames = 30}), 10);
    // At an interval of 10 these are frames 0, 10 and 20, then the closing extra one.
    ASSERT_EQ(images.size(), 4U);
    EXPECT_EQ(images[0].size(), QSize(106, 60));
    // Rows 2 and 57 show the upper and lower colours, so the 60 rows straddle the middle of the
    // tall picture.
    EXPECT_NEAR(qRed(images[0].pixel(10, 2)), qRed(test::kTopLeft), 6);
    EXPECT_NEAR(qRed(images[0].pixel(10, 57)), qRed(test::kBottomLeft), 6);

    // Extract also expects IsDone here, so a missing file has to finish the work and not leave it
    // waiting.
    EXPECT_TRUE(Extract(test::ScratchPath("missing.mp4"), 1).empty());
}

} // namespace
