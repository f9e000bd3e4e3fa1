#include "clipmodel/CloudMediaManager.h"

#include "clipmodel/ArrivedMedia.h"

#include "PartialFile.h"
#include "clipmodel/CloudMediaIndex.h"
#include "clipmodel/U7Material.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/DownloadWorker.h"
#include "foundation/LazyInstance.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "foundation/WorkQueue.h"
#include "foundation/ffmpeg/FormatInput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

using namespace std::chrono_literals;

namespace {

constinit LazyInstance<CloudMediaManager> s_instance;

std::atomic<std::chrono::milliseconds::rep> s_longestWait = std::chrono::milliseconds(60s).count();
/// Whether the answer that runs on this thread is the limit's, given while its download goes on.
thread_local bool t_downloadStillRuns = false;
/// How often a waiting thread looks whether it is asked to stop.
constexpr auto kStopInterval = 20ms;
/// How many downloads have a turn at once: a draft of a thousand cloud clips asks for them all at its open.
constexpr std::size_t kDownloadsAtOnce = 8;
/// How many hold a connection and a part file at once, those that gave their turn up included: a thousand files that
/// do not come hold no thousand sockets.
constexpr std::size_t kOpenAtOnce = 4 * kDownloadsAtOnce;
/// How often a download that did not answer is started before it fails while others wait for room.
constexpr int kStartsAtMost = 3;
/// How long a download keeps its turn, in parts of the longest wait (a minute: 5 s): one whose server sends slowly
/// runs on, but lets the next one start.
constexpr int kTurnsAWait = 12;
/// How long one that has not been heard from keeps it (of a minute, 1 s): a file that answers is then started within a
/// second for every eight files ahead of it that never come, so that a draft of a hundred of them has its good files
/// within its minute.
constexpr int kSilencesAWait = 60;
/// However short a test makes the longest wait, the turns' timers do not spin.
constexpr std::chrono::milliseconds kShortestTurn(20);

std::chrono::milliseconds TurnLength()
{
    return std::max(CloudMediaManager::LongestWait() / kTurnsAWait, kShortestTurn);
}

std::chrono::milliseconds SilenceLength()
{
    return std::max(CloudMediaManager::LongestWait() / kSilencesAWait, kShortestTurn);
}

/// The deadline that the waits of this thread share, inside a WaitsTogether.
thread_local std::optional<QDeadlineTimer> t_sharedDeadline;
/// How many downloads have brought their files, and how many had when this thread's shared deadline was last set:
/// while files go on coming, the waits that share a deadline go on waiting.
std::atomic<std::uint64_t> s_arrivals = 0;
thread_local std::uint64_t t_arrivalsSeen = 0;

const char* FolderOf(ResourceType type)
{
    switch (type) {
    case ResourceType::Video: return "Video";
    case ResourceType::Audio: return "Audio";
    case ResourceType::Decal: return "Decal";
    case ResourceType::Cloudfont: return "CloudFont";
    default: return "Other";
    }
}

bool OpensAsMedium(const QString& path)
{
    const u7video::av::FormatInput input = u7video::av::FormatInput::Open(path);
    return input && (input.BestStream(AVMEDIA_TYPE_VIDEO) || input.BestStream(AVMEDIA_TYPE_AUDIO));
}

const char* FolderOf(CloudMediaManager::SavePathType type)
{
    switch (type) {
    case CloudMediaManager::SavePathType::PictureAgent: return "PictureAgent";
    case CloudMediaManager::SavePathType::CloudFont: return "CloudFont";
    case CloudMediaManager::SavePathType::VideoAgent: return "VideoAgent";
    }
    return "Other";
}

void OpenCache(CloudMediaIndex& index, const QString& folder)
{
    index.Open(folder);
    for (const char* kind : {"Video", "Audio", "Decal", "Other", "PictureAgent", "VideoAgent", "CloudFont"}) {
        DirectoryUtility::createDirectory(folder + '/' + kind);
        // What a program that was killed while it downloaded left there, and what versions before the record of part
        // files left.
        PartialFile::RemoveAbandoned(folder + '/' + kind);
        PartialFile::RemoveUnclaimedParts(folder + '/' + kind,
                                          [&index](const QString& path) { return index.Knows(path); });
    }
}

bool OnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

struct CloudMediaManager::State {
    QString ClaimPath(const QString& address, const char* subFolder)
    {
        const std::lock_guard lock(mutex);
        // Without a drafts root the copies last as long as the process.
        if (index.Folder().isEmpty())
            OpenCache(index, U7TempFileManager::GetInstance().GetTempDir("cloudMediaCache"));
        return index.ClaimPath(address, subFolder);
    }

