#pragma once

#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7SceneSaveContext.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

/// The folder of "tpl_<track>_<clip>.cpl" files that belongs to one scene file.
///
/// The scene file and these files name each other by position, so they must change as one. A save therefore writes
/// the new files into a hidden sub-folder named after the digest of the new scene text, then replaces the scene file,
/// and only then moves them into place. Whenever the process dies, the scene file that is there tells which of the
/// files are its own.
class TemplateClipFiles {
public:
    struct Loaded {
        std::vector<U7SceneLoadContext::TemplateClipContent> contents;
        /// False when some file, or some of the media in one, could not be read.
        bool whole = true;
    };

    explicit TemplateClipFiles(QString folder) : m_folder(std::move(folder)) {}

    /// Unpacks the files that belong to a scene file with this text. Changes nothing in the folder.
    Loaded LoadTemplates(QByteArrayView sceneText) const;
    /// Copies the files into the sub-folder "Backup", which no save touches. Equal contents are kept once.
    bool BackUp() const;
    /// Replaces the scene file and the template clip files together; on false the old ones stand.
    bool SaveWithScene(const QString& sceneFile, QByteArrayView sceneText,
                       const std::vector<U7SceneSaveContext::TemplateClipContent>& contents) const;
    /// Removes what a save puts into the folder, and nothing else.
    void Clear() const;

private:
    QString StagingFolder(QByteArrayView sceneText) const;
    bool FinishInterruptedSave(const QString& sceneFile) const;
    bool MoveIntoPlace(const QString& stagingFolder) const;
    void RemoveStagingFolders() const;
    void RemoveFilesExcept(const QStringList& kept) const;

    QString m_folder;
};
