#pragma once

#include "foundation/BackgroundTask.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

class UploadTaskManager;

/// Uploads files through the cloud client's queue; whatever is unfinished when the task is deleted is cancelled.
/// Reports (0, key, a list of resource ids, one per file) or, at the first failure, (-1, a message, key). A subclass
/// that goes on with the ids, such as a submission that needs them, overrides `OnUploaded`.
class BackgroundUploadTask : public BackgroundTask {
    Q_OBJECT

public:
    explicit BackgroundUploadTask(const QString& key = {});
    ~BackgroundUploadTask() override;

    void setUploadFiles(const QStringList& files);

protected:
    void runTask() override;
    /// Every file has its id, in the order of the files. Reports them unless overridden.
    virtual void OnUploaded(const QVariantList& resourceIds);
    /// What the upload failure reports, which a subclass may end its own way.
    virtual void OnUploadFailed(const QString& message);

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