    /// A download gets its real name only when it is whole.
    struct Download {
        QString address;
        DownloadKind kind;
        Asked asked;
        QString savePath;
        /// Null while it waits for its turn.
        std::unique_ptr<PartialFile> file;
        /// Whether it counts among the few that run at once.
        bool hasTurn = false;
        /// What runs it, on the download thread, while it runs; handed over only with the state's mutex held.
        DownloadWorker* worker = nullptr;
        /// Of its start that runs: what a worker of an earlier start, put back since, says is not heard.
        std::uint64_t ticket = 0;
        int starts = 0;
        /// When it started, or when its last bytes came.
        std::chrono::steady_clock::time_point heard;
        /// It is being stopped for never answering while others waited; its end is told as a timeout.
        bool givenUp = false;
        /// Somebody waits for it by a deadline: only then may it be stopped for not answering, as the window waits
        /// for its files however slow their server is to begin.
        bool awaited = false;

        bool Open() const { return file && !givenUp; }
    };
    /// A download that waits for its turn.
    struct Turn {
        QString address;
        DownloadKind kind;
        Asked asked;
    };

    std::mutex mutex;
    CloudMediaIndex index;
    /// By cache key.
    std::map<QString, Download> pending;
    /// Those of `pending` that wait for a running one to end, oldest first.
    std::deque<Turn> turns;
    /// How many of `pending` have a turn.
    std::size_t running = 0;
    std::uint64_t tickets = 0;
    /// Why the last download of a key failed, by cache key.
    std::map<QString, QString> failures;
    std::condition_variable downloadEnded;
    /// All downloads run and end on it, so that none depends on a main thread that may be waiting for it.
    QThread downloadThread;
    /// Where the main thread's fetches ask the service for the address of a material that has only its id.
    WorkQueue lookups{1};
    /// Since Uninitialize, until Initialize: an address that the lookups answered starts no download. Main thread.
    bool closed = false;
};

CloudMediaManager& CloudMediaManager::GetInstance()
{
    return s_instance.Get();
}

void CloudMediaManager::ReleaseInstance()
{
    s_instance.Release();
}

CloudMediaManager::CloudMediaManager() : m_state(std::make_unique<State>())
{
    m_state->downloadThread.setObjectName("CloudMediaDownloads");
}

CloudMediaManager::~CloudMediaManager()
{
    Uninitialize();
}

void CloudMediaManager::Initialize(const QString& draftsRoot)
{
    const std::lock_guard lock(m_state->mutex);
    OpenCache(m_state->index, draftsRoot + "/.cloudMediaCache");
    m_state->closed = false;
}

void CloudMediaManager::Uninitialize()
{
    // A fetch that still waits for the service gets no address.
    m_state->lookups.DropWaiting();
    m_state->lookups.AbortRunningWaits();
    m_state->lookups.WaitForIdle();
    m_state->closed = true;
    m_state->downloadThread.quit();
    m_state->downloadThread.wait();

    const std::lock_guard lock(m_state->mutex);
    m_state->pending.clear();
    m_state->turns.clear();
    m_state->running = 0;
    m_state->downloadEnded.notify_all();
    m_state->index.CleanDisk();
    m_state->index.Save();
}

QString CloudMediaManager::GetLocalFile(const QString& address)
{
    if (U7FileUtility::IsLocalPath(address))
        return address;
    const std::lock_guard lock(m_state->mutex);
    return m_state->index.Find(address);
}

bool CloudMediaManager::IsLocalFile(const U7Material* material)
{
    return material->GetSubType() == ResourceSubType::Local && U7FileUtility::IsLocalPath(material->GetFilePath());
}

QString CloudMediaManager::AddressOf(const U7Material* material)
{
    QString address = material->GetFilePath();
    // The copy that the material remembers may have been deleted since.
    if (!material->IsLocal() && !QFileInfo::exists(address))
        address = material->GetOriginalFilePath();
    return address;
}

bool CloudMediaManager::NeedsLookup(const U7Material* material)
{
    return AddressOf(material).isEmpty() && material->GetResourceId() >= 0;
}

QString CloudMediaManager::NoAddressPath(int resourceId)
{
    return QStringLiteral("/unavailable-cloud-resource/%1").arg(resourceId);
}

bool CloudMediaManager::HasNoAddress(const U7Material* material)
{
    return material->GetResourceId() >= 0 && material->GetFilePath() == NoAddressPath(material->GetResourceId());
}

bool CloudMediaManager::NamesCloudFile(const U7Material* material)
{
    return !U7FileUtility::IsLocalPath(material->GetFilePath()) || HasNoAddress(material) ||
           (material->GetSubType() != ResourceSubType::Local && NeedsLookup(material));
}

QString CloudMediaManager::ShownNameOf(const U7Material* material)
{
    if (!HasNoAddress(material) && (!material->GetFilePath().isEmpty() || !NeedsLookup(material)))
        return material->GetFilePath();
    if (!material->GetLabel().isEmpty())
        return material->GetLabel();
    return tr("素材 %1").arg(material->GetResourceId());
}

std::pair<QString, QString> CloudMediaManager::Resolve(const U7Material* material)
{
    QString address = AddressOf(material);
    // The window's thread asks the service nothing, as it cannot wait for the answer: a fetch asks on a worker. A
    // script, which runs no window, waits for it.
    if (address.isEmpty() && (!OnMainThread() || ArrivedMedia::Current().waitForFiles)) {
        address = U7NetWorkResourceUtil::GetNetworkResourceFromId(material->GetType(), material->GetSubType(),
                                                                  material->GetResourceId(), {});
    }
    return Found(address, material->GetType());
}

std::pair<QString, QString> CloudMediaManager::Found(const QString& address, ResourceType type)
{
    QString local = GetLocalFile(address);
    if (local.isEmpty() && !address.isEmpty() && OnMainThread()) {
        StartDownload(address, m_state->ClaimPath(address, FolderOf(type)),
                      type == ResourceType::Cloudfont ? DownloadKind::Font : DownloadKind::CloudMedium,
                      type == ResourceType::Video || type == ResourceType::Audio ? Asked::ForMedium
                                                                                 : Asked::ForMaterial);
        // A copy that was there by then needs no word.
        local = GetLocalFile(address);
        if (local.isEmpty())
            Q_EMIT copyAsked(address);
    }
    return {address, local};
}

QString CloudMediaManager::TryGetLocalFilePath(const U7Material* material, bool wait, const std::stop_token& stop)
{
    if (IsLocalFile(material))
        return material->GetFilePath();
    const auto [address, local] = Resolve(material);
    if (!local.isEmpty() || address.isEmpty())
        return local;
    if (!wait)
        return address;
    WaitForDownload(address, stop);
    return GetLocalFile(address);
}

void CloudMediaManager::FetchLocalFile(const U7Material* material, QObject* context,
                                       std::function<void(const QString& local)> then)
{
    if (IsLocalFile(material))
        return then(material->GetFilePath());
    if (!NeedsLookup(material)) {
        const auto [address, local] = Resolve(material);
        return FetchAddress(address, local, context, std::move(then));
    }
    // The answer comes back through the application object, which outlives the worker; whether `context` is still
    // there is asked on its own thread.
    const ResourceType type = material->GetType();
    m_state->lookups.Run([self = QPointer(this), type, subType = material->GetSubType(), id = material->GetResourceId(),
                          context = QPointer(context), then = std::move(then)]() mutable {
        const QString address = U7NetWorkResourceUtil::GetNetworkResourceFromId(type, subType, id, {});
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, type, address, context, then = std::move(then)]() mutable {
                if (!self || !context || self->m_state->closed)
                    return;
                const auto [found, local] = self->Found(address, type);
                self->FetchAddress(found, local, context, std::move(then));
            },
            Qt::QueuedConnection);
    });
}

