/*
 * Derives the places of a draft's files from its folder path, finds the drafts below a root, and
 * removes a draft's files. A folder counts as a draft when FindProjectJson finds a scene file in
 * it; FindAll and Adopt both rest on that test. Adopt and KeepMedia leave a marker in the media
 * folder, and RemoveDraft later goes by it to decide whether that folder is deleted. The chosen
 * root is shared by the whole process and guarded by its own mutex.
 */
#include "clipmodel/DraftFolder.h"

#include "AtomicFile.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/ServiceSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QStandardPaths>

#include <mutex>
#include <tuple>

namespace {

std::mutex s_rootMutex;
QString s_chosenRoot;

/// Hidden folders are left out; the root keeps its caches and the session in such.
void ScanSubFolders(const QString& folder, QSet<QString>& visited, QStringList& drafts)
{
    for (const QFileInfo& child : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Links may lead in a circle.
        if (visited.contains(child.canonicalFilePath()))
            continue;
        visited.insert(child.canonicalFilePath());
        if (DraftFolder(child.absoluteFilePath()).FindProjectJson().isEmpty())
            ScanSubFolders(child.absoluteFilePath(), visited, drafts);
        else
            drafts << child.absoluteFilePath();
    }
}

QString NameOf(const QString& folder)
{
    // absolutePath drops a trailing slash; without that, `/a/Trip/` would give an empty name
    // instead of `Trip`.
    return QFileInfo(QDir(folder).absolutePath()).fileName();
}

} // namespace

QString DraftFolder::Root()
{
    const std::lock_guard lock(s_rootMutex);
    if (!s_chosenRoot.isEmpty())
        return s_chosenRoot;
    return DefaultRoot();
}

QString DraftFolder::DefaultRoot()
{
    return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0) +
           (ServiceSettings::Current().edition() == u"EC" ? "/veldra_cormy" : "/veldra");
}

void DraftFolder::SetRoot(const QString& root)
{
    const std::lock_guard lock(s_rootMutex);
    s_chosenRoot = root;
}

QStringList DraftFolder::FindAll(const QString& root)
{
    // The root itself counts as visited, so a link below it that leads back is not scanned again.
    QSet<QString> visited{QFileInfo(root).canonicalFilePath()};
    QStringList drafts;
    ScanSubFolders(root, visited, drafts);
    return drafts;
}

QString DraftFolder::NewSceneFile() const
{
    return QDir(m_path).absolutePath() + '/' + NameOf(m_path) + ".json";
}

QString DraftFolder::FindProjectJson() const
{
    if (m_path.isEmpty())
        return {};
    if (QFileInfo(NewSceneFile()).isFile())
        return NewSceneFile();
    // baseName ends at the first dot, so in a folder `Trip` the file `Trip.old.json` is accepted
    // and `Trip2.json` is not.
    for (const QFileInfo& file : QDir(m_path).entryInfoList({"*.json"}, QDir::Files | QDir::CaseSensitive)) {
        if (file.baseName() == NameOf(m_path) && file.baseName() != u"ProjInfo")
            return file.absoluteFilePath();
    }
    return {};
}

bool DraftFolder::Adopt() const
{
    // This has to run before the scene file is written: once one is there, the media folder is
    // taken for the draft's own and gets no marker.
    const bool hasForeignMedia = FindProjectJson().isEmpty() && QFileInfo(MediaFolder()).isDir();
    return (!hasForeignMedia || AtomicFile::Write(ForeignMediaMarker(), QByteArrayView())) &&
           DirectoryUtility::createDirectory(AssetsFolder());
}

void DraftFolder::KeepMedia() const
{
    if (QFileInfo(MediaFolder()).isDir())
        std::ignore = AtomicFile::Write(ForeignMediaMarker(), QByteArrayView());
}

void DraftFolder::RemoveAutoSave() const
{
    // The scene file first, so that a half-removed autosave is never offered.
    QFile::remove(AutoSaveFile());
    DirectoryUtility::removeDirectory(AutoSaveFolder());
}

bool DraftFolder::HoldsMadeFiles(const std::function<bool(const QString& file)>& fetchable) const
{
    for (const QString& folder : {MediaFolder(), VoiceActingFolder()}) {
        for (QDirIterator files(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             files.hasNext();) {
            // Without a `fetchable`, any file found counts. The first one that counts ends the
            // walk.
            if (const QString file = files.next(); !fetchable || !fetchable(file))
                return true;
        }
    }
    return false;
}

void DraftFolder::RemoveDraft(const QString& sceneFile) const
{
    for (const QString& file : {sceneFile, ThumbnailFile(), InfoFile()})
        QFile::remove(file);
    RemoveAutoSave();
    DirectoryUtility::removeDirectory(VoiceActingFolder());
    // Removing the marker is also the test for it: success means that it was there, and the media
    // folder then stays.
    if (!QFile::remove(ForeignMediaMarker()))
        DirectoryUtility::removeDirectory(MediaFolder());
    // These fail for a folder that still holds anything.
    for (const QString& folder : {TemplateFolder(), AssetsFolder(), m_path})
        QDir().rmdir(folder);
}
