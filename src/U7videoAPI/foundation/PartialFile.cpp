#include "foundation/PartialFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>

PartialFile::PartialFile(const QString& finalPath) : m_finalPath(finalPath)
{
    const QFileInfo file(finalPath);
    m_path = file.dir().filePath(".partial-" + QUuid::createUuid().toString(QUuid::Id128) + '.' + file.suffix());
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
