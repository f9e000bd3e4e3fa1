/*
 * Runs downloads against a test server and checks where they stop, what they report and what they
 * leave on disk. Compile-time checks come first and reject calls that name no kind. A typical test
 * then starts a download, runs events until its end is reported, waits for the server's count of
 * sent bytes to settle, and compares that count and the folder's files with what it expects. The
 * last test replaces an existing file and follows the folder's rename and delete events meanwhile.
 * The free-space meter and the umask belong to the whole process, so whoever changes them sets
 * them again afterwards.
 */
#include "DownloadBounds.h"
#include "api/Downloads.h"
#include "api/U7VideoHttpCall.h"
#include "support/Sandbox.h"
#include "support/StreamServer.h"
#include "support/Wait.h"
#include "transport/FileDownload.h"
#include "transport/FolderDownload.h"
#include "transport/HttpClient.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"
#include "transport/HttpSync.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using test::StreamServer;
using test::WaitUntil;

constexpr qint64 kMiB = 1024 * 1024;
/// What a download may read past its bound: what the network layer holds ahead of the reader, and one read.
constexpr qint64 kSlack = 64 * kMiB;

// Every road that writes a download asks what it fetches, and so has a bound and a time limit: none can be written
// without.
template <typename Download>
concept StartsWithoutAKind = requires(Download& download, const QString& text) { download.startDownload(text, text); };
// Two call shapes are tried, with and without the extra data, and either one compiling makes the
// concept true. The negated assertion below therefore holds only if both are rejected.
template <typename Queue>
concept QueuesWithoutAKind = requires(Queue& queue, const QString& text, const QVariant& data) {
    queue.addTask(text, text, data);
} || requires(Queue& queue, const QString& text) { queue.addTask(text, text); };
template <typename Client>
concept SavesWithoutAKind = requires(Client& client, const QString& text) { client.download(text); };
template <typename Helper>
concept FetchesWithoutAKind = requires(Helper& helper, const QString& text) { helper.Download(text, text); };
template <typename Exchange>
concept StreamsWithoutAKind =
    requires(Exchange& exchange, cloud::PartFile file) { exchange.StreamTo(std::move(file)); };
template <typename Manager>
concept SavesIntoAFolderWithoutAKind = requires(Manager& manager, const QUrl& url, const QString& text) {
    // The lambda stands where a caller who forgot the kind would put the first callback, so the
    // call is rejected for the missing kind and not for a missing callback.
    cloud::DownloadIntoFolder(manager, url, text, [](const QString&) {});
};
// These fail the build, not a test run, as soon as an overload or a default argument lets a caller
// leave the kind out.
static_assert(!StartsWithoutAKind<FileDownload>);
static_assert(!QueuesWithoutAKind<DownloadTaskManager>);
static_assert(!SavesWithoutAKind<HttpClient>);
static_assert(!FetchesWithoutAKind<HttpSync>);
static_assert(!StreamsWithoutAKind<cloud::HttpExchange>);
static_assert(!SavesIntoAFolderWithoutAKind<QNetworkAccessManager>);

/// A disk with `room` bytes left to downloads beyond the reserve, less what `folder` holds, for as long as it lives.
class AllButFullDisk {
public:
    // The meter is worked out afresh at each call, so the room shrinks as a part file grows: with
    // 64 MiB of room and 10 MiB already in the folder it answers the reserve plus 54 MiB. It
    // captures the folder by value because it is called long after this constructor has returned.
    AllButFullDisk(const QString& folder, qint64 room)
    {
        FreeSpace::SetMeter([folder, room](const QString&) {
            qint64 held = 0;
            // Hidden files are counted too, so a part file with a leading dot still uses up room.
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
                held += file.size();
            return FreeSpace::Reserve() + room - held;
        });
    }
    // The meter is static state. Without this, later tests would go on measuring against this
    // folder.
    ~AllButFullDisk() { FreeSpace::SetMeter({}); }
    Q_DISABLE_COPY_MOVE(AllButFullDisk)
};

