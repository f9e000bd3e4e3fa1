// The panel's drawing.

#include "clipmodel/U7AnimPropertyInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "kit/Translations.h"
#include "timeline/curves/TimelineKeyframeCurveItem.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Width of the name column, which DrawRows() pins to the visible left edge; the page note of a
// scrolled list starts right after it.
constexpr double kLabelWidth = 96;
constexpr int kFontPixels = 11;

/// The panel's own palette.
namespace Colors {
constexpr QColor kBackground{34, 34, 34};
constexpr QColor kTopLine{60, 60, 60};
constexpr QColor kText{210, 210, 210};
constexpr QColor kMuted{140, 140, 140};
constexpr QColor kDisabled{100, 100, 100};
constexpr QColor kRow{40, 40, 40};
constexpr QColor kCurrentRow{46, 62, 72};
constexpr QColor kCurrentText{255, 255, 255};
constexpr QColor kSelectedKey{0, 220, 255};
constexpr QColor kKey{235, 235, 235};
constexpr QColor kKeyOutline{20, 20, 20};
constexpr QColor kButton{58, 58, 58};
constexpr QColor kCheckedButton{0, 150, 190};
constexpr QColor kGraphBand{20, 20, 20};
constexpr QColor kGraph{26, 26, 26};
constexpr QColor kPlotEdge{55, 55, 55};
constexpr QColor kZeroLine{70, 70, 70};
constexpr QColor kCurve{0, 200, 210};
constexpr QColor kHandleLine{170, 170, 170};
constexpr QColor kHandle{255, 196, 0};
constexpr QColor kClipEnd{90, 90, 90};
} // namespace Colors

// halfSize runs from the centre to each corner, so 5 gives a diamond 10 wide and 10 high. The pen
// and brush stay changed afterwards, so code that draws next must set its own.
void DrawDiamond(QPainter* painter, const QPointF& centre, double halfSize, const QColor& fill)
{
    const QPointF corners[] = {{centre.x(), centre.y() - halfSize},
                               {centre.x() + halfSize, centre.y()},
                               {centre.x(), centre.y() + halfSize},
                               {centre.x() - halfSize, centre.y()}};
    painter->setPen(QPen(Colors::kKeyOutline, 1));
    painter->setBrush(fill);
    painter->drawPolygon(corners, std::size(corners), Qt::OddEvenFill);
}

void DrawText(QPainter* painter, const QRectF& box, const QString& text, const QColor& color,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    // The text is measured with the painter's current font, so paint() has to set the pixel size
    // before the first call.
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(box.width()));
    painter->setPen(color);
    painter->drawText(box, alignment, shown);
}

} // namespace

// Paints back to front: background, rows, toolbar, graph, then the title row with its close
// button. The order matters, because each part simply paints over what earlier parts left in its
// place.
void TimelineKeyframeCurveItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Returning before save() keeps save() and restore() paired.
    const U7TrackClip* clip = Clip();
    if (!clip)
        return;
    double left = 0;
    double right = 0;
    VisibleRange(left, right);
    painter->save();
    // IntersectClip narrows the clip the painter already carries instead of replacing it.
    painter->setClipRect(boundingRect(), Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    QFont font = painter->font();
    font.setPixelSize(kFontPixels);
    painter->setFont(font);

    painter->fillRect(boundingRect(), Colors::kBackground);
    if (m_rows.empty())
        DrawText(painter, QRectF(left + 8, kTitleHeight, std::max(right - left - 16, 0.0), kRowHeight),
                 Tr("该片段没有可编辑曲线的关键帧"), Colors::kMuted);
    DrawRows(painter, left);
    // Built once and shared, so the toolbar and the title row draw from the same layout. The first
    // entry is the close button, drawn below with the title; DrawToolbar() draws the rest.
    const std::vector<Button> buttons = BuildButtons();
    DrawToolbar(painter, left, buttons);
    DrawGraph(painter, left, right);
    // Last, as it covers what the rows scrolled beneath the ruler would show in its place.
    const double title = TitleTop();
    painter->fillRect(QRectF(0, title, m_width, kTitleHeight), Colors::kBackground);
    painter->setPen(Colors::kTopLine);
    // The half pixel puts the one-pixel line on a pixel centre; on a whole coordinate antialiasing
    // would smear it over two pixel rows.
    painter->drawLine(QLineF(0, title + 0.5, m_width, title + 0.5));
    // Only the first line of the label is used, as the title has room for one.
    DrawText(painter, QRectF(left + 8, title, std::max(right - left - 40, 0.0), kTitleHeight),
             Tr("关键帧曲线  ·  %1").arg(clip->GetLabel().section('\n', 0, 0)), Colors::kText);
    const Button& close = buttons.front();
    painter->setPen(Colors::kText);
    painter->drawText(close.rect, Qt::AlignCenter, close.text);
    painter->restore();
}

