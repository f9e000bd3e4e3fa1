#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// What lies where in a draft's folder. The folder may be one that the user picked and keeps other things in.
class DraftFolder {
public:
    explicit DraftFolder(QString path) : m_path(std::move(path)) {}

    /// The folder that holds the drafts: the one the user chose, else one named after the edition in the documents
    /// folder. Safe on any thread.
    static QString Root();
    /// The folder named after the edition in the documents folder: the drafts root of a run that chose none. What the
    /// program keeps beside the drafts (settings, font list, markers, media cache) lives in `Root()` all the same.
    static QString DefaultRoot();
    /// An empty path restores the default. Nothing is moved or created.
    static void SetRoot(const QString& root);
    /// The folders of all drafts below `root`; a draft inside a draft is not one.
    static QStringList FindAll(const QString& root);

    /// The scene file that is there; empty when the folder is no draft.
    QString FindProjectJson() const;
    /// The name that a new draft's scene file gets: the folder's own.
    QString NewSceneFile() const;

    QString ThumbnailFile() const { return m_path + "/Thumbnail.png"; }
    QString InfoFile() const { return m_path + "/ProjInfo.json"; }
    QString MediaFolder() const { return m_path + "/Medias"; }
    /// Where the enhanced copies of the draft's media go.
    QString EnhanceFolder() const { return MediaFolder() + "/enhance"; }
    QString TemplateFolder() const { return m_path + "/Template"; }
    QString AssetsFolder() const { return m_path + "/Assets"; }
    QString VoiceActingFolder() const { return AssetsFolder() + "/VoiceActing"; }
    QString AutoSaveFolder() const { return m_path + "/.autosave"; }
    QString AutoSaveFile() const { return AutoSaveFolder() + "/autosave.json"; }
    QString AutoSaveTemplateFolder() const { return AutoSaveFolder() + "/Template"; }

    /// Prepares any folder to hold a draft.
    bool Adopt() const;
    /// The draft's media stay when the draft is removed: a copy saved elsewhere still uses them.
    void KeepMedia() const;
    void RemoveAutoSave() const;
    /// Whether the media or voice folders hold a file: a copy, a result or a voice that the program made for the user,
    /// which `RemoveDraft` would take along. Hidden files (a marker, a file not yet whole) do not count, nor the files
    /// that `fetchable` finds can be fetched again, as copies of the cloud's library can.
    bool HoldsMadeFiles(const std::function<bool(const QString& file)>& fetchable) const;
    /// Removes the draft's own files, and the folder when that leaves it empty. Its template clips' files are the
    /// caller's to clear first (`TemplateClipFiles`), as only the scene file's reader knows them.
    void RemoveDraft(const QString& sceneFile) const;

private:
    /// Marks a media folder that was the user's before the draft came, or that another draft uses.
    QString ForeignMediaMarker() const { return MediaFolder() + "/.keep"; }

    QString m_path;
};