/// Whether the server has stopped being read: what it has sent stays put.
bool StoppedReading(const StreamServer& server)
{
    // No count of bytes is -1, so the first round can't pass and at least two rounds are run.
    qint64 before = -1;
    return WaitUntil([&] {
        const qint64 sent = server.Sent();
        // The event loop has to run here: a download that is still reading gets its chance to read
        // on, and so to move the count.
        test::RunEventsFor(200ms);
        // Compares the count from the start of the previous round with the count now, so the
        // server must have been still for two rounds, about 400 ms. With 100 bytes at the first
        // round and 120 at the second, the second fails and a third is run.
        return std::exchange(before, sent) == server.Sent();
    });
}

// Lists hidden and system entries as well, so that an empty result means no part file is left
// under a dot name either. Folders are not listed.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// Held in an optional by its users: no value means the download is still running, which failed
// being false could not tell apart from success.
struct Ended {
    bool failed = false;
    QString words; ///< For the user, where the road has them.
};

// One way to start a download, with its differing callbacks and signals brought down to a single
// shared end, so that one loop can check them all.
struct Road {
    const char* name;
    DownloadKind kind;
    /// Starts the download of `url` into `folder`; the end is set once it has come.
    std::function<void(const QString& url, const QString& folder, std::shared_ptr<std::optional<Ended>> end)> start;
};

// Each road gets a server and a folder of its own, is left to run into its bound, and is then
// judged by the same checks.
TEST(DownloadBounds, AnEndlessBodyStopsAtItsKindsBoundOnEveryRoadAndLeavesNothing)
{
    U7VideoHttpCall client;
    client.Initialize();
    HttpSync helper;
    helper.Initialize();
    // The helper is connected once, outside the table, and its signal carries no hint of which
    // download it means. The helper's row therefore puts its own end here for the slot to fill.
    std::shared_ptr<std::optional<Ended>> helperEnd;
    QObject::connect(&helper, &HttpSync::downloadRespond, [&](HttpSync::HttpResult result) {
        if (helperEnd)
            *helperEnd = Ended{result == HttpSync::Failed, {}};
    });
    const Road roads[] = {
        {"a finished super-resolution film saved into the chosen folder", DownloadKind::ResultVideo,
         [&](const QString& url, const QString& folder, auto end) {
             // The callback holds the end by value, so the shared slot lives as long as the
             // callback does.
             client.downloadImage(QUrl(url), folder, DownloadKind::ResultVideo, [end](const QString& words) {
                 *end = Ended{true, words};
             });
         }},
        {"a picture through the download queue", DownloadKind::Picture,
         [](const QString& url, const QString& folder, auto end) {
             DownloadTaskManager* queue = DownloadTaskManager::getInstance();
             const QString id = queue->addTask(url, folder + "/result.png", DownloadKind::Picture);
             // The connection needs the id that addTask returns, so it is made after the task is
             // added. That works because the failure is reported later, once events run.
             QObject::connect(queue, &DownloadTaskManager::taskFailed, queue,
                              [id, end](const QString& task, const QString& words) {
                                  // The queue's signal speaks for whichever task failed, so the id
                                  // picks out this one.
                                  if (task == id)
                                      *end = Ended{true, words};
                              });
         }},
        {"a subtitle through the blocking client's helper", DownloadKind::Subtitle,
         [&](const QString& url, const QString& folder, auto end) {
             // Must be set before the download starts, or the slot would find no end to fill and
             // the wait would run out.
             helperEnd = end;
             helper.Download(url, folder + "/lines.srt", DownloadKind::Subtitle);
         }},
    };
    for (const auto& [name, kind, start] : roads) {
        SCOPED_TRACE(name);
        const qint64 bound = BoundsOf(kind).maxBytes;
        // The folder is named after the kind's number. The three rows use three kinds, so no road
        // finds files of another; a new row with a kind already used would share its folder.
        const QString folder = test::ScratchPath(QString::number(static_cast<int>(kind)));
        ASSERT_TRUE(QDir().mkpath(folder));
        // A new server for each road starts its count at zero, so the limits below measure this
        // download alone.
        const StreamServer server;
        auto end = std::make_shared<std::optional<Ended>>();
        start(server.Url("/result.mp4"), folder, end);
        ASSERT_TRUE(WaitUntil([&] { return end->has_value(); }, 3min)) << server.Sent() / kMiB << " MiB sent";
        EXPECT_TRUE((*end)->failed);
        // The helper reports a result without words, so there is no text to check for it.
        if (!(*end)->words.isEmpty())
            EXPECT_TRUE((*end)->words.contains(cloud::DownloadTooLargeText(bound))) << qPrintable((*end)->words);
        // The end may be reported while bytes are still on their way out of the server. The count
        // is compared only once it has settled.
        ASSERT_TRUE(StoppedReading(server));
        // The lower limit shows that the download was not cut short, the upper one that it did
        // stop. For a bound of 100 MiB, the count would have to be at least 100 MiB and less than
        // 164 MiB.
        EXPECT_GE(server.Sent(), bound);
        EXPECT_LT(server.Sent(), bound + kSlack);
        EXPECT_EQ(FilesIn(folder), QStringList()) << "the part file goes";
    }
    DownloadTaskManager::releaseInstance();
}

