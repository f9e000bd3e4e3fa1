#include "clipmodel/CloudMediaIndex.h"

#include "PlatformLock.h"
#include "PlatformOpen.h"

#include "AtomicFile.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/TimeAlgor.h"
#include "foundation/U7FileUtility.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace {

/// One entry a line: key|path below the cache folder|last use.
constexpr auto kIndexFile = "/medias.txt";
/// Taken by whoever writes the index, so that two programs sharing the drafts root each keep the other's entries.
constexpr auto kIndexLock = "/medias.txt.lock";
/// A writer holds the lock only to read, merge and rename a small file; past this the index is written later instead.
constexpr std::chrono::milliseconds kLockWait(2000);
constexpr std::chrono::milliseconds kLockRetry(5);
constexpr std::int64_t kNeverTrimmedBytes = 2'000'000'000;
constexpr std::int64_t kVolumeShare = 10;

/// The name of an address's copy: one of its own, the same in every run and in every program that shares the cache,
/// which another address cannot have, whatever its file is called. The address's file type stays, for the readers
/// that go by it.
QString OwnName(const QString& key, const QString& plainName)
{
    const QString digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString suffix = QFileInfo(plainName).suffix();
    constexpr qsizetype kLongestSuffix = 10;
    const bool usable = !suffix.isEmpty() && suffix.size() <= kLongestSuffix &&
                        std::ranges::all_of(suffix, [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
    return usable ? digest + '.' + suffix : digest;
}

std::unique_ptr<platform::FileLock> TakeLock(const QString& path)
{
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        if (auto lock = platform::FileLock::TryTake(path))
            return lock;
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(kLockRetry);
    }
}

} // namespace

void CloudMediaIndex::Open(const QString& cacheFolder)
{
    *this = {};
    m_folder = QDir(cacheFolder).absolutePath();
    m_seen = StoredStamp();
    for (auto& [key, entry] : ReadStored().value_or(Stored{})) {
        if (m_entries.try_emplace(key, entry).second)
            m_owners.try_emplace(entry.path, key);
    }
}

std::optional<CloudMediaIndex::Stored> CloudMediaIndex::ReadStored() const
{
    QFile file(m_folder + kIndexFile);
    // A cache that has never kept anything has no index yet, and that is no failure to speak of.
    if (m_folder.isEmpty() || !QFileInfo::exists(file.fileName()))
        return Stored{};
    if (!platform::OpenForReading(file, QIODevice::Text)) {
        qWarning("CloudMediaManager: the index %s cannot be read: %s", qUtf8Printable(file.fileName()),
                 qUtf8Printable(file.errorString()));
        return std::nullopt;
    }
    Stored stored;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QStringList fields = line.split(u'|');
        if (fields.size() == 3 && Holds(m_folder + fields[1]))
            stored.emplace_back(fields[0], Entry{m_folder + fields[1], fields[2].toLongLong()});
    }
    return stored;
}

std::pair<QDateTime, qint64> CloudMediaIndex::StoredStamp() const
{
    const QFileInfo file(m_folder + kIndexFile);
    if (m_folder.isEmpty() || !file.exists())
        return {{}, -1};
    return {file.metadataChangeTime(), file.size()};
}

void CloudMediaIndex::MergeStored()
{
    // Taken before the read: a file replaced meanwhile is read again next time.
    m_seen = StoredStamp();
    const std::optional<Stored> read = ReadStored();
    // A file that cannot be read now says nothing of what others dropped; what they added is written over.
    if (!read)
        return;
    std::map<QString, Entry> stored;
    for (const auto& [key, entry] : *read)
        stored.try_emplace(key, entry);
    // An entry that this program has not touched since the file was last read or written, and that the file no longer
    // holds, was dropped by another program.
    for (auto next = m_entries.begin(); next != m_entries.end();) {
        if (stored.contains(next->first) || m_touched.contains(next->first)) {
            ++next;
            continue;
        }
        if (const auto owner = m_owners.find(next->second.path);
            owner != m_owners.end() && owner->second == next->first)
            m_owners.erase(owner);
        next = m_entries.erase(next);
    }
    for (const auto& [key, entry] : stored) {
        // What this program dropped stays dropped; what another program added or used since is kept.
        if (m_dropped.contains(key))
            continue;
        const auto [kept, added] = m_entries.try_emplace(key, entry);
        if (added)
            m_owners.try_emplace(entry.path, key);
        else if (kept->second.path == entry.path)
            kept->second.lastUseMs = std::max(kept->second.lastUseMs, entry.lastUseMs);
    }
}

void CloudMediaIndex::Save()
{
    Write(Waiting::ThenWriteAnyway);
}

