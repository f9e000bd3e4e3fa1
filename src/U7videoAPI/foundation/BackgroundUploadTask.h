#pragma once

#include "foundation/BackgroundTask.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

class UploadTaskManager;

/// Uploads files through the cloud client's queue; whatever is unfinished when the task is deleted is cancelled.
/// Reports (0, key, a list of resource ids, one per file) or, at the first failure, (-1, a message, key).
class BackgroundUploadTask : public BackgroundTask {
    Q_OBJECT

public:
    explicit BackgroundUploadTask(const QString& key = {});
    ~BackgroundUploadTask() override;

    void setUploadFiles(const QStringList& files);

protected:
    void runTask() override;

private:
    void imageUploadFinished(const QString& taskId, int resourceId);
    void imageUploadFailed(const QString& taskId);
    void ReportFailure();

    QString m_key;
    QStringList m_files;
    QVariantList m_results;
    QPointer<UploadTaskManager> m_queue;
    QHash<QString, qsizetype> m_unfinished; ///< From the queue's task id to the file's position.
    bool m_failed = false;
};
