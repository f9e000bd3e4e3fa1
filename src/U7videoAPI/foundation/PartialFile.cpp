#include "foundation/PartialFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>

namespace {

constexpr char kPrefix[] = ".partial-";

/// A new name in the folder of `finalPath`, after what killed writers left there is gone.
QString NewPartialPath(const QString& finalPath)
{
    const QFileInfo file(finalPath);
    const QDir folder = file.dir();
    LiveClaim::RemoveAbandoned(folder, QString(kPrefix) + '*', [](const QString& path) { QFile::remove(path); });
    return folder.filePath(kPrefix + QUuid::createUuid().toString(QUuid::Id128) + '.' + file.suffix());
}

} // namespace

PartialFile::PartialFile(const QString& finalPath)
    : m_finalPath(finalPath), m_path(NewPartialPath(finalPath)), m_claim(m_path)
{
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