void TimelineKeyframeCurveItem::DrawRows(QPainter* painter, double left) const
{
    U7TrackClip* clip = Clip();
    const int current = CurrentRowIndex();
    // A slot is a place on the panel and an index is a place in m_rows: with m_firstRow at 2, slot
    // 0 shows m_rows[2].
    for (int slot = 0; slot < RowsShown(); ++slot) {
        const int index = m_firstRow + slot;
        if (index >= static_cast<int>(m_rows.size()))
            break;
        const Row& row = m_rows[index];
        const double top = kTitleHeight + kRowHeight * slot;
        const QColor& color = index == current ? Colors::kCurrentRow : Colors::kRow;
        // The fill stops one pixel short at the top and bottom, which leaves a two-pixel gap
        // between neighbouring rows.
        painter->fillRect(QRectF(0, top + 1, m_width, kRowHeight - 2), color);
        // A row whose property the clip does not return still gets its background and name, only
        // without keys.
        if (const U7AnimPropertyInterface* property = clip->GetAnimProperty(row.propId)) {
            for (const int key : property->GetKeyTimes()) {
                // m_selected holds bare frame offsets of the current property, so the row must
                // match too. Otherwise selecting the key at frame 10 would also light up frame 10
                // in the other rows.
                const bool selected = row.propId == m_propId && m_selected.contains(key);
                DrawDiamond(painter, {FrameToX(key), top + kRowHeight / 2}, 4.5,
                            selected ? Colors::kSelectedKey : Colors::kKey);
            }
        }
        // The name's background is filled again after the diamonds, so keys that reach the name
        // column pass beneath the text.
        const QRectF label(left, top + 1, kLabelWidth, kRowHeight - 2);
        painter->fillRect(label, color);
        DrawText(painter, label.adjusted(8, 0, -4, 0), row.name,
                 index == current ? Colors::kCurrentText : Colors::kText);
    }
    if (m_rows.size() > static_cast<std::size_t>(kMaxRowsShown)) {
        // Counts scroll positions, not rows. If kMaxRowsShown were 3, five rows would have 5 - 2 =
        // 3 positions, and m_firstRow 1 would read "2/3".
        const QString page =
            QString("%1/%2").arg(m_firstRow + 1).arg(static_cast<int>(m_rows.size()) - (kMaxRowsShown - 1));
        DrawText(painter, QRectF(left + kLabelWidth, kTitleHeight, 60, kRowHeight), page, Colors::kMuted);
    }
}

void TimelineKeyframeCurveItem::DrawToolbar(QPainter* painter, double left, const std::vector<Button>& buttons) const
{
    // The close button comes first, and the toolbar always has buttons.
    double toolsLeft = buttons.back().rect.left();
    // Finds the leftmost tool without relying on the order of the buttons; the text on the left
    // must end before it.
    for (auto button = buttons.begin() + 1; button != buttons.end(); ++button)
        toolsLeft = std::min(toolsLeft, button->rect.left());
    if (const U7AnimPropertyInterface* property = CurrentProp()) {
        const int current = CurrentRowIndex();
        QString info = current >= 0 ? m_rows[current].name : QString();
        // The value is added only while the anchor is a key of this property; -1 means no anchor.
        if (m_anchor >= 0 && property->HasKey(m_anchor))
            info += "   " + FormatValue(property->GetKeyChannelValue(m_anchor, m_channel));
        // Eight units stay free on both sides: with left at 0 and toolsLeft at 300, the text runs
        // from 8 to 292. A panel too narrow for it gets width 0 instead of a negative one.
        DrawText(painter, QRectF(left + 8, ToolbarTop(), std::max(toolsLeft - left - 16, 0.0), kToolbarHeight), info,
                 Colors::kText);
    }
    // The close button belongs to the title row, which is drawn last.
    for (auto button = buttons.begin() + 1; button != buttons.end(); ++button) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(button->checked ? Colors::kCheckedButton : Colors::kButton);
        painter->drawRoundedRect(button->rect, 3, 3);
        painter->setPen(button->enabled ? Colors::kText : Colors::kDisabled);
        painter->drawText(button->rect, Qt::AlignCenter, button->text);
    }
}