void CloudMediaManager::AskAhead(std::vector<U7NetWorkResourceUtil::Lookup> lookups, QObject* context,
                                 std::function<void(U7NetWorkResourceUtil::LookupAnswers answers)> then)
{
    m_state->lookups.Run([self = QPointer(this), lookups = std::move(lookups), context = QPointer(context),
                          then = std::move(then)]() mutable {
        U7NetWorkResourceUtil::LookupAnswers answers = U7NetWorkResourceUtil::AskAhead(lookups, {});
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, context, answers = std::move(answers), then = std::move(then)]() mutable {
                if (self && context && !self->m_state->closed)
                    then(std::move(answers));
            },
            Qt::QueuedConnection);
    });
}

void CloudMediaManager::FetchAddress(const QString& address, const QString& local, QObject* context,
                                     std::function<void(const QString& local)> then)
{
    if (!local.isEmpty() || address.isEmpty())
        return then(local);

    // Whichever comes first, the end of the download or the limit, answers; the other finds it done. What the caller
    // gave goes with the answer, not with the limit's timer, which outlives it.
    const auto pending = std::make_shared<std::function<void(const QString&)>>(std::move(then));
    const auto connection = std::make_shared<QMetaObject::Connection>();
    const QString key = U7FileUtility::GetFilePathFromUrl(address);
    const auto finish = [self = QPointer(this), pending, connection, address, key](bool atTheLimit) {
        const auto answer = std::exchange(*pending, nullptr);
        if (!answer)
            return;
        QObject::disconnect(*connection);
        const QString local = self ? self->GetLocalFile(address) : QString();
        bool stillRuns = false;
        if (atTheLimit && local.isEmpty() && self) {
            const std::lock_guard lock(self->m_state->mutex);
            stillRuns = self->m_state->pending.contains(key);
        }
        const bool outer = std::exchange(t_downloadStillRuns, stillRuns);
        answer(local);
        t_downloadStillRuns = outer;
    };
    *connection = connect(
        this, &CloudMediaManager::downloadEnded, context,
        [key, finish](const QString& ended) {
            if (U7FileUtility::GetFilePathFromUrl(ended) == key)
                finish(false);
        },
        Qt::QueuedConnection);
    QTimer::singleShot(LongestWait(), context, [finish] { finish(true); });
    // The download may have ended before the connection was made.
    const std::lock_guard lock(m_state->mutex);
    if (!m_state->pending.contains(key))
        QMetaObject::invokeMethod(
            context, [finish] { finish(false); }, Qt::QueuedConnection);
}

