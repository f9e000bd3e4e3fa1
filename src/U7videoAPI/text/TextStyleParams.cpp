// The style's keys in the clip parameter map, which are also those of a style preset.

#include "clipmodel/ParamKeyIndex.h"
#include "clipmodel/ParamTable.h"
#include "text/TextParams.h"
#include "text/TextStyle.h"
#include "text/U7FontDatabase.h"

#include <array>
#include <cmath>
#include <span>

namespace {

/// Reads an enumeration; a number outside first..last leaves the value alone.
template <class Enum>
auto Within(Enum first, Enum last)
{
    // The bounds are captured by value because the returned reader is kept in a table row long
    // after this call. The number is checked before the cast, and both bounds are allowed.
    return [=](const std::string& text) -> std::optional<Enum> {
        const int value = U7DraftParam::FromText<int>(text);
        if (value < static_cast<int>(first) || value > static_cast<int>(last))
            return std::nullopt;
        return static_cast<Enum>(value);
    };
}

// Unlike a bare Within reader, this one gives a value for a number out of range: anything below
// Start or above End sets the alignment to None instead of leaving the old one.
TextStyle::TextAlignType ReadAlign(const std::string& text)
{
    using Align = TextStyle::TextAlignType;
    return Within(Align::Start, Align::End)(text).value_or(Align::None);
}

constexpr auto kAsNumber = [](auto value) { return U7DraftParam::ToText(value); };

/// A colour travels as four keys, one for each channel.
using ColorKeys = std::array<std::string, 4>;

// The suffix follows the channel letter: "out_line_color" with "_1" gives "out_line_color_r_1" and
// so on. WriteColor and ReadColor rely on the order red, green, blue, alpha.
ColorKeys KeysOfColor(const std::string& prefix, const std::string& suffix = {})
{
    return {prefix + "_r" + suffix, prefix + "_g" + suffix, prefix + "_b" + suffix, prefix + "_a" + suffix};
}

void WriteColor(ParamMap& params, const ColorKeys& keys, const QColor& color)
{
    const int channels[] = {color.red(), color.green(), color.blue(), color.alpha()};
    for (std::size_t i = 0; i < keys.size(); ++i)
        params[keys[i]] = U7DraftParam::ToText(channels[i]);
}

/// Only a colour whose four channels are all there is read.
void ReadColor(std::span<const std::string* const> texts, QColor& color)
{
    // The channels are gathered apart from the result, so a missing one returns with the colour
    // untouched. Clamping matters because QColor becomes invalid when a channel lies outside 0 to
    // 255; "300" is read as 255.
    int channels[4] = {};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!texts[i])
            return;
        channels[i] = std::clamp(U7DraftParam::FromText<int>(*texts[i]), 0, 255);
    }
    color = QColor(channels[0], channels[1], channels[2], channels[3]);
}

/// Room for the table's keys, every colour's channels and the probes below.
constexpr std::size_t kMaxStyleKeys = 128;

/// The keys, besides the colours' channels, whose presence or value ReadStyle looks at after the table.
enum class Probe {
    BloomBlur,
    BloomStyle,
    BloomRange,
    BackgroundSource,
    EnableBackground,
    BackgroundVideo,
    BackgroundTexture,
    FillMode,
    FontTexture,
    GradientAngle,
    GradientStops,
    Count
};
// Strings and enumerators are matched by position only. A new enumerator needs its string at the
// same index; a forgotten string would still compile and leave a null pointer at the end of the
// array.
constexpr std::array<const char*, static_cast<std::size_t>(Probe::Count)> kProbeKeys = {
    "bloom_blur",         "bloom_style", "bloom_range",  "background_source", "enable_background", "background_video",
    "background_texture", "fill_mode",   "font_texture", "gradient_angle",    "gradient_stops"};

/// The name under which the registry lists the font; the name itself when the font is not installed.
QString RegisteredFontName(const QString& name)
{
    // Lookup and fallback both use the replaced name, so this one font reads as ConstructionFont()
    // even when the registry does not know it.
    const QString family = name == u"Alimama DongFangDaKai" ? TextStyle::ConstructionFont() : name;
    const QString registered = U7FontDatabase::GetInstance()->GetFontDisplayName(family);
    return registered.isEmpty() ? family : registered;
}

} // namespace

