#pragma once

#include "DownloadBounds.h"
#include "clipmodel/ResourceType.h"
#include "clipmodel/U7NetWorkResourceUtil.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

class U7Material;

/// The local copies of cloud media, kept under the drafts root from run to run and trimmed at exit.
/// Process-wide. Any thread may look files up; only the main thread starts downloads by doing so.
class CloudMediaManager : public QObject {
    Q_OBJECT

public:
    enum class SavePathType { PictureAgent = 0, CloudFont = 1, VideoAgent = 2 };

    static CloudMediaManager& GetInstance();
    static void ReleaseInstance();

    CloudMediaManager();
    ~CloudMediaManager() override;

    void Initialize(const QString& draftsRoot);
    /// Stops the downloads, trims the cache and writes its index.
    void Uninitialize();

    /// The cached copy of an address, a local path itself, or nothing.
    QString GetLocalFile(const QString& address);
    /// The file to open for a material. On the main thread a missing copy starts to download, and a material with only
    /// its id has no address (the service is not asked there). Without `wait` the
    /// answer is then the address; with it, the copy, or nothing after a failure, a minute or a stop request. The wait
    /// runs no events of the calling thread, so on the main thread the window stands still: a caller there that can
    /// go on later takes FetchLocalFile instead.
    QString TryGetLocalFilePath(const U7Material* material, bool wait, const std::stop_token& stop = {});
    /// What TryGetLocalFilePath with `wait` answers, without the wait: `then` runs at once when the copy is there (or
    /// the material names no address and has no id); otherwise a missing copy starts to download, and `then` gets the
    /// copy, or nothing after a failure or a minute, in `context`'s thread once the download has ended, unless
    /// `context` is gone first. A material with only its id has its address asked for on a worker first; `then` gets
    /// nothing when the service gives none. Main thread.
    void FetchLocalFile(const U7Material* material, QObject* context, std::function<void(const QString& local)> then);
    /// Asks the service for the addresses of the resources, on the worker where fetches ask, as a draft's open asks
    /// ahead (`U7NetWorkResourceUtil::AskAhead`): `then` gets the answers in `context`'s thread, unless `context` is
    /// gone first or the cache has closed meanwhile. Main thread.
    void AskAhead(std::vector<U7NetWorkResourceUtil::Lookup> lookups, QObject* context,
                  std::function<void(U7NetWorkResourceUtil::LookupAnswers answers)> then);
    /// True inside an answer of FetchLocalFile that its limit gave while the download goes on: a caller that fetches
    /// again then hears of that download's end. False elsewhere.
    static bool DownloadStillRuns();
    /// How long FetchLocalFile and a wait for a copy wait at most: a minute. Tests shorten it so that a road that ends
    /// at the limit ends quickly. Any thread.
    static std::chrono::milliseconds LongestWait();
    static void SetLongestWait(std::chrono::milliseconds wait);

    /// While it lives, every wait of its thread for a copy ends by one deadline, the longest wait counted from its
    /// start, or from the last download that brought its file since: a load that waits for the files of many clips,
    /// one after another, then waits once in all for files that do not come, not once for each, and as long as files
    /// keep coming for a draft of more of them than download at once. Scopes inside it keep the outer deadline. Lives
    /// on the stack of one thread.
    class WaitsTogether {
    public:
        WaitsTogether();
        ~WaitsTogether();
        WaitsTogether(const WaitsTogether&) = delete;
        WaitsTogether& operator=(const WaitsTogether&) = delete;

    private:
        bool m_outermost = false;
    };
    /// Starts the downloads of the addresses (of media of those kinds) whose copies are not in the cache, as a fetch
    /// of each would: a caller that is to wait for them one by one, inside a WaitsTogether, has them all come at once.
    /// Local paths are passed over. Main thread.
    void FetchAhead(const std::vector<std::pair<QString, ResourceType>>& media);

