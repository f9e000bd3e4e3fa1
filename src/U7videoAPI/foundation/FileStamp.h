#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

/// What tells one version of a file from another: whether it is there, its size, when it last changed, and which file
/// of the file system it is and when that was last touched at all. A file replaced by another of the same size and
/// time of change, which a copy that keeps times makes, is another version. The caches of what media files hold are
/// keyed by it. Any thread.
struct FileStamp {
    bool exists = false;
    /// A plain file, or a link to one.
    bool isFile = false;
    std::int64_t size = 0;
    /// Milliseconds since the epoch; 0 when there is no file.
    std::int64_t modifiedMs = 0;
    /// The file's number on its device, and the nanoseconds since the epoch at which its contents or its entry last
    /// changed, which no one can set back; 0 where the system does not tell.
    std::uint64_t node = 0;
    std::int64_t touchedNs = 0;

    bool operator==(const FileStamp&) const = default;

    /// Asks the file system, unless a batch of this thread has already.
    static FileStamp Of(const QString& path);

    class Batch;
};

/// While one lives, its thread looks at each file once and takes the answer as standing: a draft names the same few
/// files in hundreds of clips, and each clip would otherwise look several times. Only for work that neither writes
/// nor waits for the files it looks at, such as turning a draft's records into clips. Holds one entry a file named.
class FileStamp::Batch {
public:
    Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch();

private:
    friend struct FileStamp;

    QHash<QString, FileStamp> m_known;
};
