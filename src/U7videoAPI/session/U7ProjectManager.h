#pragma once

#include "foundation/FileStamp.h"
#include "session/U7Scene.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

/// Knows where drafts live, and creates, opens, saves, autosaves and closes the one that is open.
/// Process-wide; GUI thread.
class U7ProjectManager : public QObject {
    Q_OBJECT

public:
    /// The texts of the question whether to recover an autosave.
    struct AutoSaveQuestion {
        QString title;
        QString text;
        QString ignoreLabel;
        QString applyLabel; ///< The default button.
    };
    /// True applies the autosave.
    using AutoSavePrompt = std::function<bool(const AutoSaveQuestion&)>;
    /// When a draft's scene file was last written, and the draft's folder.
    using DraftEntry = std::pair<std::filesystem::file_time_type, QString>;

    static U7ProjectManager& Instance();
    static void Destroy();

    U7ProjectManager();

    // The drafts root.

    /// Safe on any thread.
    static QString DefaultProjectRoot();
    /// An empty path restores the default. Nothing is moved or created.
    static void SetDefaultRoot(const QString& root);
    /// Appends every draft under the root, newest first.
    static void GetProjectDirs(std::vector<DraftEntry>& drafts);
    /// Milliseconds; 0 when unknown.
    static int GetDurationTime(const QString& folder);
    static QString GetThumbnailFile(const QString& folder);

    static bool IsAppFirstLoad();
    static void MarkAppLoaded();
    static bool ShouldShowNewUserOnboarding();
    static void MarkNewUserOnboardingFinished();

    static bool ReadJson(const QString& path, nlohmann::json& value);
    static bool SaveJson(const QString& path, const nlohmann::json& value);

    // The open draft. Each way of opening one closes the last, and after a failure none is open.

    /// Under the root; a name that is taken gets a number.
    bool CreateProject(const QString& name, const QString& user);
    /// `token` is the user's access token, for cloud media.
    U7Scene::LoadError OpenProject(const QString& folder, const QString& token);
    /// A new draft under the root with the content of a ".tpl" file.
    U7Scene::LoadError OpenTemplate(const QString& name, const QString& templateFile, const QString& token);
    /// False when no draft is open or it could not be written; the files and the autosave then stay as they were. Also
    /// false, with nothing written, when the scene file is no longer what this draft read or last wrote there (another
    /// editor saved the draft meanwhile): see `SceneChangedElsewhere`.
    bool SaveProject();
    /// Whether the open draft's scene file now holds what someone else wrote since this draft read or last wrote it.
    /// A file that is gone, or that was only touched, is not changed.
    bool SceneChangedElsewhere() const;
    /// Lets the next save write over the scene file as it is now, as the user chose.
    void OverwriteSceneChangedElsewhere() { m_sceneSeen.reset(); }
    /// Goes on in `folder`; media are not copied. After a failure the draft is still in its old folder.
    bool SaveProjectAs(const QString& folder);
    /// Without saving.
    void CloseProject();
    /// Deletes the draft's own files, and its folder when nothing else is in it. Deletes nothing once another editor
    /// has saved the draft or written its autosave since this one read or last wrote them; the draft is closed either
    /// way.
    void ClearProject();
    /// Whether the open draft has nothing that a clear would lose: no track, nothing in its media panel, and no file
    /// in its folder that the program made for the user (a repaired video, a downloaded voice).
    bool HoldsNothing() const;

    /// Whether a draft is open: none before the first open, after a close or after a failed open.
    bool IsOpen() const { return m_isOpen; }
    /// The folder of the open draft, or of the one just closed; empty after a failed open.
    QString GetProjectPath() const { return m_folder; }
    /// The folder of the draft's template clip files, created when missing; `clear` removes those files.
    QString GetProjectTemplatePath(bool clear = false) const;
    QString GetVoiceActingDir() const;

    // The autosave.

    /// Counts from the next open or save.
    void SetAutoSave(bool on) { m_autoSaveEnabled = on; }
    /// Without a prompt, as under a script, an autosave is ignored.
    void SetAutoSavePrompt(AutoSavePrompt prompt) { m_autoSavePrompt = std::move(prompt); }
    /// Keeps the timer from saving while the draft is in a passing state, as while the editor exports it. Any thread.
    /// An export's stage holds the timer besides, for as long as it lives.
    void HoldAutoSave(bool hold) { m_autoSaveHeld = hold; }
    /// Whether the timer leaves the draft alone now: it is held, or an export's stage lives.
    bool AutoSaveHeld() const;
    /// What the timer does once a minute. False, with nothing written, also when the autosave file is no longer the one
    /// this draft found or last wrote, as when another editor has the same draft open.
    bool AutoSave();

Q_SIGNALS:
    void ProjectJsonPathChanged(const QString& sceneFile);
    void projectAboutToClose();

private:
    void UseFolder(const QString& folder, const QString& sceneFile);
    /// Closes a draft that never opened, and forgets its folder.
    void Abandon();
    bool BeginNewDraft(const QString& name, const QString& user);
    /// Deletes a new draft that could not be filled or saved.
    void DiscardNewDraft();
    void StampAsNew(const QString& user);
    U7Scene::LoadError LoadDraft(const QString& token);
    /// Whether there is an autosave and the user wants it.
    bool CheckAutoSave() const;
    void StartAutoSave();
    /// The thumbnail and the length, which the list of drafts shows.
    void SaveSummary() const;

    /// A file as this draft read or wrote it; an absent stamp for one that was not there.
    struct SeenFile {
        FileStamp stamp;
        QByteArray digest;
    };
    static SeenFile SeenNow(const QString& path);
    /// Whether `path` holds other bytes than `seen` found there; never for a file that is gone, nor without `seen`.
    static bool ChangedSince(const std::optional<SeenFile>& seen, const QString& path);
    /// Removes the autosave unless another editor wrote it.
    void RemoveOwnAutoSave() const;

    U7Scene m_scene;
    QString m_folder;
    QString m_sceneFile;
    bool m_isOpen = false;
    bool m_autoSaveEnabled = true;
    AutoSavePrompt m_autoSavePrompt;
    std::atomic<bool> m_autoSaveHeld = false;
    QTimer m_autoSaveTimer;
    /// The scene file as last read or written; none for a draft that has not written it yet.
    std::optional<SeenFile> m_sceneSeen;
    std::optional<SeenFile> m_autoSaveSeen;
};