bool CloudMediaManager::DownloadStillRuns()
{
    return t_downloadStillRuns;
}

std::chrono::milliseconds CloudMediaManager::LongestWait()
{
    return std::chrono::milliseconds(s_longestWait.load());
}

void CloudMediaManager::SetLongestWait(std::chrono::milliseconds wait)
{
    s_longestWait = wait.count();
}

CloudMediaManager::WaitsTogether::WaitsTogether() : m_outermost(!t_sharedDeadline)
{
    if (m_outermost) {
        t_sharedDeadline.emplace(LongestWait());
        t_arrivalsSeen = s_arrivals;
    }
}

CloudMediaManager::WaitsTogether::~WaitsTogether()
{
    if (m_outermost)
        t_sharedDeadline.reset();
}

void CloudMediaManager::FetchAhead(const std::vector<std::pair<QString, ResourceType>>& media)
{
    if (!OnMainThread())
        return;
    for (const auto& [address, type] : media) {
        if (!address.isEmpty() && !U7FileUtility::IsLocalPath(address))
            Found(address, type);
    }
}

void CloudMediaManager::WaitForDownload(const QString& address, const std::stop_token& stop)
{
    const QString key = U7FileUtility::GetFilePathFromUrl(address);
    {
        const std::lock_guard lock(m_state->mutex);
        if (const auto download = m_state->pending.find(key); download != m_state->pending.end())
            download->second.awaited = true;
    }
    const auto endsSoon = [&] {
        std::unique_lock lock(m_state->mutex);
        return m_state->downloadEnded.wait_for(lock, kStopInterval, [&] { return !m_state->pending.contains(key); });
    };
    // The downloads end on a thread of their own, so that nothing of this thread's is needed meanwhile: its events
    // wait, and no slot runs under the caller. A work queue that aborts its running waits is a stop request too; the
    // download goes on for whoever else waits for the copy.
    const QDeadlineTimer own(LongestWait());
    // A shared deadline is the longest wait counted from the last file that came: a draft of more files than
    // download at once waits as long as they keep coming, and once for files that all do not come.
    const auto deadline = [&] {
        if (!t_sharedDeadline)
            return own;
        if (const std::uint64_t arrivals = s_arrivals; arrivals != t_arrivalsSeen) {
            t_arrivalsSeen = arrivals;
            t_sharedDeadline.emplace(LongestWait());
        }
        return *t_sharedDeadline;
    };
    // Once the deadline has passed, a wait ends at once: a load of a thousand files that do not come waits for none
    // of them after the first.
    while (!deadline().hasExpired() && !endsSoon()) {
        if (stop.stop_requested() || QThread::currentThread()->isInterruptionRequested() ||
            WorkQueue::RunningWaitsAborted())
            return;
    }
}