// The same FileDownload is used for two refusals and then a success, so the test also shows that a
// failed download leaves it fit for the next.
TEST(DownloadBounds, ADownloadThatWouldLeaveTooLittleFreeSpaceStopsAndLeavesNothing)
{
    const QString folder = test::ScratchPath("films");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/film.mp4";
    // The disk counts what the folder holds, so each case has the full 64 MiB again only because
    // the one before left nothing behind.
    const AllButFullDisk disk(folder, 64 * kMiB);
    FileDownload download;
    // A success is recorded with a leading plus sign and a failure as its bare words, so one
    // string comparison checks both the outcome and the text.
    QStringList ends;
    QObject::connect(&download, &FileDownload::downloadFinished,
                     [&](bool success, const QString&, const QString& words) { ends << (success ? "+" : "") + words; });
    const QString noRoom = "下载错误: " + cloud::DownloadNoRoomText();

    const struct {
        const char* body;
        const char* path;
        // The first case announces 1 GiB against 64 MiB of room and must stop with less than 16
        // MiB sent. The second announces nothing, so it may fill the room first and then run over
        // by the slack, 128 MiB together.
        qint64 mostRead;
    } cases[] = {
        // Refused at its head, before any of it is written.
        {"a film that announces more than the room", "/length/1073741824/film.mp4", 16 * kMiB},
        {"a film of no length that outgrows the room", "/film.mp4", 64 * kMiB + kSlack},
    };
    for (const auto& [body, path, mostRead] : cases) {
        SCOPED_TRACE(body);
        const StreamServer server;
        download.startDownload(server.Url(path), target, DownloadKind::ResultVideo);
        ASSERT_TRUE(WaitUntil([&] { return !ends.isEmpty(); }, 1min));
        // Taking the entry out empties the list again, which the wait of the next round depends
        // on.
        EXPECT_EQ(ends.takeFirst(), noRoom);
        ASSERT_TRUE(StoppedReading(server));
        EXPECT_LT(server.Sent(), mostRead);
        EXPECT_EQ(FilesIn(folder), QStringList());
    }

    // What is left takes a small file.
    const StreamServer small(4096);
    download.startDownload(small.Url(), target, DownloadKind::ResultVideo);
    ASSERT_TRUE(WaitUntil([&] { return !ends.isEmpty(); }));
    EXPECT_EQ(ends.takeFirst(), "+下载完成");
    // Compared inside EXPECT_TRUE, so a mismatch does not print both bodies.
    EXPECT_TRUE(test::ReadFile(target) == StreamServer::Body(4096));
}

// An unknown size has to be told apart from a full disk: it is -1, while zero would mean that
// there is no room.
TEST(DownloadBounds, AVolumeThatReportsNoSizeIsNotTakenForAFullOne)
{
    const QString folder = test::ScratchPath("room");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The film itself does not exist yet, as is the case before a download, so the answer has to
    // come from where it would be written.
    EXPECT_GT(FreeSpace::At(folder + "/film.mp4"), 0);
    // The kernel's own volumes report a size of nothing, as some that take files do.
    EXPECT_EQ(FreeSpace::At("/proc/self/film.mp4"), -1);
    EXPECT_EQ(FreeSpace::At("/sys/film.mp4"), -1);
}

