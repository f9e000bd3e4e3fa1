#pragma once

#include "foundation/AtomicFile.h"
#include "foundation/U7FileUtility.h"

#include <QJsonDocument>
#include <QJsonObject>

/// Empty for a file that is missing or holds anything but an object.
inline QJsonObject ReadJsonObject(const QString& path)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(U7FileUtility::ReadFileToString(path))).object();
}

/// Indented. On failure an existing file keeps its contents.
inline bool WriteJsonObject(const QString& path, const QJsonObject& object)
{
    return AtomicFile::Write(path, QJsonDocument(object).toJson());
}
