#pragma once

#include "clipmodel/ParamMap.h"
#include "clipmodel/U7ColorAnimProperty.h"
#include "text/TextBlock.h"
#include "text/TextGradientFill.h"
#include "text/TextPlate.h"

#include <QColor>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

class ParamKeyIndex;
template <class Owner>
class ParamTable;

enum class TextFillMode : std::int8_t { Color = 0, Texture = 1, Gradient = 2 };

/// The words of a text clip and their look: all that a style preset holds. Held by U7TextClip, which lays it out.
///
/// A getter that takes a frame reads the keyframes at that frame of the clip, and the static value without one. A
/// setter writes the static value and leaves keyframes and layout alone.
class TextStyle {
public:
    /// One of the two alignments is always None: the text is vertical when the vertical one is not.
    enum class TextAlignType : std::int8_t { Start = 0, Center = 1, End = 2, None = 3 };

    struct OutlineArr {
        U7ColorAnimProperty color;
        U7IntAnimProperty width;
    };

    static constexpr int kOutlineLayerCount = 3;
    static constexpr int kContourBloom = 0;
    static constexpr int kRayBloom = 1;
    static constexpr int kMaxBloomAngle = 50;

    /// The text of a new clip.
    static QString DefaultText();
    /// The font of a clip that has not been initialised.
    static QString ConstructionFont();

    // Text and font.

    const QString& GetText() const { return m_text; }
    const QString& GetFont() const { return m_font; }
    int GetFontSize(OptionalFrame frame = {}) const { return ValueAt(m_fontSize, frame); }
    bool IsBold() const { return m_bold; }
    void SetBold(bool on) { m_bold = on; }
    bool IsUnderline() const { return m_underline; }
    void SetUnderline(bool on) { m_underline = on; }
    bool IsItalic() const { return m_italic; }

    // Fill.

    QColor GetFontColor(OptionalFrame frame = {}) const { return ValueAt(m_fontColor, frame); }
    void SetFontColor(const QColor& color) { m_fontColor.SetValue(color); }
    TextFillMode GetFillMode() const { return m_fillMode; }
    void SetFillMode(TextFillMode mode);
    /// While the fill is a gradient it has two stops at least.
    const TextLinearGradient& GetLinearGradient() const { return m_gradient; }
    void SetLinearGradient(const TextLinearGradient& gradient);
    int GetGradientAngle(OptionalFrame frame = {}) const { return ValueAt(m_gradientAngle, frame); }
    void SetGradientAngle(int degrees);
    const QString& GetFontTexturePath() const { return m_fontTexture; }
    QImage GetFontTextureImage() const { return m_fontTextureImage; }
    /// A file that cannot be read leaves no texture.
    bool SetFontTextureImage(const QString& path);
    TextureTileType GetFontTileType() const { return m_fontTile; }
    void SetFontTileType(TextureTileType type) { m_fontTile = type; }
    bool GetBlendState() const { return m_blend; }
    void EnableBlend(bool on) { m_blend = on; }
    int GetBlendTransparent(OptionalFrame frame = {}) const { return ValueAt(m_blendTransparent, frame); }
    void SetBlendTransparent(int percent) { m_blendTransparent.SetValue(std::clamp(percent, 0, 100)); }

    // Spacing and alignment.

    int GetCharDist() const { return m_charDistance; }
    void SetCharDist(int pixels) { m_charDistance = pixels; }
    int GetLineDist() const { return m_lineDistance; }
    void SetLineDist(int pixels) { m_lineDistance = pixels; }
    TextAlignType GetTextHAlign() const { return m_hAlign; }
    TextAlignType GetTextVAlign() const { return m_vAlign; }
    /// These make the text horizontal and vertical.
    void SetTextHAlign(TextAlignType align);
    void SetTextVAlign(TextAlignType align);
    TextDirection GetTextDirection() const;
    TextAlign GetTextAlign() const;
    TextFlow GetFlow() const { return {GetTextDirection(), GetTextAlign(), m_charDistance, m_lineDistance}; }

