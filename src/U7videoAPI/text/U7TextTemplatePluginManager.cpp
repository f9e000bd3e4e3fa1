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

QString U7TextTemplatePluginManager::GetPluginRootDir() const
{
    return U7ProcessUtil::getExecutablePath() + "/TextTemplatePlugin";
}

QString U7TextTemplatePluginManager::GetUserPresetRootDir() const
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(data.isEmpty() ? U7ProcessUtil::getExecutablePath() : data).filePath("text-template-preset");
}

void U7TextTemplatePluginManager::Reload()
{
    const QMutexLocker lock(&m_mutex);
    m_templates.reset();
}

QStringList U7TextTemplatePluginManager::GetPluginList(bool userPresets)
{
    const QMutexLocker lock(&m_mutex);
    QStringList ids;
    for (const TemplateDesc& desc : LoadIfNeededUnlocked()) {
        if (desc.isUserPreset == userPresets)
            ids << desc.id;
    }
    return ids;
}

QString U7TextTemplatePluginManager::GetDirectory(const QString& id)
{
    return Find(id).directory;
}

QString U7TextTemplatePluginManager::GetThumbPath(const QString& id)
{
    return Find(id).thumbPath;
}

QString U7TextTemplatePluginManager::GetDisplayName(const QString& id, bool english)
{
    const TemplateDesc desc = Find(id);
    const QString& name = english ? desc.name : desc.nameCn;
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
        const QMutexLocker lock(&m_mutex);
        TemplateDesc* preset = FindUnlocked(id);
        if (name.trimmed().isEmpty() || !preset || !IsUserPresetDirectory(preset->directory))
            return false;
        const QString unique = UniqueUserPresetNameUnlocked(name.trimmed(), id);
        const QString path = QDir(preset->directory).filePath(kConfigFile);
        Manifest::Json config = Manifest::ReadFile(path);
        if (!config.is_object())
            config = Manifest::Json::object();
        config["name"] = unique.toStdString();
        config["name-cn"] = unique.toStdString();
        if (!Manifest::WriteFile(path, config))
            return false;
        preset->name = preset->nameCn = unique;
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
    return !root.isEmpty() && QFileInfo(path).canonicalFilePath().startsWith(root + u'/');
}

std::vector<U7TextTemplatePluginManager::TemplateDesc>& U7TextTemplatePluginManager::LoadIfNeededUnlocked()
{
    if (!m_templates) {
        m_templates.emplace();
        ScanTemplateFolder(GetPluginRootDir(), false);
        ScanTemplateFolder(GetUserPresetRootDir(), true);
    }
    return *m_templates;
}

void U7TextTemplatePluginManager::ScanTemplateFolder(const QString& root, bool userPresets)
{
    for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(root + u'/' + name);
        if (!folder.exists(kTemplateFile) && !folder.exists(kConfigFile))
            continue;
        // Like every plug-in's manifest, but a folder whose manifest is missing or broken is still a template.
        const Manifest::Json config = Manifest::ReadFile(folder.filePath(kConfigFile));
        TemplateDesc desc;
        desc.id = FindUnlocked(name) ? name + "#preset" : name;
        desc.directory = QDir::cleanPath(folder.absolutePath());
        desc.name = Manifest::TextIf(config, {"name"}).value_or(name);
        desc.nameCn = config.is_object() && config.contains("name-cn")
                          ? Manifest::TextIf(config, {"name-cn"}).value_or(QString())
                          : name;
        if (desc.nameCn.isEmpty())
            desc.nameCn = desc.name;
        if (folder.exists(kThumbFile))
            desc.thumbPath = desc.directory + u'/' + kThumbFile;
        desc.isUserPreset = userPresets;
        if (!FindUnlocked(desc.id))
            m_templates->push_back(desc);
    }
}

U7TextTemplatePluginManager::TemplateDesc* U7TextTemplatePluginManager::FindUnlocked(const QString& id)
{
    std::vector<TemplateDesc>& templates = LoadIfNeededUnlocked();
    const auto found = std::ranges::find(templates, id, &TemplateDesc::id);
    return found == templates.end() ? nullptr : &*found;
}

U7TextTemplatePluginManager::TemplateDesc U7TextTemplatePluginManager::Find(const QString& id)
{
    const QMutexLocker lock(&m_mutex);
    const TemplateDesc* desc = FindUnlocked(id);
    return desc ? *desc : TemplateDesc();
}

QString U7TextTemplatePluginManager::UniqueUserPresetNameUnlocked(const QString& name, const QString& ignoredId)
{
    const auto isTaken = [&](const QString& candidate) {
        return std::ranges::any_of(LoadIfNeededUnlocked(), [&](const TemplateDesc& other) {
            return other.isUserPreset && other.id != ignoredId &&
                   (other.name == candidate || other.nameCn == candidate);
        });
    };
    QString candidate = name;
    for (int number = 2; isTaken(candidate); ++number)
        candidate = name + u' ' + QString::number(number);
    return candidate;
}
