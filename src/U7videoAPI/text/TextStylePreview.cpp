// A thumbnail of a text clip's style, painted with Qt so that it needs no GPU.

#include "text/U7FontDatabase.h"
#include "text/U7TextClip.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <numeric>

namespace {

// Draws the first line of a clip's text as a small still image, layer by layer from back to front.
// The painter's constructor picks the text and a font size that fits, turns them into one centred
// path and keeps its bounds. Paint then fills, shifts or strokes that path for each effect and
// sizes the plates from the bounds. Effect sizes are reduced and clamped, so extreme settings
// still give a readable picture of bounded cost.
constexpr QSize kMinSize(64, 40);
// Covers both sides together: the smallest canvas, 64 wide, leaves 36 pixels for text.
constexpr int kSideMarginsPx = 28;
constexpr int kLargestFontPx = 42;
constexpr int kSmallestFontPx = 12;
constexpr QMarginsF kPlateMargins(12, 8, 12, 8);
constexpr QMarginsF kFrontMargins(4, 4, 4, 4);
constexpr QRgb kCanvasColor = qRgb(26, 26, 26);
/// Text darker than this would vanish on the canvas, and gets a light plate.
constexpr int kDarkLightness = 48;
constexpr QRgb kLightPlateColor = qRgb(230, 230, 230);

QColor WithAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

QColor WithOpacity(const QColor& color, int percent)
{
    // Replaces the colour's own alpha instead of multiplying it. Integer division rounds down, so
    // 50 percent gives 127.
    return WithAlpha(color, std::clamp(percent, 0, 100) * 255 / 100);
}

QPointF Toward(double radians, double distance)
{
    // The painter's y axis points down, so growing angles turn clockwise.
    return QPointF(std::cos(radians), std::sin(radians)) * distance;
}

class PreviewPainter {
public:
    PreviewPainter(const U7TextClip& clip, QImage& canvas) : m_clip(clip), m_size(canvas.size()), m_painter(&canvas)
    {
        ChooseTextAndFont();
        m_shape.addText(0, 0, m_font, m_text);
        // The text was added with its baseline at the origin. Centring uses the drawn outline and
        // not the font's line height, so words without tall letters also sit in the middle.
        m_shape.translate(QRectF({}, m_size).center() - m_shape.boundingRect().center());
        m_bounds = m_shape.boundingRect();
    }

    void Paint()
    {
        // Text that draws nothing leaves the bare canvas.
        if (m_bounds.width() < 1 || m_bounds.height() < 1)
            return;
        m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        if (m_clip.Style().IsEnableBackground())
            PaintBackground();
        else if (m_clip.Style().GetFontColor().lightness() < kDarkLightness)
            PaintRoundedPlate(kLightPlateColor, 6);

        // Set only after the plate is painted, so the blend opacity thins the text and its effects
        // but not the background.
        m_painter.setOpacity(
            m_clip.Style().GetBlendState() ? std::clamp(m_clip.Style().GetBlendTransparent(), 0, 100) / 100.0 : 1);
        if (m_clip.Style().IsEnableBloom() && m_clip.Style().GetBloomRange() > 0)
            PaintBloom();
        if (m_clip.Style().IsEnableShadow())
            PaintShadow();
        if (m_clip.Style().IsEnableOutLine())
            PaintOutlines();
        m_painter.fillPath(m_shape, Fill());
        if (m_clip.Style().IsEnableFrontground()) {
            // Multiplies with the blend opacity still in force: 0.5 and a foreground alpha of 80
            // give 0.4.
            m_painter.setOpacity(m_painter.opacity() * std::clamp(m_clip.Style().GetFrontgroundAlpha(), 0, 100) / 100);
            m_painter.drawImage(m_bounds + kFrontMargins, m_clip.GetFrontgroundImageAt(StartMs()));
        }
    }

private:
    std::int64_t StartMs() const { return m_clip.GetTrackPos().toNormalTime(); }
    /// Pixels of the thumbnail for one pixel of an effect.
    double Scale() const { return static_cast<double>(m_font.pixelSize()) / std::max(m_clip.Style().GetFontSize(), 1); }

    void ChooseTextAndFont()
    {
        // Only the first line counts: if it is blank, the placeholder below is used even when
        // later lines hold text.
        m_text = m_clip.Style().GetText().section(u'\n', 0, 0).trimmed();
        if (m_text.isEmpty())
            m_text = QObject::tr("文本");

        // Qt knows nothing of the registry's aliases, so it is also given the family behind one.
        const U7FontDatabase* fonts = U7FontDatabase::GetInstance();
        m_font.setFamilies(
            {m_clip.Style().GetFont(), fonts->GetFontDisplayName(fonts->GetTtfPath(m_clip.Style().GetFont()))});
        m_font.setBold(m_clip.Style().IsBold());
        m_font.setItalic(m_clip.Style().IsItalic());
        m_font.setUnderline(m_clip.Style().IsUnderline());
        const int room = m_size.width() - kSideMarginsPx;
        m_font.setPixelSize(kLargestFontPx);
        // Goes down from 42 in steps of 2 and stops at exactly 12. Text still too wide at that
        // size is shortened with an ellipsis below.
        while (m_font.pixelSize() > kSmallestFontPx && QFontMetrics(m_font).horizontalAdvance(m_text) > room)
            m_font.setPixelSize(m_font.pixelSize() - 2);
        m_text = QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, room);
    }

    void PaintRoundedPlate(const QColor& color, int radius)
    {
        QPainterPath plate;
        plate.addRoundedRect(m_bounds + kPlateMargins, radius, radius);
        m_painter.fillPath(plate, color);
    }