    // Outline. A layer outside 0..2 has no colour and no width, and cannot be set.

    bool IsEnableOutLine() const { return m_outline; }
    void EnableOutLine(bool on) { m_outline = on; }
    bool IsOutlineOutsideExtrude() const { return m_outlineOutsideExtrude; }
    void EnableOutlineOutsideExtrude(bool on) { m_outlineOutsideExtrude = on; }
    QColor GetOutLineColor(int layer, OptionalFrame frame = {}) const;
    void SetOutLineColor(int layer, const QColor& color);
    int GetOutLineWidth(int layer, OptionalFrame frame = {}) const;
    void SetOutLineWidth(int layer, int width);

    // Shadow.

    bool IsEnableShadow() const { return m_shadow; }
    void EnableShadow(bool on) { m_shadow = on; }
    QColor GetShadowColor(OptionalFrame frame = {}) const { return ValueAt(m_shadowColor, frame); }
    void SetShadowColor(const QColor& color) { m_shadowColor.SetValue(color); }
    int GetShadowAlpha(OptionalFrame frame = {}) const { return ValueAt(m_shadowAlpha, frame); }
    void SetShadowAlpha(int percent) { m_shadowAlpha.SetValue(percent); }
    int GetShadowBlur(OptionalFrame frame = {}) const { return ValueAt(m_shadowBlur, frame); }
    void SetShadowBlur(int blur) { m_shadowBlur.SetValue(blur); }
    int GetShadowDis(OptionalFrame frame = {}) const { return ValueAt(m_shadowDistance, frame); }
    void SetShadowDis(int pixels) { m_shadowDistance.SetValue(pixels); }
    int GetShadowRotation(OptionalFrame frame = {}) const { return ValueAt(m_shadowAngle, frame); }
    void SetShadowRotation(int degrees) { m_shadowAngle.SetValue(degrees); }

    // Extrusion.

    bool IsEnableExtrude() const { return m_extrude; }
    void EnableExtrude(bool on) { m_extrude = on; }
    QColor GetExtrudeColor(OptionalFrame frame = {}) const { return ValueAt(m_extrudeColor, frame); }
    void SetExtrudeColor(const QColor& color) { m_extrudeColor.SetValue(color); }
    int GetExtrudeThickness(OptionalFrame frame = {}) const { return ValueAt(m_extrudeThickness, frame); }
    void SetExtrudeThickness(int pixels) { m_extrudeThickness.SetValue(pixels); }
    int GetExtrudeAngle(OptionalFrame frame = {}) const { return ValueAt(m_extrudeAngle, frame); }
    void SetExtrudeAngle(int degrees) { m_extrudeAngle.SetValue(degrees); }

    // Bloom.

    bool IsEnableBloom() const { return m_bloom; }
    void EnableBloom(bool on) { m_bloom = on; }
    int GetBloomStyle() const { return m_bloomStyle; }
    void SetBloomStyle(int style) { m_bloomStyle = style == kRayBloom ? kRayBloom : kContourBloom; }
    QColor GetBloomColor(OptionalFrame frame = {}) const { return ValueAt(m_bloomColor, frame); }
    void SetBloomColor(const QColor& color) { m_bloomColor.SetValue(color); }
    int GetBloomBlur(OptionalFrame frame = {}) const { return ValueAt(m_bloomBlur, frame); }
    void SetBloomBlur(int blur) { m_bloomBlur.SetValue(blur); }
    int GetBloomRange(OptionalFrame frame = {}) const { return ValueAt(m_bloomRange, frame); }
    void SetBloomRange(int range) { m_bloomRange.SetValue(std::clamp(range, 0, 100)); }
    int GetBloomAngleH(OptionalFrame frame = {}) const { return ValueAt(m_bloomAngleH, frame); }
    void SetBloomAngleH(int angle) { m_bloomAngleH.SetValue(std::clamp(angle, -kMaxBloomAngle, kMaxBloomAngle)); }
    int GetBloomAngleV(OptionalFrame frame = {}) const { return ValueAt(m_bloomAngleV, frame); }
    void SetBloomAngleV(int angle) { m_bloomAngleV.SetValue(std::clamp(angle, -kMaxBloomAngle, kMaxBloomAngle)); }

