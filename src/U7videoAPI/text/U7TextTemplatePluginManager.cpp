/*
 * Finds text templates in two folders, one beside the executable and one in the user's application
 * data, and saves, renames and removes the presets in the second. A scan turns each subfolder that
 * has a template or config file into a record, and lookups read those records by id. A change goes
 * to disk first, then the records are dropped, and only then is presetsChanged emitted, so a
 * listener that looks something up gets the new state.
 */
#include "text/U7TextTemplatePluginManager.h"

#include "foundation/U7ProcessUtil.h"
#include "plugins/kit/Manifest.h"
#include "text/template/TemplateFolder.h"
#include "text/template/UserPresetWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace TextTemplate;

U7TextTemplatePluginManager* U7TextTemplatePluginManager::GetInstance()
{
    static U7TextTemplatePluginManager manager;
    return &manager;
}

U7TextTemplatePluginManager::U7TextTemplatePluginManager()
    : PluginRegistry(U7ProcessUtil::getExecutablePath() + "/TextTemplatePlugin")
{
}

QString U7TextTemplatePluginManager::GetUserPresetRootDir() const
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without an application data location the presets go beside the executable.
    return QDir(data.isEmpty() ? U7ProcessUtil::getExecutablePath() : data).filePath("text-template-preset");
}

void U7TextTemplatePluginManager::Reload()
{
    Unload();
}

QStringList U7TextTemplatePluginManager::GetPluginList(bool userPresets) const
{
    return ListWhere([&](const TextTemplateDesc& desc) { return desc.isUserPreset == userPresets; });
}

QString U7TextTemplatePluginManager::GetDirectory(const QString& id) const
{
    return Field(id, &TextTemplateDesc::folder);
}

QString U7TextTemplatePluginManager::GetThumbPath(const QString& id) const
{
    return Field(id, &TextTemplateDesc::gif);
}

QString U7TextTemplatePluginManager::EnglishName(const QString& id) const
{
    const QString name = Field(id, &TextTemplateDesc::nameEn);
    return name.isEmpty() ? id : name;
}

bool U7TextTemplatePluginManager::SaveUserPreset(U7TextClip* clip)
{
    if (!clip || !WriteUserPreset(*clip, GetUserPresetRootDir()))
        return false;
    Reload();
    Q_EMIT presetsChanged();
    return true;
}

bool U7TextTemplatePluginManager::RenameUserPreset(const QString& id, const QString& name)
{
    {
        // Held from the check of the taken names until the reload, so that a second rename sees
        // the result of the first. The signal waits for the unlock: the mutex is not recursive,
        // and a listener may itself rename.
        const QMutexLocker lock(&m_renames);
        const QString directory = GetDirectory(id);
        if (name.trimmed().isEmpty() || !HasPlugin(id) || !IsUserPresetDirectory(directory))
            return false;
        // The preset's own names do not count as taken, so giving it the name it already has adds
        // no number.
        const QString unique = UniqueUserPresetName(name.trimmed(), id);
        const QString path = QDir(directory).filePath(kConfigFile);
        Manifest::Json config = Manifest::ReadFile(path);
        if (!config.is_object())
            config = Manifest::Json::object();
        config["name"] = unique.toStdString();
        // Both names are written, since the scan reads each by itself and an old "name-cn" would
        // keep the former name.
        config["name-cn"] = unique.toStdString();
        if (!Manifest::WriteFile(path, config))
            return false;
        // The next lookup reads the names back from the file.
        Reload();
    }
    Q_EMIT presetsChanged();
    return true;
}

bool U7TextTemplatePluginManager::RemoveUserPreset(const QString& id)
{
    const QString directory = GetDirectory(id);
    if (!IsUserPresetDirectory(directory) || !QDir(directory).removeRecursively())
        return false;
    Reload();
    Q_EMIT presetsChanged();
    return true;
}

bool U7TextTemplatePluginManager::IsUserPresetDirectory(const QString& path) const
{
    // Links are followed: a preset that links to some other folder must not have that folder emptied.
    const QString root = QFileInfo(GetUserPresetRootDir()).canonicalFilePath();
    // A path that does not exist has an empty canonical path and is refused. The slash keeps out
    // the root itself and its neighbours: with the root /a/preset, /a/preset/x passes and
    // /a/preset2/x does not.
    return !root.isEmpty() && QFileInfo(path).canonicalFilePath().startsWith(root + u'/');
}

void U7TextTemplatePluginManager::Scan(PluginTable<TextTemplateDesc>& table) const
{
    // Shipped templates go first, so in a clash it is the preset whose id changes: two folders
    // named Wave become Wave and Wave#preset.
    ScanTemplateFolder(GetPluginRootDir(), false, table);
    ScanTemplateFolder(GetUserPresetRootDir(), true, table);
}

void U7TextTemplatePluginManager::ScanTemplateFolder(const QString& root, bool userPresets,
                                                     PluginTable<TextTemplateDesc>& table)
{
    for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(root + u'/' + name);
        if (!folder.exists(kTemplateFile) && !folder.exists(kConfigFile))
            continue;
        // Like every plug-in's manifest, but a folder whose manifest is missing or broken is still a template.
        const Manifest::Json config = Manifest::ReadFile(folder.filePath(kConfigFile));
        TextTemplateDesc desc;
        desc.name = table.plugins.contains(name) ? name + "#preset" : name;
        desc.folder = QDir::cleanPath(folder.absolutePath());
        desc.nameEn = Manifest::TextIf(config, {"name"}).value_or(name);
        // Without the key the folder's name is used, while a key with no usable text falls back to
        // nameEn below. A folder w1 whose config has only the name Wave gets nameEn Wave and
        // nameCn w1.
        desc.nameCn = config.is_object() && config.contains("name-cn")
                          ? Manifest::TextIf(config, {"name-cn"}).value_or(QString())
                          : name;
        if (desc.nameCn.isEmpty())
            desc.nameCn = desc.nameEn;
        if (folder.exists(kThumbFile))
            desc.gif = desc.folder + u'/' + kThumbFile;
        desc.isUserPreset = userPresets;
        table.Add(desc);
    }
}

QString U7TextTemplatePluginManager::UniqueUserPresetName(const QString& name, const QString& ignoredId) const
{
    QStringList taken;
    for (const QString& id : GetPluginList(true)) {
        if (id != ignoredId)
            taken << Field(id, &TextTemplateDesc::nameEn) << Field(id, &TextTemplateDesc::nameCn);
    }
    QString candidate = name;
    // When Title and Title 2 are both taken, the result is Title 3.
    for (int number = 2; taken.contains(candidate); ++number)
        candidate = name + u' ' + QString::number(number);
    return candidate;
}
