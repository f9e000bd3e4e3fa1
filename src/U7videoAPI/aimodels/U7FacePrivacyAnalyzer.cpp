/*
 * Looks for faces on worker threads and keeps the results by a cache key made of the media file
 * and the range, so clips with the same key share one analysis. RequestAnalyze gives a job the
 * generation number of its key and starts a worker, which posts its outcome to the analyser's
 * thread. Complete stores it there if the number is still current; raising the number is how a job
 * is cancelled or replaced. The mutex m_mutex guards the maps and m_workersMutex the list of
 * threads. Finished results also travel in streams and, as Base64 text, in a clip's parameter map.
 */
#include "aimodels/U7FacePrivacyAnalyzer.h"

#include "aimodels/U7FacePrivacyParams.h"
#include "aimodels/U7ModelStore.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7DraftParam.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <optional>
#include <set>
#include <system_error>

namespace {

constexpr std::int32_t kRecordVersion = 2;
/// Records of version 1 hold no interval.
constexpr std::int64_t kVersion1SampleIntervalMs = 160;
constexpr int kBytesPerPixel = 4;
/// Finished analyses that no clip uses any more and that are still kept.
constexpr std::size_t kKeptUnusedAnalyses = 8;

// ReadAnalysis takes the fields in this same order, so a change here needs one there and a new
// record version.
void WriteAnalysis(QDataStream& stream, const U7FacePrivacyAnalysis& analysis)
{
    StreamWriter write(stream);
    // QDataStream writes a null string and an empty one with different bytes; an empty error is
    // written as null.
    write(kRecordVersion, analysis.ok, analysis.error.empty() ? QString() : QString::fromStdString(analysis.error),
          analysis.sampleInterval);
    write.Count(analysis.tracks.size());
    for (const U7FacePrivacyTrack& track : analysis.tracks) {
        write(track.id, track.thumbnailWidth, track.thumbnailHeight,
              QByteArray(reinterpret_cast<const char*>(track.thumbnail.data()), std::ssize(track.thumbnail)));
        write.Count(track.keys.size());
        for (const auto& [time, box] : track.keys)
            write(time, box.x, box.y, box.width, box.height);
    }
}

// A 64 x 64 picture needs 16384 bytes, as 16384 / 4 = 4096 = 64 * 64; an empty one of 0 x 0 passes
// too. The signs are tested because two negative sides would give a positive product. Dividing the
// byte count, instead of multiplying the sides by 4, keeps huge sides from overflowing.
bool HasWholeThumbnail(const U7FacePrivacyTrack& track)
{
    return track.thumbnailWidth >= 0 && track.thumbnailHeight >= 0 && track.thumbnail.size() % kBytesPerPixel == 0 &&
           std::int64_t{track.thumbnailWidth} * track.thumbnailHeight == std::ssize(track.thumbnail) / kBytesPerPixel;
}

U7FacePrivacyTrack ReadTrack(StreamReader& read)
{
    U7FacePrivacyTrack track;
    QByteArray thumbnail;
    read(track.id, track.thumbnailWidth, track.thumbnailHeight, thumbnail);
    track.thumbnail.assign(thumbnail.cbegin(), thumbnail.cend());
    // Stops as soon as the stream fails, so a damaged count cannot go on adding keys. The track
    // may then be incomplete, and ReadAnalysis throws the whole record away.
    for (int left = read.Count(); left > 0 && read.Ok(); --left) {
        auto& [time, box] = track.keys.emplace_back();
        read(time, box.x, box.y, box.width, box.height);
    }
    return track;
}

// Gives nothing for an empty stream, a version of 0, a record that breaks off or a thumbnail whose
// size does not fit its sides.
std::optional<U7FacePrivacyAnalysis> ReadAnalysis(QDataStream& stream)
{
    StreamReader read(stream);
    const auto version = read.HasMore() ? read.Next<std::int32_t>() : 0;
    if (version == 0)
        return std::nullopt;

    U7FacePrivacyAnalysis analysis;
    read(analysis.ok);
    analysis.error = read.Next<QString>().toStdString();
    analysis.sampleInterval = version == 1 ? kVersion1SampleIntervalMs : read.Next<std::int64_t>();
    for (int left = read.Count(); left > 0 && read.Ok(); --left)
        analysis.tracks.push_back(ReadTrack(read));
    if (!read.Ok() || !std::ranges::all_of(analysis.tracks, HasWholeThumbnail))
        return std::nullopt;
    return analysis;
}

} // namespace

