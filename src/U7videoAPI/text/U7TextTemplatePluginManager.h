#pragma once

#include "plugins/kit/PluginRegistry.h"

#include <QMutex>
#include <QObject>
#include <QStringList>

class U7TextClip;

/// A text template: its folder, with "template.json", and "config.json" for its names. `name` is the folder's name, and
/// a preset named like a shipped template gets "#preset" added; `gif` is the thumbnail.
struct TextTemplateDesc : PluginDesc {
    QString nameEn;
    bool isUserPreset = false;
};

/// The text templates that ship with the program, and the presets that the user has saved from text clips. The folders
/// are read on first use, as every plug-in registry reads its folder. Lives until the process ends; lookups are safe
/// on any thread.
class U7TextTemplatePluginManager : public QObject, public PluginRegistry<TextTemplateDesc> {
    Q_OBJECT

public:
    static U7TextTemplatePluginManager* GetInstance();

    /// The id itself when it is unknown.
    using PluginRegistry::GetDisplayName;
    using PluginRegistry::GetPluginRootDir;
    QString GetUserPresetRootDir() const;
    /// The next lookup reads the folders again.
    void Reload();

    /// The ids of the presets or of the shipped templates, in the order of their folders' names.
    QStringList GetPluginList(bool userPresets) const;
    /// Both are empty for an unknown id.
    QString GetDirectory(const QString& id) const;
    QString GetThumbPath(const QString& id) const;

    /// Saves the clip's words, style, keyframes, animations and media as a new preset.
    bool SaveUserPreset(U7TextClip* clip);
    /// A name that another preset has gets a number added.
    bool RenameUserPreset(const QString& id, const QString& name);
    bool RemoveUserPreset(const QString& id);

Q_SIGNALS:
    void presetsChanged();

private:
    U7TextTemplatePluginManager();

    void Scan(PluginTable<TextTemplateDesc>& table) const override;
    QString EnglishName(const QString& id) const override;
    static void ScanTemplateFolder(const QString& root, bool userPresets, PluginTable<TextTemplateDesc>& table);
    bool IsUserPresetDirectory(const QString& path) const;
    QString UniqueUserPresetName(const QString& name, const QString& ignoredId) const;

    /// Keeps two renames from giving the same name.
    QMutex m_renames;
};
