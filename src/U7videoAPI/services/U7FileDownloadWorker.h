#pragma once

#include "foundation/DownloadWorker.h"

#include <QString>

#include <chrono>

class FileDownload;

/// Streams one address into one file on the thread it lives on, straight from the address: no proxy, no service
/// headers, bounded as its kind says. The transfer is the cloud's own file download; this gives it the engine's face.
class U7FileDownloadWorker : public DownloadWorker {
    Q_OBJECT

public:
    explicit U7FileDownloadWorker(std::chrono::milliseconds inactivityLimit = std::chrono::minutes(5));
    ~U7FileDownloadWorker() override;

public Q_SLOTS:
    void startDownload(const QString& url, const QString& savePath, DownloadKind kind) override;
    void cancelDownload() override;

public:
    bool EndedAtClose() const override;
    QString CutText() const override;

private:
    void ensureDownload();

    std::chrono::milliseconds m_inactivityLimit;
    /// Made on the worker's thread, at its first download.
    FileDownload* m_download = nullptr;
};
