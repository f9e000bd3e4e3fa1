#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>

#include <optional>
#include <vector>

class U7TextClip;

/// The text templates that ship with the program, and the presets that the user has saved from text clips. The folders
/// are read on first use. Lives until the process ends; lookups are safe on any thread.
class U7TextTemplatePluginManager : public QObject {
    Q_OBJECT

public:
    struct TemplateDesc {
        QString id; ///< The folder's name; a preset named like a shipped template gets "#preset" added.
        QString directory;
        QString name;
        QString nameCn;
        QString thumbPath; ///< Empty when there is none.
        bool isUserPreset = false;
    };

    static U7TextTemplatePluginManager* GetInstance();

    QString GetPluginRootDir() const;
    QString GetUserPresetRootDir() const;
    /// The next lookup reads the folders again.
    void Reload();

    /// The ids of the presets or of the shipped templates, in the order of their folders' names.
    QStringList GetPluginList(bool userPresets);
    /// Both are empty for an unknown id.
    QString GetDirectory(const QString& id);
    QString GetThumbPath(const QString& id);
    /// The id itself when it is unknown.
    QString GetDisplayName(const QString& id, bool english);

    /// Saves the clip's words, style, keyframes, animations and media as a new preset.
    bool SaveUserPreset(U7TextClip* clip);
    /// A name that another preset has gets a number added.
    bool RenameUserPreset(const QString& id, const QString& name);
    bool RemoveUserPreset(const QString& id);

Q_SIGNALS:
    void presetsChanged();

private:
    U7TextTemplatePluginManager() = default;

    std::vector<TemplateDesc>& LoadIfNeededUnlocked();
    void ScanTemplateFolder(const QString& root, bool userPresets);
    TemplateDesc* FindUnlocked(const QString& id);
    TemplateDesc Find(const QString& id);
    bool IsUserPresetDirectory(const QString& path) const;
    QString UniqueUserPresetNameUnlocked(const QString& name, const QString& ignoredId);

    QMutex m_mutex;
    std::optional<std::vector<TemplateDesc>> m_templates;
};
