#pragma once

#include "aimodels/U7ModelStoreCheck.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class PartialFile;
class U7DownloadThread;
class WorkQueue;

/// Downloads the model files of one local feature into the user's model folder on first use, and tells the pages how
/// far it has come. The four stores below differ only in their table of files and their texts. Each is made on the GUI
/// thread by its `Instance()` and lives until the process ends; its slots run there. The static functions touch no
/// store and are safe on any thread, but those that tell whether files are installed load each file not yet looked at,
/// which takes a while: the window asks `ReadyIfKnown` and `EnsureReady`, which load nothing on its thread.
class U7ModelStore : public QObject {
    Q_OBJECT

public:
    /// A file counts as valid when it is a regular file of at least this many bytes that ONNX Runtime loads as a model
    /// of the contract.
    struct File {
        const char* name;
        qint64 minBytes;
        U7ModelContract contract;
    };

    ~U7ModelStore() override;

    /// Answers with `ready`: at once when every file is known to be installed, after a look at the files on a worker
    /// when one has not been looked at yet, after a download when one is missing. Does nothing while a request is
    /// under way, whose answer every caller hears. GUI thread.
    void EnsureReady();
    /// Whether a request is under way: its files being looked at or downloaded. A cancel ends either.
    bool IsDownloading() const;
    /// Whether every file of the store is installed, when that is known without loading one: a file that is missing
    /// or too short is not, one already looked at is as it was found. None while a file would have to be loaded to
    /// tell, which `EnsureReady` does on a worker. Answers at once; any thread.
    std::optional<bool> ReadyIfKnown() const;
    int LastPercent() const;

    /// The per-user model folder, made if it is missing.
    static QString ModelDir();
    static QString ModelPath(const QString& fileName);
    /// The path of an installed model file (its name in UTF-8), or empty when there is none. Looks in the user's model
    /// folder, then in the "models" folders beside and above the program, then in the working folder's; whether the
    /// file is large enough is the caller's test. Safe on any thread.
    static QString FindModelFile(const char* fileName);
    /// Where a file is downloaded from: the model base setting's "/pc-ext/" folder.
    static QString ModelUrl(const QString& fileName);
    static bool FileLooksValid(const QString& path, qint64 minBytes);
    /// Whether the installed copy that the lookup finds first is valid. The first look at a file loads it, which takes
    /// a while; later looks at the unchanged file do not. Not on the window's thread.
    static bool Installed(const File& file);
    /// As `Installed` without loading anything: none when the file would have to be loaded to tell.
    static std::optional<bool> InstalledIfKnown(const File& file);
    /// How many files the stores of the process have put in place so far; any thread.
    static std::uint64_t FilesPlaced();

Q_SIGNALS:
    /// Percent 0..100 and a line for the user; 100 only once every file is in place.
    void progressChanged(int percent, QString text);
    /// The end of an `EnsureReady`: an empty message on success, a reason for the user on failure.
    void ready(bool ok, QString message);

protected:
    /// Texts are translated; `fileText` may hold %1 (the file's number) and %2 (the count of files).
    struct Texts {
        const char* startText;
        const char* fileText;
    };
    /// A queue store downloads each missing file of the table in turn and counts them in its texts; a single-file
    /// store has one file and one text.
    U7ModelStore(std::span<const File> files, Texts texts, bool queue);

    /// A download that runs fails with the downloader's message.
    void CancelDownload();

private Q_SLOTS:
    void OnFileProgress(qint64 received, qint64 total);
    void OnFileFinished(bool ok, const QString& url, const QString& message);

private:
    /// Looks at the files on the worker, and then goes on with the request.
    void CheckThenEnsure();
    void OnFileChecked(const QString& why);
    /// At quit: the look under way ends before the program does, and none waiting starts.
    void EndChecks();
    void StartNext();
    void StartFile(const QString& name);
    void Finish(bool ok, const QString& message);
    void Fail(const QString& reason);
    QString FileText() const;
    const File* FileOf(const QString& name) const;

    std::span<const File> m_files;
    Texts m_texts;
    bool m_queue;

    std::unique_ptr<U7DownloadThread> m_downloader;
    /// Where files are loaded to look at them, off the window's thread.
    std::unique_ptr<WorkQueue> m_checks;
    QStringList m_pending;
    QString m_currentFile;
    QString m_targetPath;
    /// What the current file is written to; a start after this program was killed removes what it left.
    std::unique_ptr<PartialFile> m_partial;
    int m_finished = 0;
    int m_fileCount = 0;
    int m_lastPercent = 0;
    bool m_downloading = false;
    /// The request waits for a look at its files on the worker.
    bool m_checking = false;
    /// The running download was cancelled, and ends with the words of the cancel.
    bool m_cancelling = false;
};

/// The beauty retouch's face models (detector, landmarker, parsing) and body models (person detector, pose).
class U7BeautyRetouchModelStore final : public U7ModelStore {
    Q_OBJECT

public:
    static constexpr char kYuNetFile[] = "face_detection_yunet_2023mar.onnx";
    static constexpr char kLandmarkerFile[] = "face_landmarker_478.onnx";
    static constexpr char kParsingFile[] = "face_parsing_resnet18.onnx";
    static constexpr char kPersonDetFile[] = "yolox_tiny_person.onnx";
    static constexpr char kPoseFile[] = "rtmpose_t_256x192.onnx";

    static U7BeautyRetouchModelStore& Instance();
    static bool ModelsReady();
    static bool FaceModelsReady();
    static bool BodyModelsReady();
    /// The table's minimum for a beauty file; 100 KiB for any other name.
    qint64 MinBytesFor(const QString& fileName) const;

private:
    U7BeautyRetouchModelStore();
};

/// The face privacy's detector and face embedder.
class U7FacePrivacyModelStore final : public U7ModelStore {
    Q_OBJECT

public:
    static constexpr char kYuNetFile[] = "face_detection_yunet_2023mar.onnx";
    static constexpr char kEmbedFile[] = "w600k_mbf.onnx";

    static U7FacePrivacyModelStore& Instance();
    static bool ModelsReady();
    static QString ModelPath(const QString& fileName) { return U7ModelStore::ModelPath(fileName); }
    static QString ModelPath(const char* fileName) { return ModelPath(QString::fromUtf8(fileName)); }
    static QString ModelUrl(const QString& fileName) { return U7ModelStore::ModelUrl(fileName); }
    static QString ModelUrl(const char* fileName) { return ModelUrl(QString::fromUtf8(fileName)); }

private:
    U7FacePrivacyModelStore();
};

/// The local super-resolution network.
class U7EnhanceModelStore final : public U7ModelStore {
    Q_OBJECT

public:
    static constexpr char kModelFile[] = "realesr-general-x4v3.onnx";

    static U7EnhanceModelStore& Instance();
    static bool ModelsReady();
    /// The installed network's path when it is valid, else empty.
    static QString ResolvedModelPath();
    void Cancel() { CancelDownload(); }

private:
    U7EnhanceModelStore();
};

/// The shot-boundary network of the smart shot split.
class U7ShotSplitModelStore final : public U7ModelStore {
    Q_OBJECT

public:
    static constexpr char kModelFile[] = "transnetv2.onnx";

    static U7ShotSplitModelStore& Instance();
    static bool ModelsReady();
    void Cancel() { CancelDownload(); }

private:
    U7ShotSplitModelStore();
};
