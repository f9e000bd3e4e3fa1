/*
 * Searches an ordered list of folders for a model file and returns the cleaned path of the first
 * match, so an earlier folder hides a same-named file in a later one.
 */
#include "aimodels/U7FacePrivacyEngine.h"

#include "aimodels/U7ModelStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString U7FacePrivacyEngine::FindModelFile(const char* fileName)
{
    const QString name = QString::fromUtf8(fileName ? fileName : "");
    if (name.isEmpty())
        return {};
    QStringList folders{U7ModelStore::ModelDir()};
    if (QCoreApplication::instance()) {
        const QDir program(QCoreApplication::applicationDirPath());
        folders << program.filePath("models");
        for (const char* above : {"../../3rdParty/models", "../../../3rdParty/models", "../../../../3rdParty/models"})
            folders << program.absoluteFilePath(above);
    }
    folders << QDir::current().filePath("models");
    // An empty folder is skipped because QDir takes it for the working folder, which would then be
    // searched out of turn.
    for (const QString& folder : folders) {
        const QString candidate = QDir(folder).filePath(name);
        if (!folder.isEmpty() && QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}