// Both downloads run with a silence of 2 s. What tells them apart is how much arrives within it,
// not whether anything arrives.
TEST(DownloadBounds, ATrickleTimesOutWhereASlowButLiveDownloadLastsManySilences)
{
    const QString folder = test::ScratchPath("trickled");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/film.mp4";
    constexpr auto kSilence = 2s;
    FileDownload download(nullptr, kSilence);
    QStringList ends;
    QObject::connect(&download, &FileDownload::downloadFinished,
                     [&](bool success, const QString&, const QString& words) { ends << (success ? "+" : "") + words; });

    // A byte every fifth of a second keeps the line from ever falling silent, and would take a day for a small film.
    const StreamServer endless;
    // The path asks for 1 byte every 200 ms, about 10 bytes in each silence. A timer restarted by
    // any byte would never fire, and the wait of 20 s would run out.
    download.startDownload(endless.Url("/trickle/200/1/film.mp4"), target, DownloadKind::ResultVideo);
    ASSERT_TRUE(WaitUntil([&] { return !ends.isEmpty(); }, 20s)) << endless.Sent() << " bytes sent";
    EXPECT_EQ(ends.takeFirst(), "下载超时");
    EXPECT_EQ(FilesIn(folder), QStringList());

    // A slow link that brings a good part of a chunk within each silence is heard to its end, however long it takes.
    constexpr qint64 kFilm = 12 * 64 * 1024;
    const StreamServer slow(kFilm);
    // Twelve pieces of 65536 bytes, 300 ms apart, take over 3 s. That is longer than the silence,
    // so a limit on the whole duration would fail here, while each 2 s bring some six pieces.
    download.startDownload(slow.Url("/trickle/300/65536/film.mp4"), target, DownloadKind::ResultVideo);
    ASSERT_TRUE(WaitUntil([&] { return !ends.isEmpty(); }, 1min));
    EXPECT_EQ(ends.takeFirst(), "+下载完成");
    EXPECT_TRUE(test::ReadFile(target) == StreamServer::Body(kFilm));
}

