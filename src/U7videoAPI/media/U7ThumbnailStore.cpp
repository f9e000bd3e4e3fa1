/*
 * Hands out thumbnails from memory and makes the missing ones on a worker thread. Requests wait in
 * order of priority, and the worker takes them in batches that one decoder can serve. For each it
 * tries the disk, decodes on a miss, stores the picture in memory and emits `thumbnailReady`.
 * TryGet and TryGetNearest look only in memory, so a caller requests first and looks again after
 * the signal.
 */
#include "media/U7ThumbnailStore.h"

#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/U7Material.h"
#include "foundation/BackgroundWorkHold.h"
#include "foundation/FileStamp.h"
#include "foundation/LazyInstance.h"
#include "media/StripImage.h"
#include "media/ThumbnailDiskCache.h"
#include "media/U7VideoContext.h"

#include <QCache>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Bounds how many pictures a more urgent request may have to wait for once a batch has been taken.
constexpr std::size_t kBatchSize = 32;
constexpr qsizetype kMemoryBytes = 96 << 20;
constexpr qint64 kFinestCoarseIntervalMs = 1000;
constexpr qint64 kMostCoarseThumbnails = 1200;

LazyInstance<U7ThumbnailStore> g_instance;

/// In whole seconds, as the disk cache has always named its files.
qint64 FileTime(const FileStamp& stamp)
{
    return stamp.modifiedMs / 1000;
}

// Falls back to the material's own path when the media manager has none to give.
QString PathOf(const U7Material& material)
{
    const QString path = CloudMediaManager::GetInstance().TryGetLocalFilePath(&material, false);
    return path.isEmpty() ? material.GetFilePath() : path;
}

QString DiskFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return (cache.isEmpty() ? DraftFolder::Root() : cache) + "/thumbnails";
}

} // namespace

// `m_mutex` guards the queue, its set of keys and the memory cache. It is not held while reading
// the disk, decoding or emitting, so callers on other threads are not held up by that work.
class U7ThumbnailStore::Impl {
public:
    explicit Impl(U7ThumbnailStore& store) : m_store(store) {}

    void Request(ThumbnailKey key, const QString& path, const std::vector<qint64>& timesMs, int priority)
    {
        const std::lock_guard lock(m_mutex);
        bool queued = false;
        for (const qint64 timeMs : timesMs) {
            key.timeMs = timeMs;
            // Negative times are dropped, as are those already in memory or queued, which includes
            // a time repeated within this call. Looking a picture up also marks it as recently
            // used in the cache.
            if (timeMs < 0 || m_memory.object(key) || m_queuedKeys.contains(key))
                continue;
            m_queuedKeys.insert(key);
            // The lowest number is served first; equal priorities keep the order of their
            // requests.
            m_pending.emplace(priority, PendingRequest{key, path});
            queued = true;
        }
        // Every clip of a file asks for the same pictures as it opens: waking the worker for nothing would cost a
        // switch of threads a clip.
        if (queued)
            m_requested.notify_one();
    }

    QImage Find(const ThumbnailKey& key)
    {
        const std::lock_guard lock(m_mutex);
        const QImage* image = m_memory.object(key);
        // The copy shares the pixels and stays valid if the cache later evicts its own image.
        return image ? *image : QImage();
    }

private:
    struct PendingRequest {
        ThumbnailKey key;
        QString path;

        /// Whether one decoder serves both.
        bool SharesSource(const PendingRequest& other) const
        {
            // The height counts too, because the decoder is initialised for it.
            return path == other.path && key.fileTime == other.key.fileTime && key.height == other.key.height;
        }
    };

    void WorkerLoop(const std::stop_token& stop)
    {
        bool pruned = false;
        // A batch is empty only after a stop request, which ends the loop.
        for (std::vector<PendingRequest> batch; !(batch = WaitForBatch(stop)).empty();) {
            // Pruning waits for the first batch, so a store that is never asked for anything does
            // not walk the disk folder.
            if (!std::exchange(pruned, true))
                m_disk.Prune();
            for (const PendingRequest& request : batch) {
                // If the media does not open, the rest of the batch is dropped, since it has the
                // same source. Those keys have left the queue and can be requested again.
                if (stop.stop_requested() || !Serve(request))
                    break;
            }
        }
    }

    /// The most urgent requests for one source, in ascending time so that the decoder runs forward.
    std::vector<PendingRequest> WaitForBatch(const std::stop_token& stop)
    {
        std::unique_lock lock(m_mutex);
        m_requested.wait(lock, stop, [this] { return !m_pending.empty(); });
        // Chosen once the hold ends, so that what was asked for meanwhile is served by its urgency too.
        if (BackgroundWorkHold::Active()) {
            lock.unlock();
            BackgroundWorkHold::WaitWhileActive(stop);
            lock.lock();
        }
        std::vector<PendingRequest> batch;
        while (!stop.stop_requested() && !m_pending.empty() && batch.size() < kBatchSize) {
            const PendingRequest& next = m_pending.begin()->second;
            // Stops at the first other source even if matching requests follow, to keep the order
            // of urgency. Of A1, A2, B1, A3 at equal priority, the batch is A1 and A2.
            if (!batch.empty() && !next.SharesSource(batch.front()))
                break;
            // `next` refers into the map, so it must be used before the erase.
            m_queuedKeys.remove(next.key);
            batch.push_back(next);
            m_pending.erase(m_pending.begin());
        }
        std::ranges::sort(batch, {}, [](const PendingRequest& request) { return request.key.timeMs; });
        return batch;
    }