void TimelineKeyframeCurveItem::DrawGraph(QPainter* painter, double left, double right) const
{
    const QRectF graph = GraphRect();
    const QRectF plot = PlotRect();
    const double clipWidth = ClipWidth();
    // The band covers the full width of the item, and the graph's own rectangle is laid over it.
    painter->fillRect(QRectF(0, graph.top(), m_width, kGraphHeight), Colors::kGraphBand);
    painter->fillRect(graph, Colors::kGraph);
    painter->setPen(QPen(Colors::kPlotEdge, 1, Qt::DashLine));
    // The dashed lines bound the plot, whose height stands for the range from m_min to m_max;
    // ApplyKeyDrag() uses the same relation to turn pixels into values.
    painter->drawLine(QLineF(0, plot.top(), clipWidth, plot.top()));
    painter->drawLine(QLineF(0, plot.bottom(), clipWidth, plot.bottom()));
    // Strict comparisons leave the line out when zero is itself an end of the range.
    if (m_min < 0 && 0 < m_max) {
        painter->setPen(QPen(Colors::kZeroLine, 1, Qt::DotLine));
        painter->drawLine(QLineF(0, ValueToY(0), clipWidth, ValueToY(0)));
    }

    if (const U7AnimPropertyInterface* property = CurrentProp()) {
        // One sample for each column that can be seen.
        QPainterPath curve;
        const double end = std::min(right, clipWidth);
        const TimeScale axis = Axis();
        // The extra half pixel and the min() bring the last sample close to the end: with end at
        // 100.7, x reaches 101 and is pulled back to 100.7; with end at 100.3 the curve stops at
        // 100. If the clip ends well left of the view, the loop does not run and the path stays
        // empty.
        for (double x = std::max(left, 0.0); x <= end + 0.5; x += 1) {
            const double column = std::min(x, end);
            // The curve is sampled from the property's own evaluation, so it needs no knowledge
            // here of how keys are interpolated.
            const QPointF point(column, ValueToY(property->EvaluateChannel(axis.FramesAt(column), m_channel)));
            if (curve.elementCount() == 0)
                curve.moveTo(point);
            else
                curve.lineTo(point);
        }
        painter->setPen(QPen(Colors::kCurve, 1.6));
        // Drawing the rows and buttons leaves a brush set, and drawPath() would fill the area
        // under the open curve with it.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(curve);

        // Handles are shown for the anchor key alone, and HandlePoint() decides for each side
        // whether there is one.
        if (m_anchor >= 0 && property->HasKey(m_anchor)) {
            for (const bool inSide : {true, false}) {
                QPointF handle;
                if (!HandlePoint(m_anchor, inSide, handle))
                    continue;
                painter->setPen(QPen(Colors::kHandleLine, 1));
                painter->drawLine(KeyPoint(m_anchor), handle);
                painter->setPen(QPen(Colors::kKeyOutline, 1));
                painter->setBrush(Colors::kHandle);
                painter->drawEllipse(handle, 3.5, 3.5);
            }
        }
        // Keys come after the curve and the handles, so a diamond stays visible where they
        // overlap.
        for (const int key : property->GetKeyTimes()) {
            const double size = key == m_hoveredKey || key == m_anchor ? 6 : 5;
            DrawDiamond(painter, KeyPoint(key), size, m_selected.contains(key) ? Colors::kSelectedKey : Colors::kKey);
        }
    }
    painter->setPen(QPen(Colors::kClipEnd, 1));
    painter->drawLine(QLineF(clipWidth, graph.top(), clipWidth, graph.bottom()));
    painter->setPen(Colors::kMuted);
    painter->drawText(QRectF(left + 4, graph.top(), 80, 16), Qt::AlignLeft | Qt::AlignTop, FormatValue(m_max));
    painter->drawText(QRectF(left + 4, graph.bottom() - 16, 80, 16), Qt::AlignLeft | Qt::AlignBottom,
                      FormatValue(m_min));
}
