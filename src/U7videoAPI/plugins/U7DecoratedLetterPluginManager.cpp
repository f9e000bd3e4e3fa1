/*
 * Reads decorated-letter styles, one JSON file each, into flat records that the registry serves by
 * name. Scan passes each file to LoadJson, which hands a parsed object to ReadStyle; that fills
 * the record group by group through StyleObject, so missing members turn into defaults. A record
 * without a name is the sign of failure all along this path, and Scan leaves it out of the table.
 */
#include "plugins/U7DecoratedLetterPluginManager.h"

#include "plugins/kit/Manifest.h"
#include "plugins/kit/PluginFiles.h"
#include "plugins/kit/Truncate.h"

#include <QDir>

#include <nlohmann/json.hpp>

namespace {

using Manifest::Json;

/// One object of a style file. A member that is absent or of another type reads as empty, false or 0.
class StyleObject {
public:
    explicit StyleObject(const Json& json) : m_json(json) {}

    StyleObject Object(const char* key) const { return StyleObject(Manifest::ObjectIf(m_json, key)); }
    QString Text(const char* key) const { return Manifest::TextIf(m_json, {key}).value_or(QString()); }
    // Text that is absent or no valid colour gives an invalid QColor.
    QColor Color(const char* key) const { return QColor::fromString(Text(key)); }
    bool Flag(const char* key) const { return Manifest::IsTrue(m_json, key); }

    /// Only whole numbers count.
    int Int(const char* key, int absent = 0) const
    {
        // The fallback is for a missing key only. With a fallback of -1, no "source" gives -1, but
        // "source": 2.5 gives 0.
        if (!m_json.contains(key))
            return absent;
        const double number = Manifest::NumberIf(m_json, key).value_or(0);
        // 12.0 passes as 12, while 12.5 truncates to 12, differs from it and gives 0.
        return number == TruncateToInt(number) ? TruncateToInt(number) : 0;
    }

private:
    // The JSON is referenced, not copied, so the parsed document has to outlive this object.
    const Json& m_json;
};

// The enabled flag is passed in because it sits in the style itself, beside the plate's object.
// Colour and radius keep their defaults here; ReadStyle sets them for the background alone.
DecoratedLetterPlate ReadPlate(const StyleObject& object, bool enabled)
{
    DecoratedLetterPlate plate;
    plate.enabled = enabled;
    plate.texture = object.Text("texture");
    plate.video = object.Text("video");
    plate.videoLumaAlpha = object.Flag("video_luma_alpha");
    plate.videoPlayMode = object.Int("video_play_mode");
    plate.source = object.Int("source", plate.source);
    plate.alpha = object.Int("alpha");
    plate.width = object.Int("width");
    plate.height = object.Int("height");
    plate.offsetX = object.Int("offset_x");
    plate.offsetY = object.Int("offset_y");
    plate.tileType = object.Int("tile_type");
    return plate;
}

void ReadLetters(const StyleObject& style, DecoratedLetterPluginDesc& desc)
{
    desc.font = style.Text("type");
    desc.fontSize = style.Int("width");
    desc.color = style.Color("color");
    desc.fontTexture = style.Text("font_texture");
    desc.fontTextureTile = style.Int("font_texture_align");
    desc.bold = style.Flag("bold");
    desc.underline = style.Flag("underline");
    desc.italic = style.Flag("italic");
    desc.charDistance = style.Int("char_distance");
    desc.lineDistance = style.Int("line_distance");
    desc.textDirection = style.Int("text_direction");
    desc.textAlign = style.Int("text_align");
}

void ReadShadowAndBloom(const StyleObject& style, DecoratedLetterPluginDesc& desc)
{
    const StyleObject shadow = style.Object("shadow");
    desc.enableShadow = style.Flag("enable_shadow");
    desc.shadowColor = shadow.Color("color");
    desc.shadowAlpha = shadow.Int("alpha");
    desc.shadowBlur = shadow.Int("blur");
    desc.shadowDis = shadow.Int("dis");
    desc.shadowRotation = shadow.Int("rotation");

    const StyleObject bloom = style.Object("bloom");
    desc.enableBloom = style.Flag("enable_bloom");
    desc.bloomColor = bloom.Color("color");
    desc.bloomBlur = bloom.Int("blur");
    // Any style other than 1, and an absent one, becomes 0.
    desc.bloomRayStyle = bloom.Int("style") == 1 ? 1 : 0;
    // The blur has to be read before this line, since it stands in for a missing range: a blur of
    // 8 and no "range" give a range of 8. A range that is present but not a whole number becomes
    // 0, not the blur.
    desc.bloomRange = bloom.Int("range", desc.bloomBlur);
    desc.bloomAngleH = bloom.Int("angle_h");
    desc.bloomAngleV = bloom.Int("angle_v");
}

DecoratedLetterPluginDesc ReadStyle(const Json& json)
{
    const StyleObject style(json);
    DecoratedLetterPluginDesc desc;
    desc.name = style.Text("name");
    desc.nameCn = style.Text("name-cn");
    ReadLetters(style, desc);
    ReadShadowAndBloom(style, desc);

    desc.enableOutline = style.Flag("enable_outline");
    // Outlines are collected in file order even when the outline flag is off. An entry with no
    // members still adds one, with an invalid colour and width 0.
    for (const Json& entry : Manifest::ArrayIf(json, "outline")) {
        const StyleObject outline(entry);
        desc.outlines.push_back({outline.Color("color"), outline.Int("width")});
    }

    const StyleObject background = style.Object("background");
    desc.background = ReadPlate(background, style.Flag("enable_background"));
    desc.background.color = background.Color("color");
    desc.background.radius = background.Int("radius");
    desc.frontground = ReadPlate(style.Object("frontground"), style.Flag("enable_frontground"));
    return desc;
}

DecoratedLetterType TypeOf(const QString& name)
{
    // The comparison is case-sensitive: "D01" is a bubble, "d01" is not.
    return name.startsWith(u'D') || name.startsWith(u'K') ? DecoratedLetterType::Bubble
                                                          : DecoratedLetterType::Decorated;
}

} // namespace

