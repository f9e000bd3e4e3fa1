#include "PartialFileRecord.h"

#include "PlatformLock.h"
#include "PlatformPaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace {

constexpr char kFolder[] = "unfinished-files";
constexpr char kEntrySuffix[] = ".entry";
constexpr char kPartPrefix[] = ".partial-";

QDir RecordFolder()
{
    QDir folder(platform::DataFolder());
    folder.mkpath(kFolder);
    return QDir(folder.filePath(kFolder));
}

/// The names that part files are given: the prefix, 32 hexadecimal digits and the final file's suffix. An entry that
/// names anything else, such as one cut short by a crash while it was written, is not one of ours, and is dropped.
bool IsPartName(const QString& name)
{
    static const QRegularExpression kPartName(QStringLiteral("^\\.partial-[0-9a-f]{32}(\\.[^/]*)?$"));
    return kPartName.match(name).hasMatch();
}

/// Removes a part file whose writer has ended, with what a download into it left beside it: the part file's name, a
/// random part and ".part", which takes the part file's name only when whole. True when nothing of it is left.
bool RemovePartFile(const QString& part)
{
    const QFileInfo file(part);
    if (!IsPartName(file.fileName()))
        return true;
    for (const QFileInfo& download :
         file.dir().entryInfoList({file.fileName() + ".??????.part"}, QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!QFile::remove(download.filePath()))
            qWarning() << "PartialFileRecord: cannot remove" << download.filePath();
    }
    if (!file.exists() && !file.isSymLink())
        return true;
    if (QFile::remove(part))
        return true;
    qWarning() << "PartialFileRecord: cannot remove" << part;
    return false;
}

/// Writes the entry at a name of its own. Not through an atomic writer, which keeps its own part files in this record:
/// a torn entry names no part file, and goes as one that is not ours.
bool WriteEntry(const QString& entry, const QString& part)
{
    QFile file(entry);
    const QByteArray contents = part.toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(contents) == contents.size() &&
           file.flush();
}

} // namespace

QString PartialFileRecord::NewPartPath(const QString& finalPath)
{
    const QFileInfo file(finalPath);
    const QString suffix = file.suffix();
    return file.dir().filePath(kPartPrefix + QUuid::createUuid().toString(QUuid::Id128) +
                               (suffix.isEmpty() ? QString() : '.' + suffix));
}

PartialFileRecord::PartialFileRecord(const QString& partPath)
{
    RemoveAbandoned();
    const QDir folder = RecordFolder();
    const QString entry = folder.filePath(QUuid::createUuid().toString(QUuid::Id128) + kEntrySuffix);
    m_claim.emplace(entry);
    if (!m_claim->IsHeld() || !WriteEntry(entry, QFileInfo(partPath).absoluteFilePath())) {
        qWarning() << "PartialFileRecord: cannot record" << partPath << "in" << folder.path();
        QFile::remove(entry);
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

void PartialFileRecord::RemoveAbandoned(const QString& folder)
{
    const QDir record = RecordFolder();
    const QString within = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QStringList entries = record.entryList({QString("*") + kEntrySuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : entries) {
        const QString entry = record.filePath(name);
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
        if (!within.isEmpty() && QFileInfo(part).absolutePath() != within)
            continue;
        if (RemovePartFile(part))
            QFile::remove(entry);
    }
}
