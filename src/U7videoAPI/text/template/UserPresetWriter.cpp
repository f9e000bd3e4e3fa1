/*
 * Saves a text clip as a new template folder that holds a style file, a description, a
 * configuration and a thumbnail. WriteUserPreset picks the next free number and creates the
 * folder. WriteStyleFile then stores the style with its media copied beside it, and Describe
 * states the slot, the scale, the duration and the animations. The file names come from
 * TemplateFolder.h, and the description uses the same JSON helpers as stored layouts.
 */
#include "text/template/UserPresetWriter.h"

#include "AtomicFile.h"
#include "text/U7TextClip.h"
#include "text/template/TemplateFolder.h"
#include "text/template/TemplateJson.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace TextTemplate {
namespace {

constexpr char kStyleFile[] = "texts/text.json";
constexpr QSize kThumbSize(240, 136);

/// The prefix followed by one more than the largest number that it has among `names`.
QString NextNumberedName(const QString& prefix, const QStringList& names)
{
    // With the prefix "p", the names p1, p7 and px3 give p8: gaps are not filled, and a name that
    // does not match counts as 0. The prefix goes into the pattern as it is, so it must hold no
    // characters special to regular expressions.
    const QRegularExpression numbered(u'^' + prefix + "(\\d+)$");
    qint64 largest = 0;
    for (const QString& name : names)
        largest = std::max<qint64>(largest, numbered.match(name).captured(1).toInt());
    return prefix + QString::number(largest + 1);
}

/// Copies media files into the "assets" folder beside a style file, each of them once.
class AssetCopier {
public:
    explicit AssetCopier(const QDir& styleFolder) : m_styleFolder(styleFolder) {}

    /// The copy's path relative to the style file; `source` when it cannot be copied.
    QString Copy(const QString& source)
    {
        const QFileInfo file(source);
        // Keyed by canonical path, so two spellings of one file, or a link to it, share one copy.
        // A file that does not exist has an empty canonical path, which is never stored as a key.
        if (const auto copied = m_copies.find(file.canonicalFilePath()); copied != m_copies.end())
            return copied->second;
        if (!file.exists() || !m_styleFolder.mkpath("assets"))
            return source;
        QString copy = "assets/" + file.fileName();
        // Two sources from different folders may share a file name. The second gets a number in
        // front, counted up until the name is free, so no earlier copy is overwritten.
        for (qint64 stamp = QDateTime::currentMSecsSinceEpoch(); m_styleFolder.exists(copy); ++stamp)
            copy = "assets/" + QString::number(stamp) + u'_' + file.fileName();
        if (!AtomicFile::Copy(source, m_styleFolder.filePath(copy)))
            return source;
        return m_copies[file.canonicalFilePath()] = copy;
    }

private:
    QDir m_styleFolder;
    std::map<QString, QString> m_copies;
};

bool WriteStyleFile(const U7TextClip& clip, const QString& path)
{
    ParamMap params;
    clip.Style().CaptureStyleParams(params);
    clip.CaptureTextPropertyAnims(params);
    QJsonObject style;
    for (const auto& [key, value] : params)
        style[QString::fromStdString(key)] = QString::fromStdString(value);

    AssetCopier assets(QFileInfo(path).dir());
    // Media paths are replaced after the style is complete, so the file names the copies and not
    // the originals. A key without a file stays empty text, since Copy returns what it cannot
    // find.
    for (const QString& key : TextStyle::MediaKeys())
        style[key] = assets.Copy(style.value(key).toString());
    return Manifest::WriteFile(path, style);
}

QJsonObject Describe(const U7TextClip& clip)
{
    SegmentEdit segment;
    CaptureTextClip(clip, segment);
    // The one slot sits at the centre with no offset. Splitting the background by line is switched
    // off when it goes by character, even if both are set on the clip.
    const QJsonObject slot = {
        {"id", "title"},
        {"text_file", kStyleFile},
        {"background_split_by_line", clip.Style().GetBackgroundPerLine() && !clip.Style().GetBackgroundPerChar()},
        {"placement", QJsonObject{{"self_anchor", "center"}, {"offset", PointToJson(0, 0)}}},
        {"text_anims", TextAnimsToJson(segment)},
        {"images", QJsonArray()},
    };
    // The clip's scale is taken at its track position and stored as the display scale of the whole
    // template, not in the slot.
    const ImageParam placement = clip.GetImageParam(clip.GetTrackPos());
    QJsonObject description = {
        {"version", 1},
        {"display_scale", PointToJson(placement.scaleX, placement.scaleY)},
        {"texts", QJsonArray{slot}},
    };
    if (const qint64 durationMs = clip.GetDuration().toNormalTime(); durationMs > 0)
        description["duration_ms"] = durationMs;

    std::string keyframes[std::size(kTransformKeys)];
    // The four texts must be in the order of kTransformKeys, as the loop below pairs them by
    // index. An empty one means there is nothing to write for that property.
    clip.CaptureTransformAnims(keyframes[0], keyframes[1], keyframes[2], keyframes[3]);
    QJsonObject transforms;
    for (std::size_t id = 0; id < std::size(keyframes); ++id) {
        if (!keyframes[id].empty())
            transforms[kTransformKeys[id]] = QString::fromStdString(keyframes[id]);
    }
    if (!transforms.isEmpty())
        description["transform_anims"] = transforms;
    return description;
}

} // namespace

bool WriteUserPreset(const U7TextClip& clip, const QString& root)
{
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList displayNames;
    for (const QString& folder : folders)
        displayNames << Manifest::TextIf(Manifest::ReadFile(root + u'/' + folder + u'/' + kConfigFile), {"name-cn"})
                            .value_or(QString());
    // Folder ids and display names are numbered apart. Folders ending in 1 and 3 give 4, whatever
    // their display names say; a folder without a readable configuration adds an empty name, which
    // counts as 0.
    const QString id = NextNumberedName("my-text-template", folders);
    const QJsonObject config = {{"name", id}, {"name-cn", NextNumberedName("模板预设", displayNames)}};

    QDir folder(root + u'/' + id);
    // mkdir fails when the folder already exists, so an existing preset is not written over, and
    // the removal below deletes just what this call created.
    if (!QDir().mkpath(root) || !QDir(root).mkdir(id))
        return false;
    // The "texts" folder has to exist before the style file is written into it. The first step
    // that fails skips the rest.
    if (!folder.mkdir("texts") || !WriteStyleFile(clip, folder.filePath(kStyleFile)) ||
        !Manifest::WriteFile(folder.filePath(kTemplateFile), Describe(clip)) ||
        !Manifest::WriteFile(folder.filePath(kConfigFile), config)) {
        folder.removeRecursively();
        return false;
    }
    // The result of saving the picture is not looked at, so a preset without a thumbnail still
    // counts as written.
    clip.RenderStylePreview(kThumbSize).save(folder.filePath(kThumbFile), "PNG");
    return true;
}

} // namespace TextTemplate