U7FacePrivacyAnalyzer::U7FacePrivacyAnalyzer() = default;

U7FacePrivacyAnalyzer::~U7FacePrivacyAnalyzer()
{
    Shutdown();
}

U7FacePrivacyAnalyzer* U7FacePrivacyAnalyzer::Instance()
{
    // Never destroyed: job threads and queued completions may still name it while the process ends. The application
    // stops and joins them on its way out.
    static U7FacePrivacyAnalyzer* const instance = [] {
        auto* analyzer = new U7FacePrivacyAnalyzer;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            // The first call may come from any thread, but queued calls run in the thread the
            // object belongs to, and that one needs an event loop.
            if (analyzer->thread() != app->thread())
                analyzer->moveToThread(app->thread());
            // A direct connection runs Shutdown inside the signal itself, so the workers are
            // joined before quitting goes on.
            QObject::connect(app, &QCoreApplication::aboutToQuit, analyzer, &U7FacePrivacyAnalyzer::Shutdown,
                             Qt::DirectConnection);
        }
        return analyzer;
    }();
    return instance;
}

// The time of change and the size are part of the key, so a file that was rewritten gets a new
// analysis. The arguments are filled in by one call, which leaves a "%2" inside a path as it is.
QString U7FacePrivacyAnalyzer::MakeCacheKey(const QString& mediaPath, std::int64_t start, std::int64_t duration)
{
    const QFileInfo file(mediaPath);
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(QDir::cleanPath(mediaPath), QString::number(file.lastModified().toMSecsSinceEpoch()),
             QString::number(file.size()), QString::number(start), QString::number(duration));
}

void U7FacePrivacyAnalyzer::RequestAnalyze(const QString& clipId, const QString& mediaPath, std::int64_t start,
                                           std::int64_t duration, bool force)
{
    if (m_shuttingDown || clipId.isEmpty() || mediaPath.isEmpty())
        return;
    Job job{clipId, MakeCacheKey(mediaPath, start, duration), mediaPath, start, duration, 0};
    {
        const std::scoped_lock lock(m_mutex);
        // A plain request leaves a clip with a good result alone, even if the new range would give
        // another key. With force the result is dropped and made anew.
        if (!force) {
            const auto current = m_cacheKeyOfClip.find(clipId);
            if (current != m_cacheKeyOfClip.end()) {
                const auto result = m_results.find(current->second);
                if (result != m_results.end() && result->second && result->second->ok)
                    return;
            }
        }
        m_cacheKeyOfClip[clipId] = job.cacheKey;
        // A new or forced key gets a fresh number. A plain request for a known key takes over the
        // present one, so a job already running for another clip stays valid.
        const auto [generation, added] = m_generations.try_emplace(job.cacheKey, 0);
        if (added || force)
            generation->second = ++m_nextGeneration;
        if (force)
            m_results.erase(job.cacheKey);
        job.generation = generation->second;
        bool& running = m_running[job.cacheKey];
        // The clip is tied to the key by now and shares its finished or coming result. A key that
        // failed or was cancelled passes on and starts again.
        if (!force && (m_states[job.cacheKey] == U7FacePrivacyAnalyzeState::Ready || running))
            return;
        running = true;
        m_states[job.cacheKey] = U7FacePrivacyAnalyzeState::Analyzing;
        m_progress[clipId] = 0;
    }
    // Sent after the lock is released, because a slot may call the getters, which take the same
    // mutex.
    Q_EMIT analyzeProgress(clipId, 0);
    // Whether the models are ready is known by loading each file once, which the edit that asks for the analysis must
    // not wait for: the job's own thread finds out.
    StartJob(job);
}

void U7FacePrivacyAnalyzer::AwaitModels(const Job& job)
{
    U7FacePrivacyModelStore& store = U7FacePrivacyModelStore::Instance();
    // The handle is shared with the lambda, which needs it to disconnect itself and so answer just
    // once.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        &store, &U7FacePrivacyModelStore::ready, this, [this, job, connection](bool ok, const QString& message) {
            disconnect(*connection);
            // An analysis stopped or asked for anew meanwhile neither runs nor fails the one that took its place.
            if (!JobAlive(job))
                return;
            if (ok)
                StartJob(job);
            else
                FailJob(job, message.isEmpty() ? std::string("Face model download failed.") : message.toStdString());
        });
    // Comes after the connection, so an answer given at once is not missed.
    store.EnsureReady();
}