/// The table of keys. Their defaults are the values of a new style.
struct TextStyle::Fields {
    // ReadStyle changes the colour through edit and WriteStyle looks at it through view. The
    // default decides whether the colour may be left out of a draft.
    struct ColorRow {
        ColorKeys keys;
        std::function<U7ColorAnimProperty&(TextStyle&)> edit;
        std::function<const U7ColorAnimProperty&(const TextStyle&)> view;
        QColor defaultColor;
    };

    // Built once, on first use, and shared read-only by all styles. Building it creates a default
    // TextStyle, so the constructor of TextStyle must not call Get(): that would re-enter the
    // initialisation of this static.
    static const Fields& Get()
    {
        static const Fields fields;
        return fields;
    }

    // The field may be a member pointer or a callable that takes a style, since std::invoke
    // accepts both. The default is read from a new style and not repeated here, so the two cannot
    // drift apart.
    template <class Field>
    auto Row(const std::string& key, Field field) const
    {
        return Param(key, field, ParamDetail::Plain(std::invoke(field, defaults)));
    }

    template <class Field>
    void AddColor(const ColorKeys& keys, Field field)
    {
        // One field serves as both accessors: it yields a mutable or a const reference according
        // to the style it is given.
        colors.push_back({keys, field, field, std::invoke(field, defaults).GetValue()});
    }

    void AddText()
    {
        font = {
            // A new clip starts in another font than the default, so leaving the key out would lose it.
            Row(TextParam::kFontKey, &TextStyle::m_font).Always(),
            Row(TextParam::kFontSizeKey, &TextStyle::m_fontSize),
            Row(TextParam::kBoldKey, &TextStyle::m_bold),
            Row(TextParam::kUnderlineKey, &TextStyle::m_underline),
            Row(TextParam::kItalicKey, &TextStyle::m_italic),
        };
        spacing = {
            Row(TextParam::kCharDistance.key, &TextStyle::m_charDistance),
            Row(TextParam::kLineDistance.key, &TextStyle::m_lineDistance),
            Row(TextParam::kHorizontalAlignKey, &TextStyle::m_hAlign).As(kAsNumber, &ReadAlign),
            Row(TextParam::kVerticalAlignKey, &TextStyle::m_vAlign).As(kAsNumber, &ReadAlign),
        };
        // The full table starts as a copy of the font rows, so these have to be complete by now. A
        // row added only to the full table does not show up in FontParams().
        table = font;
        // Written even at its default, because ReadStyle takes a missing fill mode beside a font
        // texture for Texture. A style that is filled otherwise but still holds a texture path
        // would come back changed.
        table.Add(Row(TextParam::kFillMode.key, &TextStyle::m_fillMode)
                      .Always()
                      .As(kAsNumber, Within(TextFillMode::Color, TextFillMode::Gradient)));
        table.Add(Row(TextParam::kFontTextureKey, &TextStyle::m_fontTexture));
        table.Add(Row(TextParam::kFontTile.key, &TextStyle::m_fontTile));
        table.Add(Row(TextParam::kBlend.key, &TextStyle::m_blend));
        table.Add(Row("blend_transparent", &TextStyle::m_blendTransparent).Range(0, 100));
        table.Add(spacing);
        AddColor(KeysOfColor("color"), &TextStyle::m_fontColor);
    }