QString CloudMediaManager::GetMediaSavePath(const U7Material* material)
{
    return m_state->ClaimPath(material->GetOriginalFilePath(), FolderOf(material->GetType()));
}

bool CloudMediaManager::GetSavePath(const QString& address, SavePathType type, QString& path)
{
    path = m_state->ClaimPath(address, FolderOf(type));
    return QFileInfo::exists(path);
}

bool CloudMediaManager::AddMediaFile(const QString& address, const QString& localPath)
{
    if (U7FileUtility::GetFilePathFromUrl(address).isEmpty())
        return false;
    const std::lock_guard lock(m_state->mutex);
    m_state->index.Add(address, localPath);
    // The address has its file now: an earlier download's failure no longer tells why it could not be had.
    m_state->failures.erase(U7FileUtility::GetFilePathFromUrl(address));
    return true;
}

bool CloudMediaManager::DownloadFile(const QString& address, const QString& savePath, DownloadKind kind)
{
    return StartDownload(address, savePath, kind, Asked::ByCaller);
}

QString CloudMediaManager::FailureOf(const QString& address)
{
    const std::lock_guard lock(m_state->mutex);
    const auto failure = m_state->failures.find(U7FileUtility::GetFilePathFromUrl(address));
    return failure == m_state->failures.end() ? QString() : failure->second;
}

bool CloudMediaManager::Fetches(const QString& address)
{
    const QString key = U7FileUtility::GetFilePathFromUrl(address);
    const std::lock_guard lock(m_state->mutex);
    return m_state->pending.contains(key) || m_state->failures.contains(key);
}