    // How far the effects reach, in pixels.

    static int ShadowPadPx(int distance, int blur);
    static int ExtrudePadPx(int thickness);
    static int BloomPadPx(int style, int range, int fontSize);
    static int BloomRadiusPx(int range, int fontSize);
    static int BloomContourBlurPx(int range, int fontSize);
    static int BloomRayLengthPx(int range, int fontSize);
    static int BloomRaySoftPx(int range, int fontSize);

    // The plate behind the text; see TextPlate for the units.

    const TextPlate& GetBackground() const { return m_background; }
    bool IsEnableBackground() const { return m_background.enabled; }
    void EnableBackground(bool on) { m_background.enabled = on; }
    QColor GetBackgroundColor(OptionalFrame frame = {}) const { return ValueAt(m_backgroundColor, frame); }
    void SetBackgroundColor(const QColor& color) { m_backgroundColor.SetValue(color); }
    bool GetBackgroundPerChar() const { return m_backgroundPerChar; }
    void SetBackgroundPerChar(bool on) { m_backgroundPerChar = on; }
    bool GetBackgroundPerLine() const { return m_backgroundPerLine; }
    void SetBackgroundPerLine(bool on) { m_backgroundPerLine = on; }
    /// Whether every character gets a plate of its own, which only a picture can be.
    bool BackgroundTexturePerChar() const;
    /// The picture's first frame; null when none is loaded.
    QImage GetBackgroundImage() const { return m_background.Image().Play(0); }
    const QString& GetBackgroundTexture() const { return m_background.texture; }
    bool SetBackgroundImage(const QString& path) { return m_background.SetImage(path); }
    const QString& GetBackgroundVideo() const { return m_background.video; }
    bool SetBackgroundVideo(const QString& path) { return m_background.SetVideo(path); }
    bool GetBackgroundVideoLumaAlpha() const { return m_background.lumaAlpha; }
    void SetBackgroundVideoLumaAlpha(bool on) { m_background.lumaAlpha = on; }
    TextBackgroundVideoPlayMode GetBackgroundVideoPlayMode() const { return m_background.playMode; }
    void SetBackgroundVideoPlayMode(TextBackgroundVideoPlayMode mode) { m_background.playMode = mode; }
    TextBackgroundSource GetBackgroundSource() const { return m_background.source; }
    void SetBackgroundSource(TextBackgroundSource source) { m_background.source = source; }
    TextureTileType GetBackgroundTextureTileType() const { return m_background.tileType; }
    void SetBackgroundTextureTileType(TextureTileType type) { m_background.tileType = type; }
    int GetBackgroundAlpha(OptionalFrame frame = {}) const { return ValueAt(m_background.alpha, frame); }
    void SetBackgroundAlpha(int percent) { m_background.alpha.SetValue(percent); }
    int GetBackgroundRadius(OptionalFrame frame = {}) const { return ValueAt(m_background.radius, frame); }
    void SetBackgroundRadius(int radius) { m_background.radius.SetValue(radius); }
    int GetBackgroundWidth(OptionalFrame frame = {}) const { return ValueAt(m_background.width, frame); }
    void SetBackgroundWidth(int percent) { m_background.width.SetValue(percent); }
    int GetBackgroundHeight(OptionalFrame frame = {}) const { return ValueAt(m_background.height, frame); }
    void SetBackgroundHeight(int percent) { m_background.height.SetValue(percent); }
    int GetBackgroundOffsetX(OptionalFrame frame = {}) const { return ValueAt(m_background.offsetX, frame); }
    void SetBackgroundOffsetX(int percent) { m_background.offsetX.SetValue(percent); }
    int GetBackgroundOffsetY(OptionalFrame frame = {}) const { return ValueAt(m_background.offsetY, frame); }
    void SetBackgroundOffsetY(int percent) { m_background.offsetY.SetValue(percent); }

