#pragma once

#include "kit/CloudJob.h"
#include "kit/CloudWaits.h"
#include "services/BackgroundUploadTask.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <memory>

namespace cloud {
struct FaceSwapSubmission;
} // namespace cloud

/// A face swap: grabs a cover from the video, uploads cover, video and face picture, then submits the job. Reports
/// (0, message, the job id) or (-1, message, the reason). The face swaps submit one at a time (the tasks share one
/// `CloudJobQueue`), in the order in which their uploads ended; each submission is answered to its own task, an
/// expired login too.
class BackgroundFaceTransplantTask : public BackgroundUploadTask {
    Q_OBJECT

public:
    explicit BackgroundFaceTransplantTask(const QString& name);
    ~BackgroundFaceTransplantTask() override;

    QString name() const { return m_name; }
    QString videoPath;
    QString facePath;
    /// Sent as the message of `taskFinished`.
    QString message;

protected:
    void runTask() override;
    void OnUploaded(const QVariantList& resourceIds) override;
    void OnUploadFailed(const QString& reason) override { finishTask(-1, reason); }

private:
    using Job = CloudJob<int>;

    void Submit(const Job::Turn& turn);
    void onFaceTransplantFinished(const Job::Turn& turn, const cloud::FaceSwapSubmission& answer);
    void finishTask(int code, const QVariant& result);

    QString m_name;
    QString m_cover;
    /// In the order cover, video, face.
    std::array<int, 3> m_resourceIds{};
    std::atomic_bool m_finished = false;
    /// The submission, which ends with the job's id.
    Job m_submission{this};
    /// The submission's wait for the service, off the task's own thread. Made there, so that its answer comes back
    /// there.
    std::unique_ptr<CloudWaits> m_waits;
};
