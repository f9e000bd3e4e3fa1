#pragma once

#include "DownloadBounds.h"
#include "foundation/BackgroundTask.h"

/// Downloads one file through the cloud client's queue.
/// Reports (0, the saved path, key) or (-1, the error text, key).
class BackgroundDownloadTask : public BackgroundTask {
    Q_OBJECT

public:
    explicit BackgroundDownloadTask(const QString& key = {});

    /// The download is bounded as one of `kind`.
    void setDownloadFile(const QString& url, const QString& savePath, DownloadKind kind);

protected:
    void runTask() override;

private:
    void handleDownloadFinished(const QString& taskId);
    void handleDownloadFailed(const QString& taskId, const QString& errorString);

    QString m_key;
    QString m_url;
    QString m_savePath;
    /// Until the file is set there is nothing to download.
    DownloadKind m_kind = DownloadKind::Picture;
    QString m_queueTaskId;
};
