#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

/// Which file of the cloud media cache holds which address, and when it was last used. Addresses that differ only
/// in scheme or query count as one. No lock: CloudMediaManager guards it. Other programs that share the drafts root
/// share the file: a write merges what they wrote since, under a lock beside the file.
class CloudMediaIndex {
public:
    /// Reads the index of that folder, if it has one.
    void Open(const QString& cacheFolder);
    /// Writes the index where anything in it has changed since it was read or last written, keeping the entries that
    /// another program wrote meanwhile, except those this one dropped. The last write of a program: it waits a little
    /// for another that is writing the index, and then writes without it, as what it does not write now is lost.
    void Save();
    /// Empty until opened.
    const QString& Folder() const { return m_folder; }

    /// Counts as a use. Empty when the file is unknown, gone or empty.
    QString Find(const QString& address);
    /// The file that belongs to this address alone: the copy that this program or another sharing the cache keeps of it
    /// already, whatever its name; otherwise one in `subFolder` named after the whole address, which no other address
    /// shares, in this program or another.
    QString ClaimPath(const QString& address, const QString& subFolder);
    /// An empty file is deleted instead. An entry whose file still exists stays.
    void Add(const QString& address, const QString& path);
    /// When the cache is larger than both 2 GB and a tenth of its volume, deletes the files unused the longest.
    void CleanDisk();
    /// Whether the file holds an address, or is promised to one.
    bool Knows(const QString& path) const { return m_owners.contains(path); }

private:
    struct Entry {
        QString path;
        std::int64_t lastUseMs;
    };

    bool Holds(const QString& path) const;
    using Stored = std::vector<std::pair<QString, Entry>>;

    /// The entries of the file as it now is: none where there is no file, nothing where it cannot be read.
    std::optional<Stored> ReadStored() const;
    enum class Waiting {
        /// Where another program is writing, this write is left to the next.
        Never,
        /// A little, then without the lock.
        ThenWriteAnyway,
    };
    void Write(Waiting waiting);
    /// Takes in what another program wrote since: its new entries, later uses of the shared ones, and its drops.
    void MergeStored();
    /// What tells one version of the file from the next, each of which is a new file: none where there is no file.
    std::pair<QDateTime, qint64> StoredStamp() const;

    QString m_folder;
    std::map<QString, Entry> m_entries;  ///< By key.
    std::map<QString, QString> m_owners; ///< Path to key, also of files that are only promised yet.
    /// Whether an entry was added, used or dropped since the file was read or written: writing it costs a flush to
    /// the disk, which an unchanged index need not pay.
    bool m_changed = false;
    /// Keys dropped since the last write, which the file may still hold.
    std::set<QString> m_dropped;
    /// Keys added or used since the last write.
    std::set<QString> m_touched;
    /// The file's stamp when it was last read or written: a claim reads it again only once it has changed.
    std::pair<QDateTime, qint64> m_seen{{}, -1};
};
