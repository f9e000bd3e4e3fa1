#pragma once

#include "foundation/BackgroundTask.h"

#include <QStringList>

#include <array>
#include <atomic>

/// A face swap: grabs a cover from the video, uploads cover, video and face picture, then submits the job. Reports
/// (0, message, the job id) or (-1, message, the reason). Only one face swap waits for the service's submit answer at a
/// time, since that answer does not say which request it answers; the others wait their turn.
class BackgroundFaceTransplantTask : public BackgroundTask {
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

private Q_SLOTS:
    void Submit();

private:
    void imageUploadFinished(const QString& taskId, int resourceId);
    void imageUploadFailed(const QString& taskId);
    void onFaceTransplantFinished(int id, const QString& processCode);
    void onHttpError(int code);
    void finishTask(int code, const QVariant& result);
    void Disconnect();
    void ReleaseSubmitTurn();

    QString m_name;
    QString m_cover;
    std::array<int, 3> m_resourceIds{};
    /// Queue ids, in the order cover, video, face; an upload that has reported is left empty.
    QStringList m_uploads;
    std::atomic_bool m_finished = false;
    bool m_submitting = false;
    QList<QMetaObject::Connection> m_connections;
};
