#include "text/U7TextTemplatePluginManager.h"

#include "foundation/U7ProcessUtil.h"
#include "text/clip/JsonFile.h"
#include "text/template/TemplateFolder.h"
#include "text/template/UserPresetWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
        QJsonObject config = ReadJsonObject(path);
        config["name"] = unique;
        config["name-cn"] = unique;
        if (!WriteJsonObject(path, config))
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
        const QJsonObject config = ReadJsonObject(folder.filePath(kConfigFile));
        TemplateDesc desc;
        desc.id = FindUnlocked(name) ? name + "#preset" : name;
        desc.directory = QDir::cleanPath(folder.absolutePath());
        desc.name = config["name"].toString(name);
        desc.nameCn = config.contains("name-cn") ? config["name-cn"].toString() : name;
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
