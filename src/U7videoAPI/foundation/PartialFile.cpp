/*
 * Lets a writer fill a randomly named file beside the final one and then rename it into place.
 * Construction first clears abandoned files from the folder, then makes the optional record, the
 * folder handle and the claim, in that order. Commit renames through the folder handle, and
 * destruction removes whatever still bears the temporary name.
 */
#include "foundation/PartialFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace {

constexpr char kPrefix[] = ".partial-";

/// A new name in the folder of `finalPath`, after what killed writers left there is gone.
QString NewPartialPath(const QString& finalPath)
{
    const QFileInfo file(finalPath);
    const QDir folder = file.dir();
    PartialFile::RemoveAbandoned(folder.path());
    return folder.filePath(kPrefix + QUuid::createUuid().toString(QUuid::Id128) + '.' + file.suffix());
}

} // namespace

void PartialFile::RemoveAbandoned(const QString& folder)
{
    // The claims are matched, not the files: ".partial-1.mp4.lock" leads to ".partial-1.mp4",
    // which is removed while its lock is held here.
    LiveClaim::RemoveAbandoned(QDir(folder), QString(kPrefix) + '*',
                               [](const QString& path) { PartialFileRecord::RemovePartFile(path); });
}

void PartialFile::RemoveUnclaimedParts(const QString& folder, const std::function<bool(const QString& path)>& isKnown)
{
    const QDir dir(folder);
    for (const QFileInfo& part : dir.entryInfoList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden)) {
        // `isKnown` gets a cleaned absolute path and must compare in that form; without it every
        // ".part" file goes.
        if (!isKnown || !isKnown(QDir::cleanPath(part.absoluteFilePath())))
            QFile::remove(part.absoluteFilePath());
    }
}

PartialFile::PartialFile(const QString& finalPath, Recorded recorded)
    : m_finalPath(finalPath),
      m_path(NewPartialPath(finalPath)),
      m_record(recorded == Recorded::Yes ? std::make_optional<PartialFileRecord>(m_path) : std::nullopt),
      m_folder(platform::FolderHandle::OfFile(finalPath)),
      m_claim(m_path)
{
}

PartialFile::~PartialFile()
{
    // Runs before the members are destroyed, so the claim is still held while the file goes. After
    // a successful Commit the temporary name is already free.
    if (!m_folder.Remove(QFileInfo(m_path).fileName()))
        QFile::remove(m_path);
}

bool PartialFile::Commit()
{
    const QFileInfo final(m_finalPath);
    if (!m_folder.IsAt(final.absolutePath())) {
        qWarning("PartialFile: the folder of %s is no longer there", qPrintable(m_finalPath));
        return false;
    }
    return m_folder.Rename(QFileInfo(m_path).fileName(), final.fileName());
}