U7DecoratedLetterPluginManager::U7DecoratedLetterPluginManager(const QString& programDir)
    : PluginRegistry(programDir + "/decorated_letter_plugins")
{
}

QStringList U7DecoratedLetterPluginManager::GetPluginList(DecoratedLetterType type) const
{
    // The type is worked out from the name at each query and is not stored in the record, so
    // renaming a style can move it to the other list.
    return ListWhere([&](const DecoratedLetterPluginDesc& desc) { return TypeOf(desc.name) == type; });
}

DecoratedLetterPluginDesc U7DecoratedLetterPluginManager::GetPluginDesc(const QString& name) const
{
    const auto desc = GetPlugin(name);
    return desc ? *desc : DecoratedLetterPluginDesc();
}

QString U7DecoratedLetterPluginManager::GetPluginImage(const QString& name) const
{
    // Only a registered style is looked up, so a picture lying in the folder without its style
    // gives an empty path.
    return HasPlugin(name) ? PluginFiles::FindFirst({name + ".png"}, {GetPluginRootDir()}) : QString();
}

DecoratedLetterPluginDesc U7DecoratedLetterPluginManager::LoadJson(const QString& path)
{
    DecoratedLetterPluginDesc desc;
    Manifest::ReadEach({QFileInfo(path)}, Manifest::Warn("U7DecoratedLetterPluginManager"),
                       [&](const QFileInfo&, const Json& json) {
                           // Valid JSON whose top level is an array or a plain value leaves the
                           // record blank, just as a file that cannot be parsed does.
                           if (json.is_object())
                               desc = ReadStyle(json);
                       });
    return desc;
}

void U7DecoratedLetterPluginManager::Scan(PluginTable<DecoratedLetterPluginDesc>& table) const
{
    const QDir root(GetPluginRootDir());
    // The extension has to be lower case. Sorting by name fixes which of two files that declare
    // the same style name reaches Replace last, whatever order the file system gives.
    for (const QString& file :
         root.entryList({"*.json"}, QDir::Files | QDir::CaseSensitive, QDir::Name | QDir::IgnoreCase)) {
        const DecoratedLetterPluginDesc desc = LoadJson(root.filePath(file));
        if (!desc.name.isEmpty())
            table.Replace(desc);
    }
}
