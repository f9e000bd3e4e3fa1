#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <stop_token>

class U7Material;

/// The local copies of cloud media, kept under the drafts root from run to run and trimmed at exit.
/// Process-wide. Any thread may look files up; only the main thread starts downloads by doing so.
class CloudMediaManager : public QObject {
    Q_OBJECT

public:
    enum class SavePathType { PictureAgent = 0, CloudFont = 1, VideoAgent = 2 };

    static CloudMediaManager& GetInstance();
    static void ReleaseInstance();

    CloudMediaManager();
    ~CloudMediaManager() override;

    void Initialize(const QString& draftsRoot);
    /// Stops the downloads, trims the cache and writes its index.
    void Uninitialize();

    /// The cached copy of an address, a local path itself, or nothing.
    QString GetLocalFile(const QString& address);
    /// The file to open for a material. On the main thread a missing copy starts to download. Without `wait` the
    /// answer is then the address; with it, the copy, or nothing after a failure, a minute or a stop request.
    QString TryGetLocalFilePath(const U7Material* material, bool wait, const std::stop_token& stop = {});

    /// Where a download of the material belongs. No two addresses get the same path.
    QString GetMediaSavePath(const U7Material* material);
    /// The same for a file of that purpose; true when the file is there already.
    bool GetSavePath(const QString& address, SavePathType type, QString& path);
    /// Records a file inside the cache that the caller has downloaded; an empty one is deleted instead.
    /// False only for an address that names no file.
    bool AddMediaFile(const QString& address, const QString& localPath);
    /// Starts a download unless that address is on its way already or its copy is in the cache.
    bool DownloadFile(const QString& address, const QString& savePath);

private:
    struct State;

    void handleDownloadFinished(bool success, const QString& address);
    void WaitForDownload(const QString& address, const std::stop_token& stop);

    std::unique_ptr<State> m_state;
};
