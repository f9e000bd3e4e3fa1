#include "foundation/PartialFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

#include <filesystem>

namespace {

constexpr char kPrefix[] = ".partial-";
constexpr char kClaimSuffix[] = ".lock";

QString ClaimOf(const QString& path)
{
    return path + kClaimSuffix;
}

/// Files whose claim can be taken belong to a writer that has gone: its lock is free and its process has ended.
void RemoveAbandoned(const QDir& folder)
{
    const QStringList claims = folder.entryList({QString(kPrefix) + '*' + kClaimSuffix}, QDir::Files | QDir::Hidden);
    for (const QString& name : claims) {
        QLockFile claim(folder.filePath(name));
        // Age says nothing here: an export of a long film holds its claim for hours.
        claim.setStaleLockTime(0);
        if (!claim.tryLock(0))
            continue;
        QFile::remove(folder.filePath(name.chopped(std::size(kClaimSuffix) - 1)));
        claim.unlock();
    }
}

} // namespace

PartialFile::PartialFile(const QString& finalPath) : m_finalPath(finalPath)
{
    const QFileInfo file(finalPath);
    const QDir folder = file.dir();
    RemoveAbandoned(folder);
    m_path = folder.filePath(kPrefix + QUuid::createUuid().toString(QUuid::Id128) + '.' + file.suffix());
    // Taken before the file exists, so that no other writer ever sees the file without it. A folder where the claim
    // cannot be made (missing, read-only) cannot hold the file either.
    m_claim = std::make_unique<QLockFile>(ClaimOf(m_path));
    if (!m_claim->tryLock(0))
        m_claim.reset();
}

PartialFile::~PartialFile()
{
    QFile::remove(m_path);
}

bool PartialFile::Commit()
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(m_path).toStdString(), QFile::encodeName(m_finalPath).toStdString(),
                            error);
    return !error;
}
