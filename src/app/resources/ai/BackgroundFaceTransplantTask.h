#pragma once

#include "kit/CloudJob.h"
#include "services/BackgroundUploadTask.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <optional>

/// A face swap: grabs a cover from the video, uploads cover, video and face picture, then submits the job. Reports
/// (0, message, the job id) or (-1, message, the reason). Only one face swap waits for the service's submit answer at a
/// time (the tasks share one `CloudJobQueue`), since that answer does not say which request it answers; the others
/// wait their turn.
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
    void onFaceTransplantFinished(int id, const QString& processCode);
    void onHttpError(int code);
    void finishTask(int code, const QVariant& result);
    void Disconnect();

    QString m_name;
    QString m_cover;
    /// In the order cover, video, face.
    std::array<int, 3> m_resourceIds{};
    std::atomic_bool m_finished = false;
    /// The submission, which ends with the job's id.
    Job m_submission{this};
    std::optional<Job::Turn> m_submitted;
    QList<QMetaObject::Connection> m_connections;
};