// Uses the exchange directly, below the roads above, because the limit can be set by hand there.
TEST(DownloadBounds, TheBoundOfAFileCannotBeSwitchedOff)
{
    const StreamServer server;
    const std::unique_ptr<QNetworkAccessManager> network(cloud::NewDirectManager(nullptr));
    const QString target = test::ScratchPath("covers/cover.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(target).path()));
    QString error;
    cloud::PartFile file = cloud::OpenPartFile(target, error);
    ASSERT_TRUE(file) << qPrintable(error);
    auto* exchange = new cloud::HttpExchange(network->get(cloud::MakeRequest(QUrl(server.Url()))));
    exchange->StreamTo(std::move(file), DownloadKind::Picture);
    // Called after StreamTo, so that the negative limit is the last one given. If it replaced the
    // bound of the kind, the body would run on and the wait would end without an outcome.
    exchange->LimitBody(-1);
    std::optional<cloud::HttpOutcome> outcome;
    // Connecting after the request was made is in time, since the reply is handled once events
    // run, in the wait below.
    QObject::connect(exchange, &cloud::HttpExchange::finished, [&](const cloud::HttpOutcome& end) { outcome = end; });

    ASSERT_TRUE(WaitUntil([&] { return outcome.has_value(); }, 1min)) << server.Sent() / kMiB << " MiB sent";
    EXPECT_EQ(outcome->kind, cloud::HttpOutcome::Failed);
    ASSERT_TRUE(StoppedReading(server));
    EXPECT_LT(server.Sent(), BoundsOf(DownloadKind::Picture).maxBytes + kSlack);
    EXPECT_EQ(FilesIn(QFileInfo(target).path()), QStringList());
}

/// What happens to the names of a folder, as the system reports it.
class FolderEvents {
public:
    // Non-blocking, so that reading an empty queue returns an error at once and ends the loop in
    // Taken instead of hanging the test.
    explicit FolderEvents(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        // The folder is watched and not the file, because a rename puts another file under the
        // name, and a watch on the old file would not follow it. Changes made before this line are
        // not reported.
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~FolderEvents() { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(FolderEvents)

    /// "deleted NAME", "moved from NAME" and "moved to NAME", in their order, since the last call.
    QStringList Taken()
    {
        QStringList events;
        // The bytes are read in place as inotify_event records, so the buffer needs their
        // alignment. One read returns whole records, as many as fit.
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t size; (size = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // The name is padded with nulls and decoded up to the first. Events that concern
                // no entry of the folder have a length of 0 and no name to read.
                const QString name = event->len > 0 ? QFile::decodeName(event->name) : QString();
                if (event->mask & IN_DELETE)
                    events << "deleted " + name;
                if (event->mask & IN_MOVED_FROM)
                    events << "moved from " + name;
                if (event->mask & IN_MOVED_TO)
                    events << "moved to " + name;
                // Records vary in length. For film.mp4 the name takes 9 bytes with its null and is
                // padded to 16, so with the 16 bytes of the header the next record starts 32 bytes
                // on.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return events;
    }

private:
    const int m_fd;
};

// The download is halted halfway to show that the earlier file is still whole, then released to
// show how the new one takes its place.
TEST(DownloadedFiles, ReplaceAnEarlierFileInOneRenameAndTakeTheUsersMode)
{
    // With this umask a newly created file gets 0666 without 022, that is 0644. The earlier file
    // is set to 0600, so the mode found at the end shows whether it came from the umask or was
    // carried over.
    const mode_t umaskBefore = ::umask(022);
    constexpr qint64 kBody = 1024 * 1024;
    FileDownload download;
    std::optional<bool> downloaded;
    QObject::connect(&download, &FileDownload::downloadFinished,
                     [&](bool success, const QString&, const QString&) { downloaded = success; });
    const std::unique_ptr<QNetworkAccessManager> network(cloud::NewDirectManager(nullptr));
    const struct {
        const char* road;
        std::function<void(const QString& url, const QString& target)> start;
    } roads[] = {
        {"a download of the queue",
         [&](const QString& url, const QString& target) {
             download.startDownload(url, target, DownloadKind::ResultVideo);
         }},
        {"a film saved into a folder",
         [&](const QString& url, const QString& target) {
             // This road is given a folder and no file name. The name comes from the address, so
             // the path must end in film.mp4 to meet the target.
             cloud::DownloadIntoFolder(
                 *network, QUrl(url), QFileInfo(target).path(), DownloadKind::ResultVideo,
                 [&](const QString&) { downloaded = true; }, [&](const QString&) { downloaded = false; });
         }},
    };
    for (const auto& [road, start] : roads) {
        SCOPED_TRACE(road);
        const QString target = test::ScratchPath(QString(road).replace(' ', '-') + "/film.mp4");
        test::WriteFile(target, "the earlier film");
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
        FolderEvents events(QFileInfo(target).path());
        // The server sends the first 524288 bytes and holds back the rest until Release, which
        // gives a steady moment to look at both files.
        StreamServer server(kBody, kBody / 2);
        downloaded.reset();

        start(server.Url("/film.mp4"), target);
        ASSERT_TRUE(WaitUntil([&] { return test::PartBytesOf(target) == kBody / 2; }));
        EXPECT_EQ(test::ReadFile(target), "the earlier film") << "while the body comes";
        server.Release();
        ASSERT_TRUE(WaitUntil([&] { return downloaded.has_value(); }));
        EXPECT_TRUE(*downloaded);

        EXPECT_TRUE(test::ReadFile(target) == StreamServer::Body(kBody));
        const QStringList seen = events.Taken();
        // A rename over an existing name is reported as a move to it, with no delete. Removing the
        // old file first would show up here, and would leave a moment with no film at all.
        EXPECT_FALSE(seen.contains("deleted film.mp4")) << qPrintable(seen.join(", "));
        EXPECT_TRUE(seen.contains("moved to film.mp4")) << qPrintable(seen.join(", "));
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0644);
        EXPECT_EQ(test::PartFilesOf(target), QStringList());
    }
    ::umask(umaskBefore);
}

} // namespace