    // The plate in front of the text, which is always a picture or a video.

    const TextPlate& GetFrontground() const { return m_frontground; }
    bool IsEnableFrontground() const { return m_frontground.enabled; }
    void EnableFrontground(bool on) { m_frontground.enabled = on; }
    bool HasFrontgroundMedia() const { return m_frontground.ShowsImage() || m_frontground.ShowsVideo(); }
    U7Moive* GetFrontgroundImage() const { return &m_frontground.Image(); }
    const QString& GetFrontgroundTexture() const { return m_frontground.texture; }
    bool SetFrontgroundImage(const QString& path) { return m_frontground.SetImage(path); }
    const QString& GetFrontgroundVideo() const { return m_frontground.video; }
    bool SetFrontgroundVideo(const QString& path) { return m_frontground.SetVideo(path); }
    bool GetFrontgroundVideoLumaAlpha() const { return m_frontground.lumaAlpha; }
    void SetFrontgroundVideoLumaAlpha(bool on) { m_frontground.lumaAlpha = on; }
    TextBackgroundVideoPlayMode GetFrontgroundVideoPlayMode() const { return m_frontground.playMode; }
    void SetFrontgroundVideoPlayMode(TextBackgroundVideoPlayMode mode) { m_frontground.playMode = mode; }
    TextBackgroundSource GetFrontgroundSource() const { return m_frontground.source; }
    void SetFrontgroundSource(TextBackgroundSource source);
    TextureTileType GetFrontgroundTextureTileType() const { return m_frontground.tileType; }
    void SetFrontgroundTextureTileType(TextureTileType type) { m_frontground.tileType = type; }
    int GetFrontgroundAlpha(OptionalFrame frame = {}) const { return ValueAt(m_frontground.alpha, frame); }
    void SetFrontgroundAlpha(int percent) { m_frontground.alpha.SetValue(percent); }
    int GetFrontgroundRadius(OptionalFrame frame = {}) const { return ValueAt(m_frontground.radius, frame); }
    void SetFrontgroundRadius(int radius) { m_frontground.radius.SetValue(radius); }
    int GetFrontgroundWidth(OptionalFrame frame = {}) const { return ValueAt(m_frontground.width, frame); }
    void SetFrontgroundWidth(int percent) { m_frontground.width.SetValue(percent); }
    int GetFrontgroundHeight(OptionalFrame frame = {}) const { return ValueAt(m_frontground.height, frame); }
    void SetFrontgroundHeight(int percent) { m_frontground.height.SetValue(percent); }
    int GetFrontgroundOffsetX(OptionalFrame frame = {}) const { return ValueAt(m_frontground.offsetX, frame); }
    void SetFrontgroundOffsetX(int percent) { m_frontground.offsetX.SetValue(percent); }
    int GetFrontgroundOffsetY(OptionalFrame frame = {}) const { return ValueAt(m_frontground.offsetY, frame); }
    void SetFrontgroundOffsetY(int percent) { m_frontground.offsetY.SetValue(percent); }

    // Stored forms.

    /// The keys whose values are paths of media files.
    static const QStringList& MediaKeys();
    /// Replaces `params` by every key of the style.
    void CaptureStyleParams(ParamMap& params) const;
    /// Exports the look as a decorated-letter style called `name`. False when the file cannot be written.
    bool SaveJson(const QString& filePath, const QString& name) const;

    TextStyle() = default;

private:
    /// The clip reads and writes the fields as it lays the text out.
    friend class U7TextClip;