bool CloudMediaManager::StartDownload(const QString& address, const QString& savePath, DownloadKind kind, Asked asked)
{
    const std::lock_guard lock(m_state->mutex);
    // A caller looks for the copy before it asks, and the download that brings it may end in between.
    if (!m_state->index.Find(address).isEmpty())
        return true;
    const auto [download, added] = m_state->pending.try_emplace(U7FileUtility::GetFilePathFromUrl(address));
    if (!added)
        return true;
    download->second = {.address = address,
                        .kind = kind,
                        .asked = asked,
                        .savePath = savePath,
                        .awaited = t_sharedDeadline.has_value()};
    m_state->failures.erase(download->first);
    m_state->turns.push_back({address, kind, asked});
    NextTurn();
    return true;
}

void CloudMediaManager::Begin(const QString& address, DownloadKind kind, Asked asked)
{
    State::Download& download = m_state->pending.at(U7FileUtility::GetFilePathFromUrl(address));
    download.file = std::make_unique<PartialFile>(download.savePath);
    download.hasTurn = true;
    download.ticket = ++m_state->tickets;
    ++download.starts;
    download.heard = std::chrono::steady_clock::now();
    ++m_state->running;
    const QString partialPath = download.file->Path();
    const std::uint64_t ticket = download.ticket;

    DownloadWorker* worker = DownloadWorker::Make().release();
    download.worker = worker;
    worker->moveToThread(&m_state->downloadThread);
    connect(&m_state->downloadThread, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &DownloadWorker::downloadFinished, worker,
            [this, worker, address, ticket, partialPath, asked](bool ok, const QString&, const QString& message) {
                QString failure = ok ? QString() : message.isEmpty() ? tr("下载失败") : message;
                // A medium cut on the way would look whole; one whose index is missing does not open, and is no copy
                // of it: it is told as a download whose server closed before the end.
                if (ok && asked == Asked::ForMedium && worker->EndedAtClose() && !OpensAsMedium(partialPath))
                    failure = worker->CutText();
                handleDownloadFinished(address, ticket, failure, asked);
                worker->deleteLater();
            });
    connect(worker, &DownloadWorker::progressChanged, worker, [this, address, ticket](qint64 received, qint64) {
        if (received > 0)
            Heard(address, ticket);
    });
    QMetaObject::invokeMethod(
        worker,
        [=, this] {
            worker->startDownload(address, partialPath, kind);
            // They die with the worker, at the download's end.
            QTimer::singleShot(TurnLength(), worker, [this, address, ticket] { EndTurn(address, ticket, false); });
            auto* silence = new QTimer(worker);
            connect(silence, &QTimer::timeout, worker, [this, address, ticket] { EndTurn(address, ticket, true); });
            silence->start(SilenceLength());
        },
        Qt::QueuedConnection);
    m_state->downloadThread.start();
}

void CloudMediaManager::Heard(const QString& address, std::uint64_t ticket)
{
    const std::lock_guard lock(m_state->mutex);
    const auto download = m_state->pending.find(U7FileUtility::GetFilePathFromUrl(address));
    if (download != m_state->pending.end() && download->second.ticket == ticket)
        download->second.heard = std::chrono::steady_clock::now();
}

void CloudMediaManager::EndTurn(const QString& address, std::uint64_t ticket, bool ifSilent)
{
    const std::lock_guard lock(m_state->mutex);
    const auto download = m_state->pending.find(U7FileUtility::GetFilePathFromUrl(address));
    if (download == m_state->pending.end() || download->second.ticket != ticket)
        return;
    const bool silent = std::chrono::steady_clock::now() - download->second.heard >= SilenceLength();
    if ((!ifSilent || silent) && std::exchange(download->second.hasTurn, false))
        --m_state->running;
    // One that gave its turn up and went silent meanwhile may now make room.
    NextTurn();
}

