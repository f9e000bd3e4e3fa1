/*
 * Gives a writer a temporary name beside the final one and puts the finished file in place with
 * one rename. Construction picks the name, records it and takes hold of the folder, in the order
 * of the members, before Open can make anything. The destructor's body removes an uncommitted file
 * while its entry still stands, as members are destroyed after it.
 */
#include "PartialFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

/// Read where the system tells it: asking umask() for it sets it, which another thread could see meanwhile.
unsigned ProcessUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            // Octal: "Umask: 0022" gives 022, from which UsualMode makes 0666 & ~022 = 0644.
            const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mask;
        }
    }
    return 022;
}

} // namespace

void PartialFile::RemoveAbandoned(const QString& folder)
{
    PartialFileRecord::RemoveAbandoned(folder);
}

void PartialFile::RemoveUnclaimedParts(const QString& folder, const std::function<bool(const QString& path)>& isKnown)
{
    const QDir dir(folder);
    for (const QFileInfo& part : dir.entryInfoList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden)) {
        if (!isKnown || !isKnown(QDir::cleanPath(part.absoluteFilePath())))
            QFile::remove(part.absoluteFilePath());
    }
}

unsigned PartialFile::UsualMode()
{
    return 0666U & ~ProcessUmask();
}

PartialFile::PartialFile(const QString& finalPath)
    : m_finalPath(finalPath),
      m_path(PartialFileRecord::NewPartPath(finalPath)),
      m_record(m_path),
      m_folder(platform::FolderHandle::OfFile(finalPath))
{
}

PartialFile::~PartialFile()
{
    if (m_committed)
        return;
    // The folder handle comes first, since the path no longer leads to the file once the folder
    // has moved.
    if (!m_folder.Remove(QFileInfo(m_path).fileName()))
        QFile::remove(m_path);
}

std::unique_ptr<QFile> PartialFile::Open(QString* error) const
{
    auto file = std::make_unique<QFile>(m_path);
    // NewOnly refuses a name that exists, so a second Open fails instead of emptying what the
    // first wrote.
    if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return file;
    if (error)
        *error = file->errorString();
    return nullptr;
}

bool PartialFile::Commit(Mode mode)
{
    return CommitAs(m_finalPath, mode);
}

bool PartialFile::CommitAs(const QString& finalPath, Mode mode)
{
    const QFileInfo final(finalPath);
    if (m_committed || !m_folder.IsAt(final.absolutePath())) {
        qWarning("PartialFile: the folder of %s is not the one that the file was written in", qPrintable(finalPath));
        return false;
    }
    // Set before the rename, so that the final name never appears with the writer's own mode.
    if (mode == Mode::Usual && ::chmod(QFile::encodeName(m_path).constData(), UsualMode()) != 0) {
        qWarning("PartialFile: %s was not written", qPrintable(m_path));
        return false;
    }
    // A failed rename leaves this false, so the destructor still removes the file.
    m_committed = m_folder.Rename(QFileInfo(m_path).fileName(), final.fileName());
    return m_committed;
}