    void AddEffects()
    {
        // The bloom style is written even at its default. ReadStyle takes a blur without style and
        // range for an older map and copies the blur into the range. With a blur of 40 and a
        // default range left out, the style key is what keeps the range from turning into 40.
        const std::initializer_list<ParamTable<TextStyle>::Entry> rows = {
            Row(TextParam::kEnableOutlineKey, &TextStyle::m_outline),
            Row(TextParam::kOutlineOutsideExtrude.key, &TextStyle::m_outlineOutsideExtrude),
            Row(TextParam::kEnableShadowKey, &TextStyle::m_shadow),
            Row("shadow_alpha", &TextStyle::m_shadowAlpha),
            Row("shadow_blur", &TextStyle::m_shadowBlur),
            Row("shadow_dis", &TextStyle::m_shadowDistance),
            Row("shadow_rotation", &TextStyle::m_shadowAngle),
            Row(TextParam::kEnableExtrudeKey, &TextStyle::m_extrude),
            Row("extrude_thickness", &TextStyle::m_extrudeThickness),
            Row("extrude_angle", &TextStyle::m_extrudeAngle),
            Row(TextParam::kEnableBloomKey, &TextStyle::m_bloom),
            Row("bloom_blur", &TextStyle::m_bloomBlur),
            Param(TextParam::kBloomStyle.key, &TextStyle::m_bloomStyle, &TextStyle::SetBloomStyle, kContourBloom)
                .Always(),
            Row("bloom_range", &TextStyle::m_bloomRange).Range(0, 100),
            Row("bloom_angle_h", &TextStyle::m_bloomAngleH).Range(-kMaxBloomAngle, kMaxBloomAngle),
            Row("bloom_angle_v", &TextStyle::m_bloomAngleV).Range(-kMaxBloomAngle, kMaxBloomAngle),
        };
        for (const auto& row : rows)
            table.Add(row);
        AddColor(KeysOfColor("shadow_color"), &TextStyle::m_shadowColor);
        AddColor(KeysOfColor("extrude_color"), &TextStyle::m_extrudeColor);
        AddColor(KeysOfColor("bloom_color"), &TextStyle::m_bloomColor);

        for (int layer = 0; layer < kOutlineLayerCount; ++layer) {
            const std::string suffix = "_" + std::to_string(layer);
            // The accessor outlives the loop, so it holds its own copy of the layer number. Its
            // "auto&" return type is needed: plain deduction would return a copy of the property,
            // and reading would then change only that copy.
            table.Add(
                Row("out_line_width" + suffix, [=](auto& self) -> auto& { return self.m_outlines[layer].width; }));
            AddColor(KeysOfColor("out_line_color", suffix),
                     [=](auto& self) -> auto& { return self.m_outlines[layer].color; });
        }
    }

    /// The rows of the plate's opacity, corners, size and place, which the table has too.
    ParamTable<TextStyle> AddPlate(const std::string& name, TextPlate TextStyle::*plate)
    {
        // The outer lambda may capture by reference because it is used only during this call. The
        // inner one stays in the table and therefore copies the plate and field pointers.
        const auto row = [&](const std::string& key, auto field) {
            return Row(key, [=](auto& self) -> auto& { return self.*plate.*field; });
        };
        using PlayMode = TextBackgroundVideoPlayMode;
        table.Add(row("enable_" + name, &TextPlate::enabled));
        // The foreground starts as a picture and cannot become a colour.
        table.Add(row(name + "_source", &TextPlate::source)
                      .As(kAsNumber, Within((defaults.*plate).source, TextBackgroundSource::Video)));
        table.Add(row(name + "_texture", &TextPlate::texture));
        table.Add(row(name + "_video", &TextPlate::video));
        table.Add(row(name + "_video_luma_alpha", &TextPlate::lumaAlpha));
        table.Add(row(name + "_video_play_mode", &TextPlate::playMode)
                      .As(kAsNumber, Within(PlayMode::Loop, PlayMode::Stretch)));
        table.Add(row(name + "_tile", &TextPlate::tileType));
        const ParamTable<TextStyle> shape = {
            row(name + "_alpha", &TextPlate::alpha),      row(name + "_radius", &TextPlate::radius),
            row(name + "_width", &TextPlate::width),      row(name + "_height", &TextPlate::height),
            row(name + "_offset_x", &TextPlate::offsetX), row(name + "_offset_y", &TextPlate::offsetY),
        };
        // The shape rows go into the full table and are also returned, for a caller that wants
        // them as a table of their own.
        table.Add(shape);
        return shape;
    }

