/*
 * Keeps the linked settings of a text's look consistent and works out how far its effects reach
 * beyond the letters. The gradient's angle lives both in a keyframed property and in the gradient
 * itself, so changes pass through SetGradientAngle(), which writes both. Direction and alignment
 * are derived from whichever of the two alignment fields is not None. The pad functions are pure
 * arithmetic on the values passed in.
 */
#include "text/TextStyle.h"

#include "PlatformOpen.h"

#include <QImageReader>
#include <QObject>

#include <cmath>

namespace {

bool IsOutlineLayer(int layer)
{
    return layer >= 0 && layer < TextStyle::kOutlineLayerCount;
}

int Nearest(float value, int least, int most)
{
    return static_cast<int>(std::clamp<long>(std::lround(value), least, most));
}

} // namespace

QString TextStyle::DefaultText()
{
    return QObject::tr("默认文本");
}

QString TextStyle::ConstructionFont()
{
    return QStringLiteral("阿里妈妈东方大楷");
}

void TextStyle::SetFillMode(TextFillMode mode)
{
    // The mode has to be set first, because EnsureGradientStops() does nothing unless it is
    // Gradient.
    m_fillMode = mode;
    EnsureGradientStops();
}

void TextStyle::SetLinearGradient(const TextLinearGradient& gradient)
{
    m_gradient.stops = gradient.stops;
    TextGradientFill::NormalizeStops(m_gradient.stops);
    SetGradientAngle(static_cast<int>(std::lround(gradient.angle) % 360));
    EnsureGradientStops();
}

void TextStyle::SetGradientAngle(int degrees)
{
    // Brings any angle into 0..359: -30 becomes 330 and 725 becomes 5.
    m_gradientAngle.SetValue((degrees % 360 + 360) % 360);
    m_gradient.angle = static_cast<float>(GetGradientAngle());
}

void TextStyle::EnsureGradientStops()
{
    if (m_fillMode != TextFillMode::Gradient)
        return;
    // Setting the angle to its own value normalises it and copies it into m_gradient.
    SetGradientAngle(GetGradientAngle());
    if (m_gradient.stops.size() < 2)
        m_gradient.stops = {{0, GetFontColor()}, {1, Qt::white}};
}

bool TextStyle::SetFontTextureImage(const QString& path)
{
    // The opened file is a temporary that lives until the end of this statement, so the whole read
    // has to stay within it. An unreadable picture comes out null.
    m_fontTextureImage =
        path.isEmpty()
            ? QImage()
            : QImageReader(platform::OpenForReading(path).get()).read().convertToFormat(QImage::Format_RGBA8888);
    // Equal paths tell LoadChangedMedia() that nothing is pending, after a failure too.
    m_fontTexture = m_loadedFontTexture = m_fontTextureImage.isNull() ? QString() : path;
    return !m_fontTextureImage.isNull();
}

void TextStyle::LoadChangedMedia()
{
    m_background.LoadChangedMedia();
    m_frontground.LoadChangedMedia();
    if (m_fontTexture != m_loadedFontTexture)
        SetFontTextureImage(m_fontTexture);
}

void TextStyle::SetTextHAlign(TextAlignType align)
{
    m_hAlign = align;
    m_vAlign = TextAlignType::None;
}

void TextStyle::SetTextVAlign(TextAlignType align)
{
    m_hAlign = TextAlignType::None;
    m_vAlign = align;
}

TextDirection TextStyle::GetTextDirection() const
{
    return m_vAlign == TextAlignType::None ? TextDirection::Horizontal : TextDirection::Vertical;
}

TextAlign TextStyle::GetTextAlign() const
{
    // With both alignments None the text is horizontal and falls to Start.
    switch (m_vAlign == TextAlignType::None ? m_hAlign : m_vAlign) {
    case TextAlignType::Center: return TextAlign::Center;
    case TextAlignType::End: return TextAlign::End;
    default: return TextAlign::Start;
    }
}

QColor TextStyle::GetOutLineColor(int layer, OptionalFrame frame) const
{
    return IsOutlineLayer(layer) ? ValueAt(m_outlines[layer].color, frame) : QColor();
}

void TextStyle::SetOutLineColor(int layer, const QColor& color)
{
    if (IsOutlineLayer(layer))
        m_outlines[layer].color.SetValue(color);
}

int TextStyle::GetOutLineWidth(int layer, OptionalFrame frame) const
{
    return IsOutlineLayer(layer) ? ValueAt(m_outlines[layer].width, frame) : 0;
}

void TextStyle::SetOutLineWidth(int layer, int width)
{
    if (IsOutlineLayer(layer))
        m_outlines[layer].width.SetValue(width);
}

bool TextStyle::BackgroundTexturePerChar() const
{
    return m_background.enabled && m_backgroundPerChar && m_background.ShowsImage();
}

void TextStyle::SetFrontgroundSource(TextBackgroundSource source)
{
    // Color is ignored and the previous source stays.
    if (source == TextBackgroundSource::Image || source == TextBackgroundSource::Video)
        m_frontground.source = source;
}

int TextStyle::ShadowPadPx(int distance, int blur)
{
    int pad = std::max(distance, 0);
    // Distance 10 and blur 25 give 10 + 43 + 25, and the margin of 2 below makes 80.
    if (blur > 0)
        pad += static_cast<int>(std::ceil(std::sqrt(static_cast<float>(blur)) * 0.57f * 15)) + std::min(blur, 64);
    return pad > 0 ? pad + 2 : 0;
}

int TextStyle::ExtrudePadPx(int thickness)
{
    return thickness > 0 ? thickness + 2 : 0;
}

int TextStyle::BloomPadPx(int style, int range, int fontSize)
{
    // At range 50 and font size 60, rays need 440 + 10 = 450 pixels, while the contour style needs
    // 11 + 2 = 13.
    if (style == kRayBloom)
        return BloomRayLengthPx(range, fontSize) + BloomRaySoftPx(range, fontSize);
    return static_cast<int>(std::ceil(BloomContourBlurPx(range, fontSize) * 1.5)) + 2;
}

int TextStyle::BloomRadiusPx(int range, int fontSize)
{
    // The scale stops changing below font size 24 and above 144. Range 50 at size 60 gives 32 *
    // 1.25 = 40.
    const float scale = std::clamp(static_cast<float>(fontSize) / 48, 0.5f, 3.f);
    return Nearest((static_cast<float>(std::clamp(range, 0, 100)) * 0.6f + 2) * scale, 1, 80);
}

int TextStyle::BloomContourBlurPx(int range, int fontSize)
{
    const float share = static_cast<float>(std::clamp(range, 0, 100)) / 100;
    // The share is squared, so half the range gives about a quarter of the blur, though never less
    // than 1.
    return Nearest(static_cast<float>(std::max(fontSize, 1)) * 0.46f * share * share, 1, 200);
}

int TextStyle::BloomRayLengthPx(int range, int fontSize)
{
    return 11 * BloomRadiusPx(range, fontSize);
}

int TextStyle::BloomRaySoftPx(int range, int fontSize)
{
    // The division drops the remainder: a radius of 40 gives 10, while 7 gives 1 and is raised to
    // 2.
    return std::max(2, BloomRadiusPx(range, fontSize) / 4);
}