void U7FacePrivacyAnalyzer::StartJob(const Job& job)
{
    if (m_shuttingDown)
        return;
    JoinFinishedWorkers();
    // Left as it was, the key would read as being analysed for ever and no plain request could start it again.
    std::string failure;
    try {
        const std::scoped_lock lock(m_workersMutex);
        // The thread keeps a reference to this element, so the container must not move its
        // elements when others are added or erased.
        Worker& worker = m_workers.emplace_back();
        try {
            worker.thread = std::thread([this, job, &worker] { RunJob(job, worker.done); });
        } catch (...) {
            // An entry without a thread must not stay in the list, since joining it later would
            // throw.
            m_workers.pop_back();
            throw;
        }
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "The analysis could not be started.";
    }
    // The lock on the workers is released by now, so slots of the signal sent by FailJob do not
    // run under it.
    if (!failure.empty())
        FailJob(job, failure);
}

void U7FacePrivacyAnalyzer::RunJob(const Job& job, std::atomic<bool>& done)
{
    // Nothing may leave the thread: an error fails this analysis, and its key and page hear of it.
    U7FacePrivacyAnalysis analysis;
    try {
        // Models that are not there are fetched by the store, on the analyser's thread, which then starts the job
        // again.
        if (!U7FacePrivacyModelStore::ModelsReady()) {
            // This thread ends here. The job waits as a copy in the queued call, and StartJob
            // gives it a new thread once the store is ready.
            QMetaObject::invokeMethod(
                this,
                [this, job] {
                    // Once stopped, nothing is fetched for it.
                    if (JobAlive(job))
                        AwaitModels(job);
                },
                Qt::QueuedConnection);
            done = true;
            return;
        }
        analysis = RunAnalyze(job);
    } catch (const std::exception& e) {
        analysis = {};
        analysis.error = e.what();
    } catch (...) {
        analysis = {};
        analysis.error = "The analysis failed.";
    }
    // Hands the result over through the event loop, so the signal to the clip is sent from the
    // analyser's thread and not from this one.
    try {
        QMetaObject::invokeMethod(
            this, [this, job, analysis = std::move(analysis)]() mutable { Complete(job, std::move(analysis)); },
            Qt::QueuedConnection);
    } catch (...) {
        // Without memory even for the report there is nothing more this thread can do.
    }
    // Set as the last step: from here on JoinFinishedWorkers may join the thread, and has little
    // left to wait for.
    done = true;
}

// Called before a new worker is added, which keeps ended threads from piling up. Running ones are
// passed over, so the caller does not wait for an analysis.
void U7FacePrivacyAnalyzer::JoinFinishedWorkers()
{
    const std::scoped_lock lock(m_workersMutex);
    std::erase_if(m_workers, [](Worker& worker) {
        if (!worker.done)
            return false;
        worker.thread.join();
        return true;
    });
}

void U7FacePrivacyAnalyzer::Complete(const Job& job, U7FacePrivacyAnalysis analysis)
{
    if (m_shuttingDown)
        return;
    const bool ok = analysis.ok;
    {
        const std::scoped_lock lock(m_mutex);
        // If a forced request has raised the number from 4 to 5, the job with 4 ends here without
        // storing or signalling anything. The same goes for a key that was cancelled or pruned.
        const auto generation = m_generations.find(job.cacheKey);
        if (generation == m_generations.end() || generation->second != job.generation)
            return;
        m_running[job.cacheKey] = false;
        m_states[job.cacheKey] = ok ? U7FacePrivacyAnalyzeState::Ready : U7FacePrivacyAnalyzeState::Failed;
        m_results[job.cacheKey] = std::make_shared<const U7FacePrivacyAnalysis>(std::move(analysis));
        TouchLocked(job.cacheKey);
    }
    // Names the clip that started the job; other clips with the same key find the outcome through
    // GetState and GetResult.
    Q_EMIT analyzeFinished(job.clipId, ok);
}

