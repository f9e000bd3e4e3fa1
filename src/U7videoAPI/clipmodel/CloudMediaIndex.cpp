#include "clipmodel/CloudMediaIndex.h"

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
#include <utility>
#include <vector>

namespace {

/// One entry a line: key|path below the cache folder|last use.
constexpr auto kIndexFile = "/medias.txt";
constexpr std::int64_t kNeverTrimmedBytes = 2'000'000'000;
constexpr std::int64_t kVolumeShare = 10;

/// The name for a key whose plain name is taken or unusable; the same in every run.
QString DistinctName(const QString& key, const QString& plainName)
{
    const QString digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString suffix = QFileInfo(plainName).suffix();
    return suffix.isEmpty() ? digest : digest + '.' + suffix;
}

} // namespace

void CloudMediaIndex::Open(const QString& cacheFolder)
{
    *this = {};
    m_folder = QDir(cacheFolder).absolutePath();
    QFile file(m_folder + kIndexFile);
    // A cache that has never kept anything has no index yet, and that is no failure to speak of.
    if (!QFileInfo::exists(file.fileName()))
        return;
    if (!platform::OpenForReading(file, QIODevice::Text)) {
        qWarning("CloudMediaManager: the index %s cannot be read: %s", qUtf8Printable(file.fileName()),
                 qUtf8Printable(file.errorString()));
        return;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QStringList fields = line.split(u'|');
        if (fields.size() != 3 || !Holds(m_folder + fields[1]))
            continue;
        if (m_entries.try_emplace(fields[0], Entry{m_folder + fields[1], fields[2].toLongLong()}).second)
            m_owners.try_emplace(m_folder + fields[1], fields[0]);
    }
}

void CloudMediaIndex::Save()
{
    if (!std::exchange(m_changed, false))
        return;
    QString text;
    for (const auto& [key, entry] : m_entries) {
        const QString line = key + '|' + entry.path.mid(m_folder.size()) + '|' + QString::number(entry.lastUseMs);
        // An address may hold anything, also what would read back as other entries.
        if (Holds(entry.path) && line.count(u'|') == 2 && !line.contains(u'\n'))
            text += line + '\n';
    }
    if (!m_folder.isEmpty() && !AtomicFile::Write(m_folder + kIndexFile, text.toUtf8())) {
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
        m_entries.erase(found);
        return {};
    }
    found->second.lastUseMs = TimeAlgor::getMilliseconds();
    return found->second.path;
}

QString CloudMediaIndex::ClaimPath(const QString& address, const QString& subFolder)
{
    const QString key = U7FileUtility::GetFilePathFromUrl(address);
    const QString name = U7FileUtility::GetFileNameFromUrl(address);
    const QString folder = m_folder + '/' + subFolder + '/';
    const QString plain = folder + name;
    const QString distinct = folder + DistinctName(key, name);

    // Whatever lies there without an owner may be any address's. So are "", "." and "..", which name folders.
    const auto owner = m_owners.find(plain);
    const bool isFree = owner == m_owners.end() && !QFileInfo::exists(plain);
    const bool usePlain = isFree ? !m_owners.contains(distinct) : owner != m_owners.end() && owner->second == key;
    return m_owners.try_emplace(usePlain ? plain : distinct, key).first->first;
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
    m_owners.try_emplace(path, key);
    m_changed = true;
    // At once, because a file that a crash leaves unrecorded would never be used or trimmed again.
    Save();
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
            m_entries.erase(next->second);
            m_changed = true;
        }
    }
}
