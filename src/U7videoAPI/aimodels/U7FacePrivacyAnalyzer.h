#pragma once

#include "aimodels/U7FacePrivacyAnalysis.h"
#include "aimodels/U7FacePrivacyParams.h"
#include "clipmodel/ParamMap.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QDataStream;
class U7VideoContext;

enum class U7FacePrivacyAnalyzeState : std::int32_t { Idle, Analyzing, Ready, Failed };

/// The face analyses of the process, by media range, and which clip uses which. Each analysis runs on a thread of
/// its own; its signals come on the thread the manager lives on (the application's). An analysis travels in its
/// clip's records, so that copies and reopened drafts need not analyse again. Safe to call from any thread.
class U7FacePrivacyAnalyzer : public QObject {
    Q_OBJECT

public:
    static U7FacePrivacyAnalyzer* Instance();

    /// Names one range of one file in its present state.
    static QString MakeCacheKey(const QString& mediaPath, std::int64_t start, std::int64_t duration);

    /// Starts an analysis of the clip's range of the file, unless the clip has a finished one or one of the same
    /// range is under way. A forced request starts afresh. A duration of 0 or less runs to the end of the media.
    void RequestAnalyze(const QString& clipId, const QString& mediaPath, std::int64_t start, std::int64_t duration,
                        bool force);
    U7FacePrivacyAnalyzeState GetState(const QString& clipId) const;
    /// 0 to 100.
    int GetProgress(const QString& clipId) const;
    /// Null when the clip has none.
    std::shared_ptr<const U7FacePrivacyAnalysis> GetResult(const QString& clipId) const;
    bool HasReadyResult(const QString& clipId) const;
    /// Waits, up to `limit` and while `stopped` answers false, until the clip's analysis no longer runs. An analysis
    /// ends on the manager's thread, so that there it answers false at once, as it does when the wait runs out or is
    /// stopped.
    bool AwaitAnalysis(const QString& clipId, std::chrono::milliseconds limit,
                       const std::function<bool()>& stopped) const;
    QString GetError(const QString& clipId) const;
    /// Stops every running analysis; finished ones stay.
    void CancelAll();
    /// The clip is gone: what only it used goes too, but for the last few finished analyses, which a clip of the
    /// same media may still ask for. A clip brought back by an undo brings its analysis in its records.
    void ForgetClip(const QString& clipId);
    /// Every clip is gone, as when a draft closes.
    void ForgetClips();
    /// Stops every running analysis and waits for its thread, as the engine stops; a later request starts anew.
    void StopJobs();
    /// Stops everything and waits for the threads; nothing starts afterwards.
    void Shutdown();

    /// The boxes of the selected faces at a media time: each track between its keys, and held a little beyond
    /// its ends.
    static std::vector<U7FaceBox> BoxesAtTime(const U7FacePrivacyAnalysis& analysis, std::int64_t time,
                                              const U7FacePrivacyParams& settings, bool staticImage);

    /// Always writes one record, an empty one for a clip without a successful analysis.
    void SerializeResult(QDataStream& stream, const QString& clipId) const;
    /// Consumes one record; true when it held a successful analysis, which is now the clip's.
    bool DeserializeResult(QDataStream& stream, const QString& clipId, const QString& mediaPath, std::int64_t start,
                           std::int64_t duration);

    /// The same record in Base64, under `U7FacePrivacyParams::kAnalysis`; nothing without a successful analysis.
    void SaveResultToParams(const QString& clipId, ParamMap& params) const;
    bool RestoreResultFromParams(const QString& clipId, const QString& mediaPath, std::int64_t start,
                                 std::int64_t duration, const ParamMap& params);

Q_SIGNALS:
    void analyzeFinished(const QString& clipId, bool ok);
    void analyzeProgress(const QString& clipId, int percent);

private:
    /// What one analysis is about; every thread and callback has its own copy.
    struct Job {
        QString clipId;
        QString cacheKey;
        QString mediaPath;
        std::int64_t start = 0;
        std::int64_t duration = 0;
        std::int64_t generation = 0;
    };
    /// A result in the form the clip's records carry it, kept while that result is the key's.
    struct Encoded {
        std::shared_ptr<const U7FacePrivacyAnalysis> of;
        std::string text;
    };
    struct Worker {
        std::thread thread;
        std::atomic<bool> done = false;
    };

    U7FacePrivacyAnalyzer();
    ~U7FacePrivacyAnalyzer() override;

    void StartJob(const Job& job);
    /// The whole of a job's thread.
    void RunJob(const Job& job, std::atomic<bool>& done);
    void AwaitModels(const Job& job);
    void Complete(const Job& job, U7FacePrivacyAnalysis analysis);
    /// Ends a job that cannot run: its key fails with the reason.
    void FailJob(const Job& job, const std::string& reason);
    bool JobAlive(const Job& job) const;
    void ReportProgress(const Job& job, int percent);
    /// Takes one sampled picture: time, packed RGBA pixels, width, height.
    using SampleSink = std::function<void(std::int64_t, const std::uint8_t*, int, int)>;

    /// The body of a job, on its thread.
    U7FacePrivacyAnalysis RunAnalyze(const Job& job);
    /// False when no picture came of it.
    bool SampleVideo(const Job& job, U7VideoContext& decoder, U7FacePrivacyAnalysis& analysis, const SampleSink& track);
    void JoinFinishedWorkers();

    std::shared_ptr<const U7FacePrivacyAnalysis> InstallResult(const QString& clipId, const QString& cacheKey,
                                                               U7FacePrivacyAnalysis analysis);
    /// Marks the key as the latest one to finish, which the pruning keeps longest.
    void TouchLocked(const QString& cacheKey);
    /// Drops the keys that no clip uses and no job runs for, but for the few that finished last.
    void PruneLocked();

    std::atomic<bool> m_shuttingDown = false;
    mutable std::mutex m_mutex;
    std::map<QString, QString> m_cacheKeyOfClip;
    std::map<QString, std::shared_ptr<const U7FacePrivacyAnalysis>> m_results;
    std::map<QString, U7FacePrivacyAnalyzeState> m_states;
    /// Every job gets a number never given before, so that a key dropped and asked for again cannot take a stale job
    /// for its own.
    std::map<QString, std::int64_t> m_generations;
    std::int64_t m_nextGeneration = 0;
    std::map<QString, bool> m_running;
    std::map<QString, int> m_progress;
    std::map<QString, std::uint64_t> m_finishedAt;
    std::uint64_t m_finishTick = 0;
    /// A cache that readers fill.
    mutable std::map<QString, Encoded> m_encoded;

    std::mutex m_workersMutex;
    std::list<Worker> m_workers;
};