// Does not compare generations itself, so a caller that has waited has to ask JobAlive first, as
// AwaitModels does. The reason is stored as a result that is not ok, where GetError finds it.
void U7FacePrivacyAnalyzer::FailJob(const Job& job, const std::string& reason)
{
    {
        const std::scoped_lock lock(m_mutex);
        m_running[job.cacheKey] = false;
        m_states[job.cacheKey] = U7FacePrivacyAnalyzeState::Failed;
        U7FacePrivacyAnalysis failed;
        failed.error = reason;
        m_results[job.cacheKey] = std::make_shared<const U7FacePrivacyAnalysis>(std::move(failed));
        TouchLocked(job.cacheKey);
    }
    Q_EMIT analyzeFinished(job.clipId, false);
}

// False once the analyser shuts down, the key's number has moved on or the key was pruned.
bool U7FacePrivacyAnalyzer::JobAlive(const Job& job) const
{
    if (m_shuttingDown)
        return false;
    const std::scoped_lock lock(m_mutex);
    const auto generation = m_generations.find(job.cacheKey);
    return generation != m_generations.end() && generation->second == job.generation;
}

void U7FacePrivacyAnalyzer::ReportProgress(const Job& job, int percent)
{
    if (!JobAlive(job))
        return;
    percent = std::clamp(percent, 0, 100);
    {
        const std::scoped_lock lock(m_mutex);
        // Asked again under the lock that covers the write: a cancellation since the first check
        // has cleared the progress, and writing now would bring it back.
        const auto generation = m_generations.find(job.cacheKey);
        if (generation == m_generations.end() || generation->second != job.generation)
            return;
        int& stored = m_progress[job.clipId];
        // Many pictures may fall on the same percent; a repeated value sends no signal.
        if (stored == percent)
            return;
        stored = percent;
    }
    QMetaObject::invokeMethod(
        this,
        [this, clipId = job.clipId, percent] {
            if (!m_shuttingDown)
                Q_EMIT analyzeProgress(clipId, percent);
        },
        Qt::QueuedConnection);
}

void U7FacePrivacyAnalyzer::CancelAll()
{
    const std::scoped_lock lock(m_mutex);
    // New numbers make the running jobs stale without waiting for them; their threads end on their
    // own.
    for (auto& [key, generation] : m_generations)
        generation = ++m_nextGeneration;
    // Left at Analyzing, the keys would keep AwaitAnalysis waiting for a result that is going to
    // be dropped. Finished states and their results stay.
    for (auto& [key, state] : m_states) {
        if (state == U7FacePrivacyAnalyzeState::Analyzing)
            state = U7FacePrivacyAnalyzeState::Idle;
    }
    // Otherwise a later plain request would take the key as still running and start nothing.
    m_running.clear();
    m_progress.clear();
}

void U7FacePrivacyAnalyzer::ForgetClip(const QString& clipId)
{
    const std::scoped_lock lock(m_mutex);
    m_cacheKeyOfClip.erase(clipId);
    m_progress.erase(clipId);
    // The result of the clip may outlive it here, so bringing the clip back can find it again
    // under the same key.
    PruneLocked();
}

void U7FacePrivacyAnalyzer::ForgetClips()
{
    const std::scoped_lock lock(m_mutex);
    m_cacheKeyOfClip.clear();
    m_progress.clear();
    PruneLocked();
}

// A counter in place of a clock gives a strict order of finishing. The caller holds m_mutex.
void U7FacePrivacyAnalyzer::TouchLocked(const QString& cacheKey)
{
    m_finishedAt[cacheKey] = ++m_finishTick;
}

// Drops analyses that no clip uses, apart from the most recent good ones. The caller holds
// m_mutex.
void U7FacePrivacyAnalyzer::PruneLocked()
{
    std::set<QString> used;
    for (const auto& [clip, key] : m_cacheKeyOfClip)
        used.insert(key);
    // A running job needs its generation entry, or its result would be refused on arrival.
    for (const auto& [key, running] : m_running) {
        if (running)
            used.insert(key);
    }
    std::vector<std::pair<std::uint64_t, QString>> unused;
    for (const auto& [key, state] : m_states) {
        if (!used.contains(key)) {
            const auto finished = m_finishedAt.find(key);
            // A key that never finished counts as the oldest.
            unused.emplace_back(finished == m_finishedAt.end() ? 0 : finished->second, key);
        }
    }
    // Newest first. Of ten unused good analyses the first eight stay and the two oldest go.
    std::ranges::sort(unused, std::greater{});
    for (std::size_t i = 0; i < unused.size(); ++i) {
        const QString& key = unused[i].second;
        const auto result = m_results.find(key);
        // A failed analysis is dropped even among the first eight, though it still takes up one of
        // the places.
        if (i < kKeptUnusedAnalyses && result != m_results.end() && result->second && result->second->ok)
            continue;
        m_results.erase(key);
        m_states.erase(key);
        m_generations.erase(key);
        m_running.erase(key);
        m_finishedAt.erase(key);
        m_encoded.erase(key);
    }
}

