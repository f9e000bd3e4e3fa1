#pragma once

#include "foundation/BackgroundTask.h"

/// Downloads one file through the cloud client's queue.
/// Reports (0, the saved path, key) or (-1, the error text, key).
class BackgroundDownloadTask : public BackgroundTask {
    Q_OBJECT

public:
    explicit BackgroundDownloadTask(const QString& key = {});

    void setDownloadFile(const QString& url, const QString& savePath);

protected:
    void runTask() override;

private:
    void handleDownloadFinished(const QString& taskId);
    void handleDownloadFailed(const QString& taskId, const QString& errorString);

    QString m_key;
    QString m_url;
    QString m_savePath;
    QString m_queueTaskId;
};