void CloudMediaManager::NextTurn()
{
    while (!m_state->turns.empty() && m_state->running < kDownloadsAtOnce) {
        const auto open =
            std::ranges::count_if(m_state->pending, [](const auto& entry) { return entry.second.Open(); });
        auto next = m_state->turns.begin();
        const bool full = static_cast<std::size_t>(open) >= kOpenAtOnce;
        // With no room, one that somebody waits for by a deadline goes before the window's, which wait for it.
        const auto awaited =
            !full ? m_state->turns.end() : std::ranges::find_if(m_state->turns, [this](const auto& turn) {
                const auto download = m_state->pending.find(U7FileUtility::GetFilePathFromUrl(turn.address));
                return download != m_state->pending.end() && download->second.awaited;
            });
        const bool forAwaited = full && awaited != m_state->turns.end();
        if (forAwaited)
            next = awaited;
        const State::Turn chosen = *next;
        m_state->turns.erase(next);
        if (full && !PutBackTheLongestSilent(forAwaited)) {
            m_state->turns.push_front(chosen);
            return;
        }
        Begin(chosen.address, chosen.kind, chosen.asked);
    }
}

bool CloudMediaManager::PutBackTheLongestSilent(bool forAwaited)
{
    const auto now = std::chrono::steady_clock::now();
    State::Download* silent = nullptr;
    for (auto& [key, download] : m_state->pending) {
        // Not heard from for a whole turn: a server slow to begin has had its time. Each start gives it twice the
        // time of the one before, so that a server that always takes longer than a turn to begin still lands its
        // files, rather than seeing every one taken back just before its answer.
        const auto patience = TurnLength() * (1 << std::clamp(download.starts - 1, 0, kStartsAtMost));
        const bool mayGo = (download.awaited || forAwaited) && download.Open() && !download.hasTurn &&
                           now - download.heard >= patience;
        if (mayGo && (!silent || download.heard < silent->heard))
            silent = &download;
    }
    if (!silent)
        return false;
    DownloadWorker* worker = std::exchange(silent->worker, nullptr);
    std::shared_ptr<PartialFile> written;
    if (silent->awaited && silent->starts >= kStartsAtMost) {
        // Its end, heard from its worker, tells why.
        silent->givenUp = true;
    } else {
        // Started again when its turn comes once more. What its worker wrote goes once the worker has let go of it,
        // and what the worker says is no longer heard.
        written = std::move(silent->file);
        silent->ticket = ++m_state->tickets;
        m_state->turns.push_back({silent->address, silent->kind, silent->asked});
    }
    QMetaObject::invokeMethod(
        worker, [worker, written] { worker->cancelDownload(); }, Qt::QueuedConnection);
    return true;
}

void CloudMediaManager::handleDownloadFinished(const QString& address, std::uint64_t ticket, const QString& failure,
                                               Asked asked)
{
    QString told = failure;
    {
        const std::lock_guard lock(m_state->mutex);
        const auto found = m_state->pending.find(U7FileUtility::GetFilePathFromUrl(address));
        // Put back to wait for another turn meanwhile: the next start tells how it ends.
        if (found != m_state->pending.end() && found->second.ticket != ticket)
            return;
        auto ended =
            found == m_state->pending.end() ? decltype(m_state->pending)::node_type() : m_state->pending.extract(found);
        // Gone when the manager was closed meanwhile, which removed what was written: nobody is left to tell.
        if (!ended)
            told.clear();
        else if (failure.isEmpty() && ended.mapped().file->Commit())
            m_state->index.Add(address, ended.mapped().savePath);
        else if (failure.isEmpty())
            told = tr("无法保存文件：%1").arg(QDir::toNativeSeparators(ended.mapped().savePath));
        else if (ended.mapped().givenUp)
            told = tr("下载超时");
        if (!told.isEmpty())
            m_state->failures.insert_or_assign(ended.key(), told);
        else if (ended)
            ++s_arrivals;
        // The next one's turn; those that the close dropped are gone from the turns too.
        if (ended && ended.mapped().hasTurn)
            --m_state->running;
        NextTurn();
        m_state->downloadEnded.notify_all();
    }
    if (!told.isEmpty() && asked != Asked::ByCaller) {
        const QString name = QUrl(address).fileName();
        Q_EMIT downloadFailed(address, name.isEmpty() ? address : name, told);
    }
    Q_EMIT downloadEnded(address);
}
