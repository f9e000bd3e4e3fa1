/*
 * Paints a template clip with a button that opens and closes a strip of cells, and replaces the
 * media of a slot from there. The strip is a child of the clip's item and reads its slots from the
 * same clip. A release on a cell's button queues a call that carries the clip's id and a copy of
 * the slot; that call asks for a file, finds the clip again by its id, runs the replace command
 * and refreshes the scene. Button geometry is worked out anew for painting, hovering and pressing,
 * so the three agree.
 */
#include "timeline/items/TimelineTemplateItem.h"

#include "clips/U7TemplateClip.h"
#include "editing/commands/U7TemplateReplaceResourceCommand.h"
#include "kit/Prompts.h"
#include "kit/RoundMenu.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "kit/U7PixmapUtil.h"
#include "kit/U7UIUtility.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineColors.h"
#include "timeline/TimelineScene.h"
#include "timeline/dialogs/TemplateReplaceResourceDialog.h"
#include "timeline/items/ItemPainting.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QMainWindow>
#include <QPainter>
#include <QStandardPaths>

using namespace timeline;

namespace {

constexpr int kButtonHeight = 22;
constexpr int kStripHeight = 100;
constexpr int kCellStep = 90;
constexpr int kCellSize = 70;
constexpr int kStripMargin = 20;

QFont ButtonFont()
{
    QFont font;
    font.setPixelSize(Theme::kFontSize - 1);
    return font;
}

QRectF ButtonAround(const QPointF& center, const QString& label)
{
    // Without a label the button is a 22 by 22 square for the icon alone; a label adds its own
    // width and 4.
    const int textWidth = label.isEmpty() ? 0 : QFontMetrics(ButtonFont()).horizontalAdvance(label) + 4;
    QRectF button(0, 0, kButtonHeight + textWidth, kButtonHeight);
    button.moveCenter(center);
    return button;
}

void DrawButton(QPainter* painter, const QRectF& button, const char* icon, const QString& label, bool hovered)
{
    FillRounded(painter, button, hovered ? TimelineColors::kHoveredButton : TimelineColors::kButton, 2);
    DrawIcon(painter, QRectF(button.left() + 4, button.top() + 4, 14, 14), icon);
    painter->setFont(ButtonFont());
    painter->setPen(Theme::kText);
    painter->drawText(button.adjusted(kButtonHeight, 0, 0, 0), Qt::AlignVCenter, label);
}

/// Holds the clip's id, because the dialog runs an event loop.
void ReplaceFromLocal(const QString& clipId, const VideoImageInfo& slot)
{
    const QString file = Prompts::OpenFile(U7UIUtility::GetMainWindow(), Tr("Specify template file"),
                                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                           Tr("媒体文件(*.mp4 *.avi *.mkv *.wmv *.mov *.gif *.png *.jpg *.jpeg)"));
    // Looked up only now, since the clip may have gone while the dialog was open. The cast gives
    // null for a clip of another kind, and then, as with an empty file name, no command is made.
    auto* clip = dynamic_cast<U7TemplateClip*>(Cutter().FindClip(clipId));
    if (clip && !file.isEmpty() &&
        Run(new U7TemplateReplaceResourceCommand(&Cutter(), clip, slot.trackIndex, slot.clipIndex, file)))
        Cutter().RefreshScene();
}

void EditSlot(const QString& clipId, const VideoImageInfo& slot)
{
    auto* menu = new RoundMenu(U7UIUtility::GetMainWindow());
    // The entries capture the id and the slot by value, so they depend on neither the strip nor
    // the clip staying alive.
    AddEntry(menu, Tr("Replace From Local"), menu, [=] { ReplaceFromLocal(clipId, slot); });
    AddEntry(menu, Tr("Select Video Segment"), menu,
             [=] { SelectVideoSegment(clipId, slot.trackIndex, slot.clipIndex); });
    menu->ExecAndDelete(QCursor::pos());
}

} // namespace

/// One cell for each slot of a template: its picture, its length and a button that replaces its media.
class TimelineTemplateReplaceItem : public SizedItem {
public:
    TimelineTemplateReplaceItem(const U7TemplateClip& clip, QGraphicsItem* parent) : m_clip(clip)
    {
        setParentItem(parent);
        setAcceptHoverEvents(true);
        setCursor(Qt::ArrowCursor);
        // Three slots give 3 * 90 + 20 = 290: the cells start at 20, 110 and 200, and the last
        // ends at 270, which leaves the same margin on the right.
        SetBounds(QRectF(0, 0, SlotCount() * kCellStep + kStripMargin, kStripHeight));
        hide();
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        FillRounded(painter, boundingRect(), Theme::kWell, Theme::kControlRadius);
        for (int index = 0; index < SlotCount(); ++index) {
            const VideoImageInfo& slot = m_clip.GetVideoFirstImages()[index];
            const QRect cell = CellRect(index);
            painter->drawPixmap(cell,
                                U7PixmapUtil::CreateRoundedPixmap(QPixmap::fromImage(slot.image), cell.size(), 2));
            DrawButton(painter, ButtonRect(index), IsReplaced(index) ? "TemplateEdit.png" : "TemplateReplace.png",
                       Label(index), index == m_hovered);
            // Uses the font and pen that DrawButton has just set. The length is cut, not rounded,
            // to tenths: 12345 ms gives 12 and 123 % 10 = 3, so "12.3s".
            painter->drawText(QRect(cell.left(), cell.bottom(), kCellSize, kStripHeight - cell.bottom()),
                              Qt::AlignCenter,
                              QString("%1.%2s").arg(slot.duration / 1000).arg(slot.duration / 100 % 10));
        }
    }

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override
    {
        m_hovered = ButtonAt(event->pos());
        update();
    }