    Fields()
    {
        // Has to come first: it assigns the full table from the font rows, which would discard
        // rows added earlier.
        AddText();
        AddEffects();
        backgroundShape = AddPlate("background", &TextStyle::m_background);
        AddPlate("frontground", &TextStyle::m_frontground);
        table.Add(Row(TextParam::kBackgroundPerChar.key, &TextStyle::m_backgroundPerChar));
        table.Add(Row("background_per_line", &TextStyle::m_backgroundPerLine));
        AddColor(KeysOfColor("background_color"), &TextStyle::m_backgroundColor);

        // Runs after all rows are in, since ColorPosition counts from the final table size. The
        // table's keys come first and in row order, so the table's Read can take the same texts as
        // ReadStyle.
        for (int row = 0; row < table.Size(); ++row)
            keys.Add(table.Key(row));
        for (const ColorRow& row : colors) {
            for (const std::string& key : row.keys)
                keys.Add(key);
        }
        // Some probes, such as "bloom_blur", are table keys too. ProbePosition counts every probe
        // after the colours, so a repeated key must get a second position in the index.
        for (const char* key : kProbeKeys)
            keys.Add(key);
        // ReadStyle collects into an array of this fixed size, and more keys would run past its
        // end. The check stops the program the first time the table is built; exactly
        // kMaxStyleKeys keys still fit.
        if (keys.Size() > static_cast<int>(kMaxStyleKeys))
            qFatal("TextStyle: more style keys than kMaxStyleKeys");
    }

    /// Where the channels of colour row N start in ReadStyle's texts: they take four positions.
    std::size_t ColorPosition(std::size_t row) const { return static_cast<std::size_t>(table.Size()) + 4 * row; }
    // With 60 table rows and 8 colours, Probe::BloomStyle, whose value is 1, lies at 60 + 32 + 1 =
    // 93.
    std::size_t ProbePosition(Probe probe) const
    {
        return ColorPosition(colors.size()) + static_cast<std::size_t>(probe);
    }

    // Drafts leave out values equal to these, so a changed default also changes how drafts already
    // saved read back.
    const TextStyle defaults{};
    ParamTable<TextStyle> table;
    /// Parts of it.
    ParamTable<TextStyle> font;
    ParamTable<TextStyle> spacing;
    ParamTable<TextStyle> backgroundShape;
    std::vector<ColorRow> colors;
    /// The table's keys, every colour's channels, then the probes.
    ParamKeyIndex keys;
};

const ParamTable<TextStyle>& TextStyle::FontParams()
{
    return Fields::Get().font;
}

const ParamTable<TextStyle>& TextStyle::SpacingParams()
{
    return Fields::Get().spacing;
}

const ParamTable<TextStyle>& TextStyle::BackgroundShapeParams()
{
    return Fields::Get().backgroundShape;
}

const QStringList& TextStyle::MediaKeys()
{
    // Kept by hand: a texture or video row added to the table does not appear here by itself.
    static const QStringList keys = {TextParam::kFontTextureKey, TextParam::kBackgroundTextureKey,
                                     TextParam::kForegroundTextureKey, TextParam::kBackgroundVideoKey,
                                     TextParam::kForegroundVideoKey};
    return keys;
}

void TextStyle::CaptureStyleParams(ParamMap& params) const
{
    // Clearing removes keys of an earlier capture, and passing false writes the defaults too, so
    // the map describes the whole style.
    params.clear();
    WriteStyle(params, false);
}