    void PaintBackground()
    {
        const QImage image = m_clip.GetBackgroundImageAt(StartMs());
        // Without an image the plate is a plain colour. Its radius is a quarter of the style's, at
        // most 16: 40 gives 10 and 100 gives 16.
        if (image.isNull()) {
            PaintRoundedPlate(WithOpacity(m_clip.Style().GetBackgroundColor(), m_clip.Style().GetBackgroundAlpha()),
                              std::clamp(m_clip.Style().GetBackgroundRadius() / 4, 0, 16));
        } else if (m_clip.Style().BackgroundTexturePerChar()) {
            const QFontMetrics metrics(m_font);
            QRectF cell((m_size.width() - metrics.horizontalAdvance(m_text)) / 2.0,
                        (m_size.height() - metrics.height()) / 2.0, 0, metrics.height());
            // Walks code points and not QChars, so a character stored as a surrogate pair gets one
            // cell. The minimum width of 1 keeps a cell for characters without advance.
            for (const char32_t code : m_text.toUcs4()) {
                cell.setWidth(std::max(metrics.horizontalAdvance(QString::fromUcs4(&code, 1)), 1));
                m_painter.drawImage(cell, image);
                cell.moveLeft(cell.right());
            }
        } else {
            m_painter.drawImage(m_bounds + kPlateMargins, image);
        }
    }

    void PaintBloom()
    {
        const QColor haze = WithAlpha(m_clip.Style().GetBloomColor(), 28);
        // Faint copies in eight directions pile up into a glow. A range of 60 gives 5 rings and so
        // 40 fills; the clamp keeps the number between 16 and 64.
        for (int distance = std::clamp(m_clip.Style().GetBloomRange() / 12, 2, 8); distance > 0; --distance) {
            for (int degrees = 0; degrees < 360; degrees += 45)
                m_painter.fillPath(m_shape.translated(Toward(qDegreesToRadians(degrees), distance)), haze);
        }
    }

    void PaintShadow()
    {
        // A 42 pixel preview of a size 84 font halves the distance: 20 becomes 10. The cap of 18
        // keeps the shadow near the text.
        const QPointF shift = Toward(qDegreesToRadians(m_clip.Style().GetShadowRotation()),
                                     std::clamp(Scale() * m_clip.Style().GetShadowDis(), 0.0, 18.0));
        const QColor color = WithOpacity(m_clip.Style().GetShadowColor(), m_clip.Style().GetShadowAlpha());
        // Blur is imitated by overlapping copies: 30 gives a spread of 2 and 25 copies, while
        // anything below 15 gives a single sharp one.
        const int spread = std::clamp(m_clip.Style().GetShadowBlur() / 15, 0, 3);
        for (int x = -spread; x <= spread; ++x) {
            for (int y = -spread; y <= spread; ++y)
                m_painter.fillPath(m_shape.translated(shift + QPointF(x, y)), color);
        }
    }

    void PaintOutlines()
    {
        std::array<int, TextStyle::kOutlineLayerCount> layers{};
        std::iota(layers.begin(), layers.end(), 0);
        // Widest first, or a wide stroke would hide the narrow ones: widths 4 and 10 are drawn as
        // 10, then 4. Layers of equal width keep their index order.
        std::ranges::stable_sort(layers, std::greater(),
                                 [&](int layer) { return m_clip.Style().GetOutLineWidth(layer); });
        for (const int layer : layers) {
            const int width = m_clip.Style().GetOutLineWidth(layer);
            // Tested before the clamp, which would turn a width of 0 into a visible line of 1
            // pixel.
            if (width > 0)
                m_painter.strokePath(m_shape,
                                     QPen(m_clip.Style().GetOutLineColor(layer), std::clamp(Scale() * width, 1.0, 10.0),
                                          Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }

    QBrush Fill() const
    {
        // A texture whose image is null falls through to the plain font colour.
        if (m_clip.Style().GetFillMode() == TextFillMode::Texture && !m_clip.Style().GetFontTextureImage().isNull())
            return m_clip.Style().GetFontTextureImage();
        if (m_clip.Style().GetFillMode() != TextFillMode::Gradient)
            return m_clip.Style().GetFontColor();
        // The gradient's angle is measured with y upward.
        const QPointF half = Toward(-qDegreesToRadians(m_clip.Style().GetGradientAngle()),
                                    std::max(m_bounds.width(), m_bounds.height()) / 2);
        // The line passes through the centre and is as long as the longer side. For bounds of 200
        // by 50 it reaches 100 each way, and an angle of 90 runs from bottom to top.
        QLinearGradient gradient(m_bounds.center() - half, m_bounds.center() + half);
        for (const TextGradientStop& stop : m_clip.Style().GetLinearGradient().stops)
            gradient.setColorAt(stop.position, stop.color);
        return gradient;
    }

    const U7TextClip& m_clip;
    const QSize m_size;
    QPainter m_painter;
    QString m_text;
    QFont m_font;
    QPainterPath m_shape;
    QRectF m_bounds;
};

} // namespace

QImage U7TextClip::RenderStylePreview(QSize size) const
{
    // Each dimension is raised on its own, so a request for 30 by 100 returns an image of 64 by
    // 100.
    QImage canvas(size.expandedTo(kMinSize), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kCanvasColor);
    // The temporary ends with this statement, which closes its QPainter before the canvas is
    // returned.
    PreviewPainter(*this, canvas).Paint();
    return canvas;
}
