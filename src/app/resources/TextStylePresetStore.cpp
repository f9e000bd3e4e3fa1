/*
 * Keeps each preset in a folder named by its id, with the style as JSON, a thumbnail and copies of
 * its media, while an index file lists ids and names. The index decides which presets exist:
 * saving writes the folder first and the index last, and removing does the reverse. m_presets
 * mirrors the index and changes only once the file has been written, after which presetsChanged is
 * emitted.
 */
#include "resources/TextStylePresetStore.h"

#include "AtomicFile.h"
#include "foundation/U7FileUtility.h"
#include "text/U7TextClip.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

namespace {

constexpr char kIndexFile[] = "index.json";
constexpr char kStyleFile[] = "style.json";
constexpr char kThumbFile[] = "thumb.png";
constexpr QSize kThumbSize(240, 136);

// Text that is not a JSON object gives an empty object, so callers read empty values and get no
// error.
QJsonObject ReadObject(const QString& path)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(U7FileUtility::ReadFileToString(path))).object();
}

/// An id is a folder's name, so it must not be able to lead anywhere else.
bool IsSoundId(const QString& id)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern("[A-Za-z0-9_-]+"));
    return pattern.match(id).hasMatch();
}

bool WritePreset(const U7TextClip& clip, const QDir& folder)
{
    ParamMap params;
    clip.Style().CaptureStyleParams(params);
    QJsonObject style;
    for (const auto& [key, value] : params)
        style[QString::fromStdString(key)] = QString::fromStdString(value);
    for (const QString& key : TextStyle::MediaKeys()) {
        // This skips a key that the style lacks, as an empty path is no file, and also a medium
        // that has since disappeared. The stored value then stays as it was.
        const QFileInfo medium(style.value(key).toString());
        if (!medium.isFile())
            continue;
        // The key in the name keeps the media of one preset apart: in folder "ab", key "k" with a
        // png becomes "ab_k.png".
        const QString copy = folder.dirName() + u'_' + key + u'.' + medium.suffix();
        if (!AtomicFile::Copy(medium.filePath(), folder.filePath(copy)))
            return false;
        // Only the bare file name is stored, so the style does not depend on where the root lies.
        style[key] = copy;
    }
    return clip.RenderStylePreview(kThumbSize).save(folder.filePath(kThumbFile)) &&
           AtomicFile::Write(folder.filePath(kStyleFile), QJsonDocument(style).toJson());
}

} // namespace

TextStylePresetStore& TextStylePresetStore::Instance()
{
    static TextStylePresetStore store(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                      "/text-style-presets");
    return store;
}

TextStylePresetStore::TextStylePresetStore(QString root) : m_root(std::move(root))
{
    const QJsonArray index = ReadObject(QDir(m_root).filePath(kIndexFile)).value("presets").toArray();
    for (const QJsonValue entry : index) {
        // An entry with an unsound id is skipped, and it vanishes from the file when the index is
        // next written.
        if (const QString id = entry["id"].toString(); IsSoundId(id))
            m_presets.append({id, entry["name"].toString()});
    }
}

bool TextStylePresetStore::SaveFromClip(U7TextClip* clip)
{
    if (!clip)
        return false;
    // Id128 gives 32 hexadecimal digits without braces or dashes, which IsSoundId accepts when the
    // index is read again.
    const Preset preset{QUuid::createUuid().toString(QUuid::Id128), NextName()};
    QDir folder(m_root + u'/' + preset.id);
    if (QDir().mkpath(folder.path()) && WritePreset(*clip, folder) && ReplaceIndex(m_presets + QList{preset}))
        return true;
    folder.removeRecursively();
    return false;
}

bool TextStylePresetStore::Remove(const QString& presetId)
{
    QDir folder(m_root + u'/' + presetId);
    QList<Preset> others = m_presets;
    // Only an id from the index gets past this line. That matters because, with an empty id, the
    // folder above would be the root itself.
    if (others.removeIf([&](const Preset& preset) { return preset.id == presetId; }) == 0 || !ReplaceIndex(others))
        return false;
    // The preset is already out of the index, so a folder that cannot be deleted does not make the
    // removal fail.
    folder.removeRecursively();
    return true;
}

bool TextStylePresetStore::ReplaceIndex(const QList<Preset>& presets)
{
    QJsonArray index;
    for (const Preset& preset : presets)
        index.append(QJsonObject{{"id", preset.id}, {"name", preset.name}});
    if (!AtomicFile::Write(QDir(m_root).filePath(kIndexFile), QJsonDocument(QJsonObject{{"presets", index}}).toJson()))
        return false;
    m_presets = presets;
    Q_EMIT presetsChanged();
    return true;
}

QString TextStylePresetStore::NextName() const
{
    // Finds the lowest free number: with 1 and 3 taken, the new name gets 2.
    for (int number = 1;; ++number) {
        const QString name = tr("文本预设%1").arg(number);
        if (std::ranges::find(m_presets, name, &Preset::name) == m_presets.end())
            return name;
    }
}

QString TextStylePresetStore::FileOf(const QString& presetId, const QString& fileName) const
{
    const bool known = std::ranges::find(m_presets, presetId, &Preset::id) != m_presets.end();
    return known ? m_root + u'/' + presetId + u'/' + fileName : QString();
}

QString TextStylePresetStore::StyleFile(const QString& presetId) const
{
    return FileOf(presetId, kStyleFile);
}

QString TextStylePresetStore::ThumbnailFile(const QString& presetId) const
{
    return FileOf(presetId, kThumbFile);
}

QString TextStylePresetStore::PresetText(const QString& presetId) const
{
    return ReadObject(StyleFile(presetId)).value("text").toString();
}

std::optional<U7Material> TextStylePresetStore::MaterialOf(const QString& presetId) const
{
    // An unknown id has an empty path, which does not exist, so it ends here just like a listed
    // preset whose style file is gone.
    if (!QFileInfo::exists(StyleFile(presetId)))
        return std::nullopt;
    U7Material material(ResourceType::Text, {}, PresetText(presetId));
    material.SetTextStylePresetPath(StyleFile(presetId));
    return material;
}