    void WriteStyle(ParamMap& params, bool omitDefaults) const;
    /// Reads every key but "text". Media are not loaded: see LoadChangedMedia().
    void ReadStyle(const ParamMap& params);
    /// For a reader that finds every key of a larger map in one walk: adds the keys that ReadStyle() reads,
    /// StyleKeyCount() of them. The other form of ReadStyle() takes their texts by position, null for a key the map
    /// lacks.
    static void AddStyleKeys(ParamKeyIndex& keys);
    static int StyleKeyCount();
    void ReadStyle(std::span<const std::string* const> texts);
    /// Rows of the style's table that the clip's stream record holds as groups, each in the record's order: the font
    /// and its weights, the spacing and alignment, and the background plate's opacity, corners, size and place.
    static const ParamTable<TextStyle>& FontParams();
    static const ParamTable<TextStyle>& SpacingParams();
    static const ParamTable<TextStyle>& BackgroundShapeParams();
    /// Loads the pictures and videos whose paths have changed, and forgets the paths that do not load.
    void LoadChangedMedia();
    /// Gives a gradient fill without stops its default ones.
    void EnsureGradientStops();

    // Colours given by their channels are built in place, while a named one costs a call, in every clip made.
    static constexpr QColor kWhite{255, 255, 255};
    static constexpr QColor kBlue{0, 0, 255};
    static constexpr QColor kBlack{0, 0, 0};

    // A keyframed property is made of its id, which drafts store, and its default.
    QString m_text;
    QString m_font = ConstructionFont();
    U7IntAnimProperty m_fontSize{4, 60};
    bool m_bold = false;
    bool m_underline = false;
    bool m_italic = false;

    U7ColorAnimProperty m_fontColor{5, kWhite};
    TextFillMode m_fillMode = TextFillMode::Color;
    TextLinearGradient m_gradient;
    U7IntAnimProperty m_gradientAngle{35, 0};
    QString m_fontTexture;
    TextureTileType m_fontTile = TextureTileType::Stretch;
    bool m_blend = false;
    U7IntAnimProperty m_blendTransparent{31, 100};

    int m_charDistance = 0;
    int m_lineDistance = 0;
    TextAlignType m_hAlign = TextAlignType::Center;
    TextAlignType m_vAlign = TextAlignType::None;

    bool m_outline = false;
    bool m_outlineOutsideExtrude = false;
    std::array<OutlineArr, kOutlineLayerCount> m_outlines{{
        {{18, kWhite}, {19, 0}},
        {{20, kWhite}, {21, 0}},
        {{22, kBlue}, {23, 10}},
    }};

    bool m_shadow = false;
    U7ColorAnimProperty m_shadowColor{24, kWhite};
    U7IntAnimProperty m_shadowAlpha{25, 100};
    U7IntAnimProperty m_shadowBlur{26, 30};
    U7IntAnimProperty m_shadowDistance{27, 0};
    U7IntAnimProperty m_shadowAngle{28, 20};

    bool m_extrude = false;
    U7ColorAnimProperty m_extrudeColor{37, QColor(64, 64, 64)};
    U7IntAnimProperty m_extrudeThickness{38, 10};
    U7IntAnimProperty m_extrudeAngle{39, 45};

    bool m_bloom = false;
    int m_bloomStyle = kContourBloom;
    U7ColorAnimProperty m_bloomColor{29, kWhite};
    U7IntAnimProperty m_bloomBlur{30, 50};
    U7IntAnimProperty m_bloomRange{32, 50};
    U7IntAnimProperty m_bloomAngleH{33, 0};
    U7IntAnimProperty m_bloomAngleV{34, 0};

    TextPlate m_background{{.alpha = 7, .radius = 8, .width = 9, .height = 10, .offsetX = 11, .offsetY = 12},
                           TextBackgroundSource::Color};
    U7ColorAnimProperty m_backgroundColor{6, kBlack};
    bool m_backgroundPerChar = false;
    bool m_backgroundPerLine = false;
    TextPlate m_frontground{{.alpha = 13, .radius = 36, .width = 14, .height = 15, .offsetX = 16, .offsetY = 17},
                            TextBackgroundSource::Image};

    struct Fields;

    QString m_loadedFontTexture;
    QImage m_fontTextureImage;
};