    /// Where a download of the material belongs. No two addresses get the same path.
    QString GetMediaSavePath(const U7Material* material);
    /// The same for a file of that purpose; true when the file is there already.
    bool GetSavePath(const QString& address, SavePathType type, QString& path);
    /// Records a file inside the cache that the caller has downloaded; an empty one is deleted instead.
    /// False only for an address that names no file.
    bool AddMediaFile(const QString& address, const QString& localPath);
    /// Starts a download, bounded as one of `kind`, unless that address is on its way already or its copy is in the
    /// cache.
    bool DownloadFile(const QString& address, const QString& savePath, DownloadKind kind);
    /// Why the last download of the address failed, in the download's words for the user; empty while one runs, after
    /// a success, and for an address that was never fetched.
    QString FailureOf(const QString& address);
    /// Whether the cache downloads the address's file, or did and failed: a caller that waited for it then has its
    /// answer, and starts no download of its own.
    bool Fetches(const QString& address);
    /// Whether the material's file comes from the cloud: it names an address, or only the id of a cloud medium. One
    /// that was not had leaves its clip unreadable, where a local file that is gone leaves it missing.
    static bool NamesCloudFile(const U7Material* material);
    /// How a message names the material's file: its path or address, or for a cloud medium whose address could not be
    /// had, its name, or else its id.
    static QString ShownNameOf(const U7Material* material);
    /// The path that a clip of cloud medium `resourceId` is given while the service did not tell its address: no file
    /// is there, so that it shows as lost, and an empty path would be looked up again at every use.
    static QString NoAddressPath(int resourceId);
    /// Whether the material is such a cloud medium (NoAddressPath): it was not had.
    static bool HasNoAddress(const U7Material* material);

Q_SIGNALS:
    /// On the main thread, when a material asked for its copy and the copy is not there: its download has started, or
    /// goes on for this material too. What the download's downloadFailed then says is news to whoever asked since.
    void copyAsked(const QString& address);
    /// From the download thread, when the download of an address has ended either way.
    void downloadEnded(const QString& address);
    /// From the download thread, before its downloadEnded, when a download that the cache started on its own (for a
    /// material whose copy was asked for, not through DownloadFile) has failed: `name` is the file's for the user and
    /// `reason` the download's words for the user of why it failed (past its bound, short of room, cut, refused).
    void downloadFailed(const QString& address, const QString& name, const QString& reason);

private:
    struct State;

    /// Whether the material is a local file. A local material given an address, as a clip whose file an address
    /// replaced, is fetched as a cloud one is.
    static bool IsLocalFile(const U7Material* material);
    /// The address that the material names, its copy's or its original's; empty for one that has only its id.
    static QString AddressOf(const U7Material* material);
    /// Whether the material's address is to be asked of the service.
    static bool NeedsLookup(const U7Material* material);
    /// The address to look up for a material (empty when none resolves), and its copy when there is one.
    std::pair<QString, QString> Resolve(const U7Material* material);
    /// The copy of the address, if any; on the main thread a missing one starts to download.
    std::pair<QString, QString> Found(const QString& address, ResourceType type);
    /// FetchLocalFile once the address is known.
    void FetchAddress(const QString& address, const QString& local, QObject* context,
                      std::function<void(const QString& local)> then);

    /// How a download was asked for.
    enum class Asked {
        /// Through DownloadFile: the caller hears of the end and tells the user.
        ByCaller,
        /// For a material's copy: a failure is told through downloadFailed.
        ForMaterial,
        /// The same for a video or a sound, which, when its body ended where the server closed, with nothing to tell
        /// whether all of it came, is kept only when it opens as one.
        ForMedium,
    };

    /// `failure` is empty after a success. What a start of the download that has been put back since says (`ticket`) is
    /// not heard.
    void handleDownloadFinished(const QString& address, std::uint64_t ticket, const QString& failure, Asked asked);
    /// As DownloadFile. A few downloads have a turn at a time; the others wait for theirs, in the order asked.
    bool StartDownload(const QString& address, const QString& savePath, DownloadKind kind, Asked asked);
    /// Starts the download whose turn has come, with the state's mutex held.
    void Begin(const QString& address, DownloadKind kind, Asked asked);
    /// Bytes of that start of the download have come. Download thread.
    void Heard(const QString& address, std::uint64_t ticket);
    /// Lets the next download start beside one that has run for a while, or, `ifSilent`, has not been heard from for a
    /// while; the one that gave its turn up runs on. Download thread.
    void EndTurn(const QString& address, std::uint64_t ticket, bool ifSilent);
    /// Starts the downloads that waited longest while there are turns and room: when as many are open as may be, one
    /// that gave its turn up and is not heard from is put back to wait for another turn. With the state's mutex held.
    void NextTurn();
    /// Stops the download without a turn that has not been heard from for longest, if one has not been heard from for
    /// a whole turn, to wait for its turn again at the end of the queue; one that has been started often enough is
    /// given up and fails. Only a download that somebody waits for by a deadline may go or be given up; one that nobody
    /// waits for goes only to make room for one that somebody does (`forAwaited`), and is never given up. False when
    /// none may go. With the state's mutex held.
    bool PutBackTheLongestSilent(bool forAwaited);
    void WaitForDownload(const QString& address, const std::stop_token& stop);

    std::unique_ptr<State> m_state;
};