    /// False when the media does not open.
    bool Serve(const PendingRequest& request)
    {
        const ThumbnailKey& key = request.key;
        // A key leaves the queued set before it is served, so it may have been queued a second
        // time meanwhile. The repeat ends here.
        if (!Find(key).isNull())
            return true;
        QImage image = m_disk.Read(key);
        if (image.isNull()) {
            if (!OpenDecoder(request))
                return false;
            m_decoder.Play(key.timeMs);
            image = ToStripImage(m_decoder.CopyPlayFrame(), key.height);
            // No picture at this time: nothing is stored, and the batch goes on.
            if (image.isNull())
                return true;
            m_disk.Write(key, image);
        }
        {
            const std::lock_guard lock(m_mutex);
            // The cache takes ownership of the image. Its cost is in bytes, the unit of
            // `kMemoryBytes`.
            m_memory.insert(key, new QImage(image), image.sizeInBytes());
        }
        // Emitted on the worker's thread and without the lock, so that a directly connected slot
        // can call TryGet.
        Q_EMIT m_store.thumbnailReady(key.mediaId, key.timeMs, key.height);
        return true;
    }

    bool OpenDecoder(const PendingRequest& request)
    {
        // The source is noted before it is known to open, so a match alone does not prove that the
        // decoder is usable.
        if (m_decoder.Initialized() && request.SharesSource(m_decoderSource))
            return true;
        m_decoderSource = request;
        return m_decoder.Initialize(request.path, request.key.height);
    }

    U7ThumbnailStore& m_store;

    std::mutex m_mutex;
    std::condition_variable_any m_requested;
    std::multimap<int, PendingRequest> m_pending; ///< By priority, then in the order of the requests.
    QSet<ThumbnailKey> m_queuedKeys;
    QCache<ThumbnailKey, QImage> m_memory{kMemoryBytes};

    // The worker's own.
    ThumbnailDiskCache m_disk{DiskFolder()};
    U7VideoContext m_decoder;
    PendingRequest m_decoderSource;

    // Declared last, so that the thread starts when all other members exist and is joined before
    // they are destroyed.
    std::jthread m_worker{[this](const std::stop_token& stop) { WorkerLoop(stop); }};
};

U7ThumbnailStore::U7ThumbnailStore() : m_impl(std::make_unique<Impl>(*this)) {}

U7ThumbnailStore::~U7ThumbnailStore() = default;

U7ThumbnailStore* U7ThumbnailStore::Instance()
{
    return &g_instance.Get([] { return new U7ThumbnailStore; });
}

void U7ThumbnailStore::Destroy()
{
    g_instance.Release();
}

QString U7ThumbnailStore::MediaIdFromPath(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

QString U7ThumbnailStore::MediaIdFromMaterial(const U7Material& material)
{
    return MediaIdFromPath(PathOf(material));
}

qint64 U7ThumbnailStore::QuantizeTime(qint64 timeMs, qint64 stepMs)
{
    timeMs = std::max<qint64>(timeMs, 0);
    // Rounds down to the grid: 2750 with a step of 1000 gives 2000. A step of zero or less leaves
    // the time as it is, apart from negative ones becoming 0.
    return stepMs > 0 ? timeMs - timeMs % stepMs : timeMs;
}

qint64 U7ThumbnailStore::CoarseIntervalMs(qint64 durationMs)
{
    // Ten minutes would give 500 ms and is raised to 1000; two hours give 6000 ms, which makes
    // 1200 pictures.
    return std::max(kFinestCoarseIntervalMs, durationMs / kMostCoarseThumbnails);
}

void U7ThumbnailStore::Request(const QString& mediaId, const QString& path, const std::vector<qint64>& timesMs,
                               int height, int priority)
{
    if (mediaId.isEmpty() || timesMs.empty() || height <= 0)
        return;
    // The key's time is left at 0 here and filled in for each requested time. A missing file
    // queues nothing.
    if (const FileStamp file = FileStamp::Of(path); file.exists)
        m_impl->Request({mediaId, FileTime(file), height}, path, timesMs, priority);
}

void U7ThumbnailStore::WarmupCoarse(const U7Material& material, qint64 durationMs, int height)
{
    if (!m_warmup)
        return;
    std::vector<qint64> timesMs;
    // A duration of 2500 ms asks for 0, 1000 and 2000; zero or less asks for nothing.
    for (qint64 timeMs = 0; timeMs < durationMs; timeMs += CoarseIntervalMs(durationMs))
        timesMs.push_back(timeMs);
    const QString path = PathOf(material);
    Request(MediaIdFromPath(path), path, timesMs, height, Warmup);
}

QImage U7ThumbnailStore::TryGet(const QString& mediaId, qint64 timeMs, int height)
{
    // The id serves as a file path here, so it must name the same file as the path given to
    // Request, or the file times in the keys would differ.
    return m_impl->Find({mediaId, FileTime(FileStamp::Of(mediaId)), height, timeMs});
}

QImage U7ThumbnailStore::TryGetNearest(const QString& mediaId, qint64 timeMs, int height, qint64 durationMs)
{
    const QImage exact = TryGet(mediaId, timeMs, height);
    // Finds warmed-up pictures only if the duration is the one given to WarmupCoarse, as it sets
    // the grid. In a two-hour film, 14500 falls back to 12000. A time already on the grid is not
    // looked up twice.
    const qint64 gridTimeMs = QuantizeTime(timeMs, CoarseIntervalMs(durationMs));
    return !exact.isNull() || gridTimeMs == timeMs ? exact : TryGet(mediaId, gridTimeMs, height);
}