    void hoverLeaveEvent(QGraphicsSceneHoverEvent*) override
    {
        m_hovered = -1;
        update();
    }

    // Accepted so that the release comes to this item and the press does not go on to the clip's
    // item, its parent.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override { event->accept(); }

    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override
    {
        // The work waits for the event loop, so this handler has returned before a dialog or menu
        // opens or the scene is refreshed. The id and the slot are copied into the call, which
        // does not use this item, and the scene as context drops the call if it is destroyed
        // first. A slot already replaced gets the menu, any other goes straight to the file
        // dialog.
        if (const int index = ButtonAt(event->pos()); index >= 0 && event->button() == Qt::LeftButton)
            QTimer::singleShot(0, scene(),
                               std::bind_front(IsReplaced(index) ? EditSlot : ReplaceFromLocal, m_clip.GetIDString(),
                                               m_clip.GetVideoFirstImages()[index]));
    }

private:
    int SlotCount() const { return static_cast<int>(m_clip.GetVideoFirstImages().size()); }
    static QRect CellRect(int index) { return {kStripMargin + index * kCellStep, 6, kCellSize, kCellSize}; }
    QString Label(int index) const { return IsReplaced(index) ? Tr("Edit") : Tr("Replace"); }
    QRectF ButtonRect(int index) const { return ButtonAround(QRectF(CellRect(index)).center(), Label(index)); }

    bool IsReplaced(int index) const
    {
        const VideoImageInfo& slot = m_clip.GetVideoFirstImages()[index];
        return m_clip.HasReplaced(slot.trackIndex, slot.clipIndex);
    }

    int ButtonAt(const QPointF& point) const
    {
        for (int index = 0; index < SlotCount(); ++index) {
            if (ButtonRect(index).contains(point))
                return index;
        }
        // Matches no index, so paint highlights no button.
        return -1;
    }

    const U7TemplateClip& m_clip;
    int m_hovered = -1;
};

TimelineTemplateItem::TimelineTemplateItem(TimelineScene& scene, U7TemplateClip& clip)
    : TimelineItem(scene, clip, TimelineColors::kVideoClip, true),
      m_template(clip),
      m_strip(new TimelineTemplateReplaceItem(clip, this))
{
}

QString TimelineTemplateItem::ButtonLabel() const
{
    const QString label = m_strip->isVisible() ? Tr("Clip") : Tr("Materials wait to replace");
    // The label needs a block wider than one and a half times the labelled button: a button of 100
    // shows its text only above 150.
    return Inner().width() > 1.5 * ButtonAround({}, label).width() ? label : QString();
}

QRectF TimelineTemplateItem::ButtonRect() const
{
    // An empty rectangle contains no point, so hovering and pressing need no check of their own
    // for a missing button.
    if (m_template.GetVideoFirstImages().empty() || Inner().width() <= 60)
        return {};
    // The part of the block that is in view, without the strip of kOriginX at the left that the
    // track headers cover.
    const QRectF shown = Inner() & mapRectFromScene(m_scene.VisibleRect().adjusted(TimeScale::kOriginX, 0, 0, 0));
    QRectF button = ButtonAround(Inner().center(), ButtonLabel());
    button.moveRight(std::min(button.right(), shown.right() - 4));
    // Done after the right edge, so the left edge wins where the part in view is narrower than the
    // button.
    button.moveLeft(std::max(button.left(), shown.left() + 4));
    return button;
}

void TimelineTemplateItem::paintItem(QPainter* painter, const QRectF&)
{
    int x = static_cast<int>(Inner().left());
    for (const QImage& picture : m_clip.GetPreviewImage(40)) {
        painter->drawImage(x, 20, picture);
        x += picture.width() + 4;
    }
    m_clip.GetPreviewImageDone();
    if (const QRectF button = ButtonRect(); !button.isEmpty())
        DrawButton(painter, button, m_strip->isVisible() ? "TemplateFold.png" : "TemplateReplace.png", ButtonLabel(),
                   m_hovered);
}

void TimelineTemplateItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    TimelineItem::hoverMoveEvent(event);
    // The exchange stores the new state and yields the old one, so a repaint is asked for only
    // when the pointer crosses the button's edge.
    if (const bool hovered = ButtonRect().contains(event->pos()); std::exchange(m_hovered, hovered) != hovered)
        update();
}

void TimelineTemplateItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_hovered = false;
    TimelineItem::hoverLeaveEvent(event);
}

void TimelineTemplateItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const QRectF button = ButtonRect();
    if (event->button() != Qt::LeftButton || !button.contains(event->pos())) {
        TimelineItem::mousePressEvent(event);
        return;
    }
    const QRectF view = mapRectFromScene(m_scene.VisibleRect());
    // The strip starts at the button but is pulled back from the view's right edge: with the edge
    // at 800, a strip of 290 and a button at 600, it starts at 510. The next line applies the left
    // limit last, so the strip's start stays clear of the headers even in a narrow view.
    const double left = std::min(button.left(), view.right() - m_strip->boundingRect().width());
    m_strip->setPos(std::round(std::max(left, view.left() + TimeScale::kOriginX)), -kStripHeight - 2);
    m_strip->setVisible(!m_strip->isVisible());
    // A child is stacked along with its parent, so the whole item has to rise for the open strip
    // to lie over neighbouring clips.
    setZValue(m_strip->isVisible() ? ItemLayer::kRaisedClip : ItemLayer::kClip);
    update();
}