void U7FacePrivacyAnalyzer::Shutdown()
{
    // Set before the jobs are stopped, so that no request or queued call starts another one
    // afterwards. A second call, as from the destructor, finds no workers left.
    m_shuttingDown = true;
    StopJobs();
}

void U7FacePrivacyAnalyzer::StopJobs()
{
    // Has to come before the joins, which would otherwise wait for the analyses to run to their
    // end. Its lock is released on return, and the workers need that mutex for JobAlive.
    CancelAll();
    // Each job sees that it is stale at its next picture.
    const std::scoped_lock lock(m_workersMutex);
    for (Worker& worker : m_workers)
        worker.thread.join();
    m_workers.clear();
}

// A clip that is not known, or whose key has no state, reads as Idle.
U7FacePrivacyAnalyzeState U7FacePrivacyAnalyzer::GetState(const QString& clipId) const
{
    const std::scoped_lock lock(m_mutex);
    const auto key = m_cacheKeyOfClip.find(clipId);
    if (key == m_cacheKeyOfClip.end())
        return U7FacePrivacyAnalyzeState::Idle;
    const auto state = m_states.find(key->second);
    return state == m_states.end() ? U7FacePrivacyAnalyzeState::Idle : state->second;
}

int U7FacePrivacyAnalyzer::GetProgress(const QString& clipId) const
{
    const std::scoped_lock lock(m_mutex);
    const auto progress = m_progress.find(clipId);
    return progress == m_progress.end() ? 0 : progress->second;
}

