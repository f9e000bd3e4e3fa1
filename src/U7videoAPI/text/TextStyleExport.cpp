// A text's look as a decorated-letter style file.

#include "plugins/kit/Manifest.h"
#include "text/TextStyle.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Builds one JSON object from a text style and hands it to Manifest::WriteFile. The general values
// are written in all cases, while outline, shadow, bloom and the two plates become sections that
// exist only while their effect is on. Both plates pass through one helper and so share their
// keys. Enumerations are stored as plain integers, so renumbering one changes what existing files
// mean.
QJsonObject PlateJson(const TextPlate& plate)
{
    return {
        {"texture", plate.texture},
        {"video", plate.video},
        {"video_luma_alpha", plate.lumaAlpha},
        {"video_play_mode", static_cast<int>(plate.playMode)},
        {"source", static_cast<int>(plate.source)},
        {"alpha", plate.alpha.GetValue()},
        {"radius", plate.radius.GetValue()},
        {"width", plate.width.GetValue()},
        {"height", plate.height.GetValue()},
        {"offset_x", plate.offsetX.GetValue()},
        {"offset_y", plate.offsetY.GetValue()},
        {"tile_type", static_cast<int>(plate.tileType)},
    };
}

} // namespace

bool TextStyle::SaveJson(const QString& filePath, const QString& name) const
{
    QJsonObject style = {
        {"name", name},
        {"name-cn", name},
        {"type", m_font},
        {"width", GetFontSize()},
        {"color", GetFontColor().name()},
        {"fill_mode", static_cast<int>(m_fillMode)},
        {"gradient_angle", GetGradientAngle()},
        {"gradient_stops", TextGradientFill::EncodeStops(m_gradient.stops)},
        {"font_texture", m_fontTexture},
        {"font_texture_align", static_cast<int>(m_fontTile)},
        {"bold", m_bold},
        {"underline", m_underline},
        {"italic", m_italic},
        {"char_distance", m_charDistance},
        {"line_distance", m_lineDistance},
        {"text_direction", static_cast<int>(GetTextDirection())},
        {"text_align", static_cast<int>(GetTextAlign())},
    };
    // The flag is written either way: a style without shadow gets "enable_shadow": false and no
    // "shadow" object. The settings are arguments, so they are gathered even when they are then
    // dropped.
    const auto addSection = [&](const QString& section, bool enabled, const QJsonValue& settings) {
        style["enable_" + section] = enabled;
        if (enabled)
            style[section] = settings;
    };

    // A layer's place in the array is its index, so layers of zero width are exported too and keep
    // the others in position.
    QJsonArray outlines;
    for (const OutlineArr& layer : m_outlines)
        outlines << QJsonObject{{"color", layer.color.GetValue().name()}, {"width", layer.width.GetValue()}};
    addSection("outline", m_outline, outlines);
    addSection("shadow", m_shadow,
               QJsonObject{{"color", GetShadowColor().name()},
                           {"alpha", GetShadowAlpha()},
                           {"blur", GetShadowBlur()},
                           {"dis", GetShadowDis()},
                           {"rotation", GetShadowRotation()}});
    addSection("bloom", m_bloom,
               QJsonObject{{"color", GetBloomColor().name()},
                           {"blur", GetBloomBlur()},
                           {"style", m_bloomStyle},
                           {"range", GetBloomRange()},
                           {"angle_h", GetBloomAngleH()},
                           {"angle_v", GetBloomAngleV()}});
    // The background colour belongs to the style and not to the plate, so it is added here; the
    // foreground section has no colour.
    QJsonObject background = PlateJson(m_background);
    background["color"] = GetBackgroundColor().name();
    addSection("background", m_background.enabled, background);
    addSection("frontground", m_frontground.enabled, PlateJson(m_frontground));

    return Manifest::WriteFile(filePath, style);
}
