#include "foundation/PartialFileRecord.h"

#include "PlatformLock.h"
#include "PlatformPaths.h"
#include "foundation/AtomicFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

constexpr char kFolder[] = "unfinished-files";
constexpr char kEntrySuffix[] = ".entry";
/// The names that part files are given. An entry that names anything else is not one of ours, and is dropped.
constexpr char kPartPrefix[] = ".partial-";

QDir RecordFolder()
{
    QDir folder(platform::DataFolder());
    folder.mkpath(kFolder);
    return QDir(folder.filePath(kFolder));
}

/// Removes the part file at `part` when its writer has ended. True when nothing of it is left to come back for: the
/// file and its claim are gone, or there never were any.
bool RemovePartOfEndedWriter(const QString& part)
{
    const QString claim = LiveClaim::FileOf(part);
    if (!QFileInfo(part).fileName().startsWith(kPartPrefix))
        return true;
    // A part file is never there without its claim, so a file of that name without one is someone else's.
    if (!QFileInfo::exists(claim))
        return true;
    const std::unique_ptr<platform::FileLock> lock = platform::FileLock::TryTakeExisting(claim);
    if (!lock)
        return false;
    if (!PartialFileRecord::RemovePartFile(part)) {
        qWarning() << "PartialFileRecord: cannot remove" << part;
        return false;
    }
    // The lock removes its file as it goes.
    return true;
}

} // namespace

PartialFileRecord::PartialFileRecord(const QString& partPath)
{
    RemoveAbandoned();
    const QDir folder = RecordFolder();
    const QString entry = folder.filePath(QUuid::createUuid().toString(QUuid::Id128) + kEntrySuffix);
    m_claim.emplace(entry);
    if (!m_claim->IsHeld() || !AtomicFile::Write(entry, QFileInfo(partPath).absoluteFilePath().toUtf8())) {
        qWarning() << "PartialFileRecord: cannot record" << partPath << "in" << folder.path();
        m_claim.reset();
        return;
    }
    m_entry = entry;
}

PartialFileRecord::~PartialFileRecord()
{
    if (!m_entry.isEmpty())
        QFile::remove(m_entry);
}

bool PartialFileRecord::RemovePartFile(const QString& part)
{
    const QFileInfo file(part);
    // A download into the part file writes beside it first, under the part file's name, a random part and ".part",
    // and gives it the part file's name only when whole.
    for (const QFileInfo& download :
         file.dir().entryInfoList({file.fileName() + ".??????.part"}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!QFile::remove(download.filePath()))
            qWarning() << "PartialFileRecord: cannot remove" << download.filePath();
    }
    return !file.isFile() || QFile::remove(part);
}

void PartialFileRecord::RemoveAbandoned()
{
    const QDir folder = RecordFolder();
    const QStringList entries = folder.entryList({QString("*") + kEntrySuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : entries) {
        const QString entry = folder.filePath(name);
        // Held for as long as its writer lives; taken here, it is given up, and its file removed, once the entry is
        // dealt with.
        const std::unique_ptr<platform::FileLock> writer = platform::FileLock::TryTake(LiveClaim::FileOf(entry));
        if (!writer)
            continue;
        QFile file(entry);
        // Gone meanwhile: its writer ended in the ordinary way.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString part = QString::fromUtf8(file.readAll());
        file.close();
        if (RemovePartOfEndedWriter(part))
            QFile::remove(entry);
    }
}
