// Taking a style from a preset file or a decorated-letter style, and capturing keyframes for a preset.

#include "clipmodel/U7DraftResourceMgr.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "plugins/kit/Manifest.h"
#include "text/U7TextClip.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace {

/// Empty when the file does not exist.
QString ImportMedium(const QString& path)
{
    // A file that exists always yields a non-empty result, because an empty answer from the draft
    // falls back to the source path.
    if (!QFileInfo::exists(path))
        return {};
    const QString copy = U7DraftResourceMgr::GetInstance().ToDraftResource(path);
    return copy.isEmpty() ? path : copy;
}

// An empty string stands for a property without keys, so the receiver can tell an animated
// property from a static one.
std::string KeyframesOf(const U7AnimPropertyInterface& property)
{
    return property.GetKeyCount() > 0 ? property.ToString() : std::string();
}

// QDir::filePath returns an absolute path unchanged, so only relative names are placed under the
// plug-in root.
QString InStyleFolder(const QString& path)
{
    return QDir(U7DecoratedLetterPluginManager::GetInstance()->GetPluginRootDir()).filePath(path);
}

// An invalid colour means that the style names none, and the text keeps the colour it has.
void TakeColor(U7ColorAnimProperty& property, const QColor& color)
{
    if (color.isValid())
        property.SetValue(color);
}

/// All that the two plates have in common.
void TakePlate(TextPlate& plate, const DecoratedLetterPlate& style)
{
    // The source is not settled here. The caller does that after this returns, when the plate
    // already holds the style's media.
    plate.enabled = style.enabled;
    plate.alpha.SetValue(style.alpha);
    plate.width.SetValue(style.width);
    plate.height.SetValue(style.height);
    plate.offsetX.SetValue(style.offsetX);
    plate.offsetY.SetValue(style.offsetY);
    plate.tileType = static_cast<TextureTileType>(style.tileType);
    // An empty name leaves the plate's present image in place; the video below is treated the same
    // way.
    if (!style.texture.isEmpty())
        plate.SetImage(InStyleFolder(style.texture));
    if (!style.video.isEmpty())
        plate.SetVideo(InStyleFolder(style.video));
    plate.lumaAlpha = style.videoLumaAlpha;
    // Any other number, such as -1 or 2, keeps the plate's present play mode.
    if (style.videoPlayMode == 0 || style.videoPlayMode == 1)
        plate.playMode = static_cast<TextBackgroundVideoPlayMode>(style.videoPlayMode);
}

void TakeEffects(TextStyle& text, const DecoratedLetterPluginDesc& style)
{
    text.EnableOutLine(style.enableOutline);
    // Every layer the style does not name goes: a text's own layers would otherwise draw under the style's, as the
    // wide blue one of a new text does.
    for (int layer = 0; layer < TextStyle::kOutlineLayerCount; ++layer) {
        // With two outlines in the style, layers 0 and 1 are taken and those from 2 on get width
        // 0. Outlines beyond kOutlineLayerCount are not read.
        if (layer >= std::ssize(style.outlines)) {
            text.SetOutLineWidth(layer, 0);
            continue;
        }
        const Outline& outline = style.outlines[layer];
        if (outline.color.isValid())
            text.SetOutLineColor(layer, outline.color);
        text.SetOutLineWidth(layer, outline.width);
    }
    text.EnableShadow(style.enableShadow);
    text.SetShadowAlpha(style.shadowAlpha);
    text.SetShadowBlur(style.shadowBlur);
    text.SetShadowDis(style.shadowDis);
    text.SetShadowRotation(style.shadowRotation);
    text.EnableBloom(style.enableBloom);
    text.SetBloomBlur(style.bloomBlur);
    text.SetBloomStyle(style.bloomRayStyle);
    // A negative range means that none was given and the blur stands in: blur 30 with range -1
    // gives a range of 30.
    text.SetBloomRange(style.bloomRange < 0 ? style.bloomBlur : style.bloomRange);
    text.SetBloomAngleH(style.bloomAngleH);
    text.SetBloomAngleV(style.bloomAngleV);
}

void TakeFlow(TextStyle& text, const DecoratedLetterPluginDesc& style)
{
    text.SetCharDist(style.charDistance);
    text.SetLineDist(style.lineDistance);
    // Numbers other than 1 and 2 fall back to 0 before the cast. Only the alignment that belongs
    // to the style's direction is then set; the other one stays as it was.
    const auto align =
        static_cast<TextStyle::TextAlignType>(style.textAlign == 1 || style.textAlign == 2 ? style.textAlign : 0);
    if (style.textDirection == static_cast<int>(TextDirection::Vertical))
        text.SetTextVAlign(align);
    else
        text.SetTextHAlign(align);
}

} // namespace

