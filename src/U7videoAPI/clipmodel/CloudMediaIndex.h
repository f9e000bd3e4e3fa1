#pragma once

#include <QString>

#include <cstdint>
#include <map>

/// Which file of the cloud media cache holds which address, and when it was last used. Addresses that differ only
/// in scheme or query count as one. No lock: CloudMediaManager guards it.
class CloudMediaIndex {
public:
    /// Reads the index of that folder, if it has one.
    void Open(const QString& cacheFolder);
    /// Writes the index where anything in it has changed since it was read or last written.
    void Save();
    /// Empty until opened.
    const QString& Folder() const { return m_folder; }

    /// Counts as a use. Empty when the file is unknown, gone or empty.
    QString Find(const QString& address);
    /// The file in `subFolder` that belongs to this address alone: named like it, unless that name is taken.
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

    QString m_folder;
    std::map<QString, Entry> m_entries;  ///< By key.
    std::map<QString, QString> m_owners; ///< Path to key, also of files that are only promised yet.
    /// Whether an entry was added, used or dropped since the file was read or written: writing it costs a flush to
    /// the disk, which an unchanged index need not pay.
    bool m_changed = false;
};