// True means that the analysis is no longer running, not that it succeeded: a failed, cancelled or
// unknown clip gives true as well. False means that it was still running when the wait ended.
bool U7FacePrivacyAnalyzer::AwaitAnalysis(const QString& clipId, std::chrono::milliseconds limit,
                                          const std::function<bool()>& stopped) const
{
    constexpr std::chrono::milliseconds kPoll{20};
    // The completion is delivered through this thread's event loop, so waiting here would hold up
    // the very call that ends the wait.
    if (QThread::currentThread() == thread())
        return GetState(clipId) != U7FacePrivacyAnalyzeState::Analyzing;
    const auto until = std::chrono::steady_clock::now() + limit;
    // The limit is checked between sleeps, so the wait may overrun it by about one poll.
    while (GetState(clipId) == U7FacePrivacyAnalyzeState::Analyzing) {
        if (m_shuttingDown || stopped() || std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

QString U7FacePrivacyAnalyzer::GetError(const QString& clipId) const
{
    const auto result = GetResult(clipId);
    return result ? QString::fromStdString(result->error) : QString();
}

// The shared pointer keeps the result alive for the caller even if it is replaced or pruned
// meanwhile.
std::shared_ptr<const U7FacePrivacyAnalysis> U7FacePrivacyAnalyzer::GetResult(const QString& clipId) const
{
    const std::scoped_lock lock(m_mutex);
    const auto key = m_cacheKeyOfClip.find(clipId);
    if (key == m_cacheKeyOfClip.end())
        return nullptr;
    const auto result = m_results.find(key->second);
    return result == m_results.end() ? nullptr : result->second;
}

bool U7FacePrivacyAnalyzer::HasReadyResult(const QString& clipId) const
{
    const auto result = GetResult(clipId);
    return result && result->ok;
}

// Enters a result that came from a record as if a job had just finished it, and returns the stored
// pointer, by which RestoreResultFromParams ties the text to it.
std::shared_ptr<const U7FacePrivacyAnalysis>
U7FacePrivacyAnalyzer::InstallResult(const QString& clipId, const QString& cacheKey, U7FacePrivacyAnalysis analysis)
{
    const std::scoped_lock lock(m_mutex);
    m_cacheKeyOfClip[clipId] = cacheKey;
    m_running[cacheKey] = false;
    m_states[cacheKey] = analysis.ok ? U7FacePrivacyAnalyzeState::Ready : U7FacePrivacyAnalyzeState::Failed;
    auto result = std::make_shared<const U7FacePrivacyAnalysis>(std::move(analysis));
    m_results[cacheKey] = result;
    TouchLocked(cacheKey);
    return result;
}

void U7FacePrivacyAnalyzer::SerializeResult(QDataStream& stream, const QString& clipId) const
{
    const auto result = GetResult(clipId);
    // Without a good result an empty analysis is written, so the stream has a record at this place
    // in either case.
    WriteAnalysis(stream, result && result->ok ? *result : U7FacePrivacyAnalysis());
}

bool U7FacePrivacyAnalyzer::DeserializeResult(QDataStream& stream, const QString& clipId, const QString& mediaPath,
                                              std::int64_t start, std::int64_t duration)
{
    // Read before anything is refused, so the stream moves past the record even when the clip gets
    // nothing from it.
    auto analysis = ReadAnalysis(stream);
    if (!analysis || !analysis->ok || clipId.isEmpty())
        return false;
    InstallResult(clipId, MakeCacheKey(mediaPath, start, duration), std::move(*analysis));
    return true;
}

void U7FacePrivacyAnalyzer::SaveResultToParams(const QString& clipId, ParamMap& params) const
{
    // The clip's records are read on every edit: a result is encoded once.
    std::shared_ptr<const U7FacePrivacyAnalysis> result;
    QString key;
    {
        const std::scoped_lock lock(m_mutex);
        const auto keyOfClip = m_cacheKeyOfClip.find(clipId);
        if (keyOfClip == m_cacheKeyOfClip.end())
            return;
        key = keyOfClip->second;
        const auto found = m_results.find(key);
        if (found == m_results.end() || !found->second || !found->second->ok)
            return;
        result = found->second;
        // The text belongs to one result object, not just to the key: a new analysis of the same
        // key has another pointer and is encoded afresh.
        if (const auto encoded = m_encoded.find(key); encoded != m_encoded.end() && encoded->second.of == result) {
            params[U7FacePrivacyParams::kAnalysis] = encoded->second.text;
            return;
        }
    }
    // Encoding may take a while with thumbnails in it, so it runs without the lock; the shared
    // pointer holds the result meanwhile.
    QByteArray record;
    RecordStream stream(&record);
    WriteAnalysis(stream, *result);
    std::string text = record.toBase64().toStdString();
    params[U7FacePrivacyParams::kAnalysis] = text;
    const std::scoped_lock lock(m_mutex);
    // The result may have been replaced or pruned during the encoding, and its text must not be
    // kept for the key then.
    if (const auto current = m_results.find(key); current != m_results.end() && current->second == result)
        m_encoded[key] = {result, std::move(text)};
}

bool U7FacePrivacyAnalyzer::RestoreResultFromParams(const QString& clipId, const QString& mediaPath, std::int64_t start,
                                                    std::int64_t duration, const ParamMap& params)
{
    const std::string* text = U7DraftParam::Find(params, U7FacePrivacyParams::kAnalysis);
    if (!text || clipId.isEmpty())
        return false;
    // Built before locking, as it asks the file system for the file's size and time.
    const QString key = MakeCacheKey(mediaPath, start, duration);
    {
        // The same records come back on every edit: the clip keeps the result it has.
        const std::scoped_lock lock(m_mutex);
        const auto keyOfClip = m_cacheKeyOfClip.find(clipId);
        const auto encoded = m_encoded.find(key);
        const auto result = m_results.find(key);
        // Nothing is decoded if the clip already has this key and the text is the very one that
        // belongs to the present result.
        if (keyOfClip != m_cacheKeyOfClip.end() && keyOfClip->second == key && encoded != m_encoded.end() &&
            result != m_results.end() && encoded->second.of == result->second && encoded->second.text == *text)
            return true;
    }
    const QByteArray record = QByteArray::fromBase64(QByteArray::fromStdString(*text));
    RecordStream stream(record);
    auto analysis = ReadAnalysis(stream);
    // A record that cannot be read, or that holds no good result, leaves the clip with what it
    // had.
    if (!analysis || !analysis->ok)
        return false;
    auto result = InstallResult(clipId, key, std::move(*analysis));
    const std::scoped_lock lock(m_mutex);
    // Remembering the text lets the next restore stop at the comparison above and the next save
    // reuse it without encoding.
    m_encoded[key] = {std::move(result), *text};
    return true;
}