// Flattens a JSON object into key and text pairs. `params` is emptied first, so a file that holds
// no object leaves it empty and gives false.
bool U7TextClip::LoadStylePresetFile(const QString& path, ParamMap& params)
{
    params.clear();
    const Manifest::Json preset = Manifest::ReadFile(path);
    if (!preset.is_object())
        return false;
    for (const auto& [key, member] : preset.items()) {
        // A member that is no string enters the map with an empty value, so its key still counts
        // towards the result.
        QString value = member.is_string() ? QString::fromStdString(member.get<std::string>()) : QString();
        if (!value.isEmpty() && TextStyle::MediaKeys().contains(QString::fromStdString(key)))
            value = ImportMedium(QFileInfo(path).dir().filePath(value));
        params[key] = value.toStdString();
    }
    return !params.empty();
}

bool U7TextClip::ApplyStylePresetFile(const QString& path)
{
    // Loading into a local map first means that an unreadable preset leaves the clip untouched.
    ParamMap params;
    if (!LoadStylePresetFile(path, params))
        return false;
    ApplyStyleParams(params, false);
    return true;
}

void U7TextClip::ApplyDecoratedLetterPreset(const DecoratedLetterPluginDesc& style)
{
    // A style without a name counts as no style at all, and the clip stays as it is.
    if (style.name.isEmpty())
        return;
    m_style.m_bold = style.bold;
    m_style.m_underline = style.underline;
    m_style.m_italic = style.italic;
    TakeFlow(m_style, style);
    TakeEffects(m_style, style);
    TakeColor(m_style.m_fontColor, style.color);
    TakeColor(m_style.m_shadowColor, style.shadowColor);
    TakeColor(m_style.m_bloomColor, style.bloomColor);
    TakeColor(m_style.m_backgroundColor, style.background.color);

    // Both plates share the upper bound Video but start differently: a background may be a plain
    // colour, a frontground starts at Image. The test needs the enumerators to be contiguous.
    const auto isSource = [](int number, TextBackgroundSource first) {
        return number >= static_cast<int>(first) && number <= static_cast<int>(TextBackgroundSource::Video);
    };
    TakePlate(m_style.m_background, style.background);
    m_style.SetBackgroundRadius(style.background.radius);
    // This has to follow TakePlate, since InferredSource answers for the plate as the style has
    // just filled it.
    m_style.m_background.source = isSource(style.background.source, TextBackgroundSource::Color)
                                      ? static_cast<TextBackgroundSource>(style.background.source)
                                      : m_style.m_background.InferredSource();
    TakePlate(m_style.m_frontground, style.frontground);
    // With a number out of range, a frontground video decides for Video; without one the present
    // source stays.
    if (isSource(style.frontground.source, TextBackgroundSource::Image))
        m_style.m_frontground.source = static_cast<TextBackgroundSource>(style.frontground.source);
    else if (!style.frontground.video.isEmpty())
        m_style.m_frontground.source = TextBackgroundSource::Video;

    // The fill mode turns to Texture only when SetFontTextureImage reports success, so a texture
    // that cannot be set leaves the present fill.
    if (!style.fontTexture.isEmpty() && m_style.SetFontTextureImage(InStyleFolder(style.fontTexture))) {
        m_style.m_fontTile = static_cast<TextureTileType>(style.fontTextureTile);
        m_style.m_fillMode = TextFillMode::Texture;
    }
    SetFont(style.font);
    // A size of 0 or less means that none was given, and the present size is set again.
    SetFontSize(style.fontSize > 0 ? style.fontSize : m_style.GetFontSize());
}

void U7TextClip::CaptureTextPropertyAnims(ParamMap& params) const
{
    ForEachAnimProperty([&](const U7AnimPropertyInterface* property) {
        // Ids up to kScaleYId are left out; position, rotation and scale are handed out by
        // CaptureTransformAnims. The key in the map is the id in decimal.
        if (property->GetId() > kScaleYId && property->GetKeyCount() > 0)
            params[std::to_string(property->GetId())] = property->ToString();
    });
}

void U7TextClip::CaptureTransformAnims(std::string& position, std::string& rotation, std::string& scaleX,
                                       std::string& scaleY) const
{
    // All four outputs are overwritten, with an empty string where there are no keys, so nothing
    // from an earlier capture survives.
    position = KeyframesOf(m_position);
    rotation = KeyframesOf(m_rotation);
    scaleX = KeyframesOf(m_scaleX);
    scaleY = KeyframesOf(m_scaleY);
}