void CloudMediaIndex::Write(Waiting waiting)
{
    if (!m_changed || m_folder.isEmpty())
        return;
    const std::unique_ptr<platform::FileLock> lock = waiting == Waiting::Never
                                                         ? platform::FileLock::TryTake(m_folder + kIndexLock)
                                                         : TakeLock(m_folder + kIndexLock);
    if (!lock) {
        // The next write takes the changes along; the last one cannot leave them to anyone, and a program that keeps
        // the lock this long has hung, so it is written over rather than waited for.
        qWarning("CloudMediaManager: the index %s is being written by another program%s",
                 qUtf8Printable(m_folder + kIndexFile), waiting == Waiting::Never ? ", so it is written later" : "");
        if (waiting == Waiting::Never)
            return;
    }
    m_changed = false;
    MergeStored();
    QString text;
    for (const auto& [key, entry] : m_entries) {
        const QString line = key + '|' + entry.path.mid(m_folder.size()) + '|' + QString::number(entry.lastUseMs);
        // An address may hold anything, also what would read back as other entries.
        if (Holds(entry.path) && line.count(u'|') == 2 && !line.contains(u'\n'))
            text += line + '\n';
    }
    if (AtomicFile::Write(m_folder + kIndexFile, text.toUtf8())) {
        // Written under the lock, so no other program's version came in between.
        if (lock)
            m_seen = StoredStamp();
        m_dropped.clear();
        m_touched.clear();
    } else {
        qWarning("CloudMediaManager: the index %s cannot be written", qUtf8Printable(m_folder + kIndexFile));
        m_changed = true;
    }
}

bool CloudMediaIndex::Holds(const QString& path) const
{
    return !m_folder.isEmpty() && QDir::cleanPath(path).startsWith(m_folder + '/');
}

QString CloudMediaIndex::Find(const QString& address)
{
    const auto found = m_entries.find(U7FileUtility::GetFilePathFromUrl(address));
    if (found == m_entries.end())
        return {};
    const QFileInfo file(found->second.path);
    if (!file.exists())
        return {};
    m_changed = true;
    if (file.size() == 0) {
        QFile::remove(file.filePath());
        m_dropped.insert(found->first);
        m_entries.erase(found);
        return {};
    }
    found->second.lastUseMs = TimeAlgor::getMilliseconds();
    m_touched.insert(found->first);
    return found->second.path;
}

QString CloudMediaIndex::ClaimPath(const QString& address, const QString& subFolder)
{
    const QString key = U7FileUtility::GetFilePathFromUrl(address);
    // A copy that another program sharing the drafts root kept since this one read the index is the address's too.
    // The index is replaced whole, so it reads as one program or the other wrote it.
    if (!m_entries.contains(key) && StoredStamp() != m_seen)
        MergeStored();
    // A copy kept already keeps its file under the name that it was given, by this version or an earlier one that
    // named copies after the address's file: drafts and callers name that file.
    if (const auto kept = m_entries.find(key); kept != m_entries.end() && QFileInfo::exists(kept->second.path))
        return kept->second.path;
    const QString path = m_folder + '/' + subFolder + '/' + OwnName(key, U7FileUtility::GetFileNameFromUrl(address));
    m_owners.try_emplace(path, key);
    return path;
}

void CloudMediaIndex::Add(const QString& address, const QString& path)
{
    if (QFileInfo(path).size() == 0) {
        QFile::remove(path);
        return;
    }
    if (!Find(address).isEmpty())
        return;
    const QString key = U7FileUtility::GetFilePathFromUrl(address);
    m_entries.insert_or_assign(key, Entry{path, TimeAlgor::getMilliseconds()});
    m_touched.insert(key);
    m_owners.try_emplace(path, key);
    m_changed = true;
    // At once, because a file that a crash leaves unrecorded would never be used or trimmed again; but never waiting
    // for another program, as the caller holds the lock that the window's thread takes to look copies up.
    Write(Waiting::Never);
}

void CloudMediaIndex::CleanDisk()
{
    if (m_folder.isEmpty())
        return;
    const std::int64_t size = U7FileUtility::GetDirectorySize(m_folder);
    if (size <= kNeverTrimmedBytes)
        return;
    std::int64_t excess = size - DirectoryUtility::GetDiskInfo(m_folder).totalBytes / kVolumeShare;

    std::vector<std::pair<std::int64_t, QString>> keysByLastUse;
    for (const auto& [key, entry] : m_entries)
        keysByLastUse.emplace_back(entry.lastUseMs, key);
    std::sort(keysByLastUse.begin(), keysByLastUse.end());
    for (auto next = keysByLastUse.begin(); next != keysByLastUse.end() && excess > 0; ++next) {
        const QString path = m_entries.at(next->second).path;
        if (!Holds(path))
            continue;
        excess -= QFileInfo(path).size();
        if (QFile::remove(path)) {
            m_dropped.insert(next->second);
            m_entries.erase(next->second);
            m_changed = true;
        }
    }
}
