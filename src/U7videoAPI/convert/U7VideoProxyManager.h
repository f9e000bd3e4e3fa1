#pragma once

#include "clipmodel/U7Material.h"

#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class WorkQueue;
class U7VideoProxyContext;

/// Makes proxies (copies with a key frame every ten frames) of videos whose key frames lie far apart, on two worker
/// threads, and hands each to the contexts that wait for it. Proxies last until the project is closed. Any thread.
class U7VideoProxyManager {
public:
    /// While one of these lives every clip decodes its original, as an export must.
    class OriginalsOnly {
    public:
        OriginalsOnly();
        ~OriginalsOnly();
        OriginalsOnly(const OriginalsOnly&) = delete;
        OriginalsOnly& operator=(const OriginalsOnly&) = delete;

        static bool IsActive();
    };

    static U7VideoProxyManager* GetInstance();
    /// Cancels the running jobs and removes the proxies.
    static void Destroy();

    /// The context is not owned; it must be removed before it is freed.
    void AddTask(U7VideoProxyContext* context, const U7Material& material);
    /// Does not bring a destroyed manager back.
    static void RemoveTask(U7VideoProxyContext* context);
    /// Cancels every job and forgets who waited.
    void ClearTasks();
    /// `ClearTasks`, and removes the proxies.
    void ClearVideos();

    /// Between the two, jobs are collected instead of started.
    void StartLoadScene();
    void EndLoadScene();
    /// While off, `AddTask` does nothing.
    void EnableTranscode(bool enabled) { m_enabled = enabled; }

    /// Whether any job is deferred, queued or running.
    bool IsBusy() const;

    ~U7VideoProxyManager();

private:
    struct Job;

    U7VideoProxyManager();

    void SubmitTask(const std::shared_ptr<Job>& job);
    void SetTranscodeResult(const std::shared_ptr<Job>& job, const QString& proxyPath);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Job>> m_jobs; ///< One per media, in the order of the requests.
    std::map<QString, QString> m_proxies;     ///< By the media's file path.
    QString m_folder;
    int m_jobCounter = 0;
    bool m_loadingScene = false;
    std::atomic<bool> m_enabled = true;
    std::unique_ptr<WorkQueue> m_pool;
};