// Adds to the map without clearing it. A colour left out at its default keeps whatever channels
// the map already held, so a caller that omits defaults should pass a map free of old style keys.
void TextStyle::WriteStyle(ParamMap& params, bool omitDefaults) const
{
    // Always, because the default is in the language of the interface: a draft that left it out would read back
    // in the language of whoever opens it.
    params["text"] = m_text.toStdString();
    Fields::Get().table.Write(*this, params, omitDefaults);
    for (const Fields::ColorRow& row : Fields::Get().colors) {
        const QColor color = row.view(*this).GetValue();
        // All four channels are written or none, because ReadColor ignores an incomplete colour.
        // Comparing rgba() finds equal channels even when the two colours are held in different
        // colour models.
        if (!omitDefaults || color.rgba() != row.defaultColor.rgba())
            WriteColor(params, row.keys, color);
    }
    // When defaults are omitted, the gradient is stored only while it is the fill in use; a style
    // filled otherwise does not keep its angle and stops in the draft.
    if (!omitDefaults || m_fillMode == TextFillMode::Gradient) {
        params["gradient_angle"] = U7DraftParam::ToText(static_cast<double>(GetGradientAngle()));
        U7DraftParam::Put(params, omitDefaults, "gradient_stops",
                          TextGradientFill::EncodeStops(m_gradient.stops).toStdString(), {});
    }
    // Beside a left-over path, a reader would take a missing source for a picture or video.
    if (m_background.InferredSource() != TextBackgroundSource::Color)
        params["background_source"] = U7DraftParam::ToText(m_background.source);
}

// Keeps the order of the style's own index. After collecting for a larger index, a caller can pass
// ReadStyle the StyleKeyCount() texts that begin where the first of these keys was placed.
void TextStyle::AddStyleKeys(ParamKeyIndex& keys)
{
    const ParamKeyIndex& own = Fields::Get().keys;
    for (int position = 0; position < own.Size(); ++position)
        keys.Add(own.Key(position));
}

int TextStyle::StyleKeyCount()
{
    return Fields::Get().keys.Size();
}

void TextStyle::ReadStyle(const ParamMap& params)
{
    // One walk over the map finds every key read here.
    const ParamKeyIndex& keys = Fields::Get().keys;
    // The array starts uninitialised, so ReadStyle depends on Collect to set every entry of the
    // span, with null for a key the map lacks.
    std::array<const std::string*, kMaxStyleKeys> found;
    const std::span texts(found.data(), static_cast<std::size_t>(keys.Size()));
    keys.Collect(params, texts);
    ReadStyle(texts);
}

// Expects one entry for each key of the style's index, in that order, and null for an absent key.
// The pointed-to strings must live until the call returns.
void TextStyle::ReadStyle(std::span<const std::string* const> texts)
{
    const Fields& fields = Fields::Get();
    // The table is read first because the steps below work on its results: the font name, the
    // bloom blur, the font texture and the background's paths.
    fields.table.Read(*this, texts);
    for (std::size_t row = 0; row < fields.colors.size(); ++row) {
        // Most maps hold no colour: the first channel tells.
        if (const auto channels = texts.subspan(fields.ColorPosition(row), 4); channels.front())
            ReadColor(channels, fields.colors[row].edit(*this).StaticValue());
    }
    m_font = RegisteredFontName(m_font);

    const auto text = [&](Probe probe) { return texts[fields.ProbePosition(probe)]; };
    const auto has = [&](Probe probe) { return text(probe) != nullptr; };
    // Maps from before a key existed imply its value.
    using enum Probe;
    // A map whose only bloom size is a blur of 30 also gets a range of 30. Once style or range is
    // present, the range is left as read.
    if (has(BloomBlur) && !has(BloomStyle) && !has(BloomRange))
        m_bloomRange.SetValue(GetBloomBlur());
    // A map without the enable key leaves the source as it was, even if it brings a path.
    if (!has(BackgroundSource) && has(EnableBackground) && (has(BackgroundVideo) || has(BackgroundTexture)))
        m_background.source = m_background.InferredSource();
    if (!has(FillMode) && has(FontTexture) && !m_fontTexture.isEmpty())
        m_fillMode = TextFillMode::Texture;

    // Rounds first and then drops whole turns: 725.6 becomes 726 and then 6. The remainder keeps
    // its sign, so -400 reaches the setter as -40. Reducing before the cast keeps the value within
    // int.
    if (const std::string* angle = text(GradientAngle))
        SetGradientAngle(static_cast<int>(std::lround(U7DraftParam::FromText<double>(*angle)) % 360));
    if (const std::string* stops = text(GradientStops))
        TextGradientFill::DecodeStops(U7DraftParam::FromText<QString>(*stops), m_gradient.stops);
    // Comes after decoding and runs without a stops key as well, so the stops are checked however
    // the style was filled in.
    EnsureGradientStops();
}
