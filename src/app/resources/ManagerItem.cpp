/*
 * Draws a material's tile and turns mouse input into preview, selection, dragging or adding to the
 * timeline. A press is merely noted; the move or release that follows decides between a drag and a
 * click, and m_pressed ensures that one press does not become both. CanAddToTimeline guards the
 * drag, the add icon and its click alike, so subclasses can change all three in one place.
 * Painting goes caption, picture, overlay, outline, add icon, each over what came before.
 */
#include "resources/ManagerItem.h"

#include "editing/U7Cutter.h"
#include "kit/MediaPlayer.h"
#include "kit/RoundMenu.h"
#include "kit/Theme.h"
#include "resources/DragPayload.h"
#include "resources/LocalAssets.h"
#include "resources/MediaFiles.h"
#include "shell/U7Controller.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kCaptionHeight = 24;
constexpr int kAddIconSize = 22;
constexpr int kInset = 5;

// The order of this table is the order in the menu, whatever the values of the bits. The texts are
// just marked here and are translated when the menu is built.
constexpr std::pair<ManagerItem::ActionType, const char*> kMenuEntries[] = {
    {ManagerItem::Rename, QT_TR_NOOP("重命名")},    {ManagerItem::OpenFolder, QT_TR_NOOP("打开文件所在位置")},
    {ManagerItem::Details, QT_TR_NOOP("详细信息")}, {ManagerItem::NewDraft, QT_TR_NOOP("新建草稿")},
    {ManagerItem::Move, QT_TR_NOOP("移动到…")},     {ManagerItem::Delete, QT_TR_NOOP("删除此项")},
};

/// Filters, transitions and shader effects only change another clip's picture: alone they would show black.
bool ShowsAlone(const U7Material& material)
{
    const ResourceType type = material.GetType();
    return type != ResourceType::Filter && type != ResourceType::Transition &&
           material.GetSubType() != ResourceSubType::LocalPlugin;
}

void PaintDuration(QPainter& painter, const QRect& picture, qint64 ms)
{
    const QString text = MediaFiles::FormatDuration(ms);
    // The extra 8 pixels leave 4 on either side of the centred text.
    QRect plate(0, 0, painter.fontMetrics().horizontalAdvance(text) + 8, 16);
    plate.moveTopRight(picture.topRight() + QPoint(-kInset, kInset));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::kShade);
    painter.drawRoundedRect(plate, Theme::kControlRadius, Theme::kControlRadius);
    painter.setPen(Theme::kText);
    painter.drawText(plate, Qt::AlignCenter, text);
}

} // namespace

ManagerItem::ManagerItem(const U7Material* material, QImage thumbnail, const QString& description,
                         const QString& filePath, bool keepRatio, QWidget* parent)
    : QLabel(parent), picture(std::move(thumbnail)), m_filePath(filePath), m_keepRatio(keepRatio)
{
    // The tile works on its own copy, so the caller's material need not outlive the constructor.
    if (material)
        m_material = *material;
    setFixedSize(kDefaultSize);
    setCursor(Qt::PointingHandCursor);
    editText(description);
}

void ManagerItem::updateMaterial(ResourceType type, const QString& path, const QString& label, ResourceSubType subType,
                                 int resourceId)
{
    m_material.emplace(type, path, label, subType, resourceId);
    m_filePath = path;
    update();
}

void ManagerItem::SetFilePath(const QString& path)
{
    m_filePath = path;
    // Works from a copy, because updateMaterial destroys the held material while building the new
    // one, and the arguments must not refer into it. Without a material only the path changes.
    if (const auto old = m_material)
        updateMaterial(old->GetType(), path, old->GetLabel(), old->GetSubType(), old->GetResourceId());
}

void ManagerItem::editText(const QString& text)
{
    m_caption = text;
    setAccessibleName(text);
    // As rich text of our own, because a tool tip would obey any markup in a name.
    setToolTip(text.isEmpty() ? text : "<nobr>" + text.toHtmlEscaped() + "</nobr>");
    update();
}

void ManagerItem::SetPicture(const QImage& image)
{
    picture = image;
    update();
}

void ManagerItem::setSelected(bool selected)
{
    // Setting the same value again costs no repaint.
    if (std::exchange(m_selected, selected) != selected)
        update();
}

void ManagerItem::setDragDisabled(bool disabled)
{
    m_dragDisabled = disabled;
    update();
}

void ManagerItem::SetLost(bool lost)
{
    m_lost = lost;
    update();
}

void ManagerItem::setMenu(int actions, bool add)
{
    // On an empty menu, Delete | Rename (17) is taken even without `add`. After that OpenFolder
    // (2) without `add` leaves 17, and with it gives 19. Bits are not removed here.
    if (add || m_menuActions == 0)
        m_menuActions |= actions;
}

bool ManagerItem::CanAddToTimeline() const
{
    return m_material && isEnabled() && !m_dragDisabled && !m_lost;
}

QMimeData* ManagerItem::MakeDragData()
{
    auto* data = new QMimeData;
    data->setData(DragPayload::kItem, DragPayload::AddressOf(this));
    return data;
}

void ManagerItem::Preview()
{
    // Being lost is not tested here; mouseReleaseEvent turns the clicks on lost tiles away before
    // they reach this.
    if (m_material && ShowsAlone(*m_material))
        U7Controller::GetU7Controller()->SwitchToPreview(&*m_material);
}

void ManagerItem::AddToTimeline()
{
    AddToTimelineAt(U7Controller::GetCutter().GetCurTime());
}

// Needs a material, as it is dereferenced without a test. The click on the add icon gets here
// after CanAddToTimeline has made sure of one; another caller must do the same.
void ManagerItem::AddToTimelineAt(const U7Time& at)
{
    LocalAssets::Adopt(GetMaterial()->GetOriginalFilePath());
    U7Controller::GetU7Controller()->SwitchToCutter();
    U7Cutter& cutter = U7Controller::GetCutter();
    // A template whose file is no template would otherwise add nothing and say nothing.
    const bool isTemplate = GetMaterial()->GetType() == ResourceType::Template;
    // The callback captures the cutter and a flag but nothing of the tile, so the tile may be
    // deleted before the answer comes.
    cutter.FetchAndAddClipAt(*GetMaterial(), at, [&cutter, isTemplate](bool added) {
        if (!added && isTemplate)
            Q_EMIT cutter.timelinePrompt(tr("模板文件加载失败，请检查模板文件是否已损坏"));
    });
}

QRect ManagerItem::PictureRect() const
{
    // A default tile of 130 x 112 has a picture of 130 x 88 above its caption of 24.
    return rect().adjusted(0, 0, 0, -kCaptionHeight);
}

QRect ManagerItem::AddIconRect() const
{
    QRect icon(0, 0, kAddIconSize, kAddIconSize);
    // QRect's bottom right is its last pixel: for a default tile (129, 87), which the inset moves
    // to (124, 82). The icon then covers x 103 to 124 and y 61 to 82. Painting and hit test share
    // this rectangle.
    icon.moveBottomRight(PictureRect().bottomRight() - QPoint(kInset, kInset));
    return icon;
}

void ManagerItem::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QFont small = font();
    small.setPixelSize(Theme::kFontSize);
    painter.setFont(small);

    const QRect caption(2, height() - kCaptionHeight, width() - 4, kCaptionHeight);
    painter.setPen(m_selected ? Theme::kText : Theme::kMutedText);
    // One line: a prompt of several would stand taller than the caption and be cut.
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_caption.simplified(), Qt::ElideMiddle, caption.width()));

    QPainterPath outline;
    outline.addRoundedRect(QRectF(PictureRect()).adjusted(1, 1, -1, -1), Theme::kWindowRadius, Theme::kWindowRadius);
    // Keeps the picture and the overlay inside the rounded corners. It is lifted before the
    // outline is drawn, as it would cut off the outer half of that line.
    painter.setClipPath(outline);
    PaintPicture(painter);
    PaintOverlay(painter);
    painter.setClipping(false);
    // The line also hides the jagged edge of the clip.
    const bool hovered = underMouse() && isEnabled();
    // Selection wins over hovering in the colour of the outline.
    painter.strokePath(outline, QPen(m_selected ? Theme::kAccentHover : hovered ? Theme::kFocus : Theme::kPanel, 2));
    if (hovered && CanAddToTimeline())
        painter.drawPixmap(AddIconRect(), QPixmap(":/icon/resources/icon/panel/AddToTimeline.png"));
}

void ManagerItem::PaintPicture(QPainter& painter) const
{
    const QRect area = PictureRect();
    painter.fillRect(area, Theme::kControl);
    // The frame number is -1 until the first frame has been read; until then the thumbnail stays
    // instead of an empty tile.
    const QImage shown = m_animation && m_animation->currentFrameNumber() >= 0 ? m_animation->currentImage() : picture;
    if (shown.isNull())
        return;
    // A picture of 400 x 100 in an area of 130 x 88 becomes 130 x 32.5 with m_keepRatio, leaving
    // bars above and below. Without it, it becomes 352 x 88 and the clip set in paintEvent cuts
    // off the sides.
    QRectF target(
        {},
        QSizeF(shown.size()).scaled(area.size(), m_keepRatio ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding));
    target.moveCenter(QRectF(area).center());
    painter.drawImage(target, shown);
}

void ManagerItem::PaintOverlay(QPainter& painter)
{
    // A lost file hides the duration, since the notice takes the whole picture.
    if (m_lost)
        PaintNotice(painter, tr("媒体丢失"), Theme::kDanger);
    else if (duration > 0)
        PaintDuration(painter, PictureRect(), duration);
}

void ManagerItem::PaintNotice(QPainter& painter, const QString& text, const QColor& color) const
{
    painter.fillRect(PictureRect(), Theme::kShade);
    painter.setPen(color);
    painter.drawText(PictureRect(), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void ManagerItem::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPos = event->pos();
}

void ManagerItem::mouseMoveEvent(QMouseEvent* event)
{
    // A hand that trembles during a click stays below the system's drag distance and does not
    // start a drag.
    if (m_pressed && CanAddToTimeline() &&
        (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        StartDrag();
}

void ManagerItem::mouseReleaseEvent(QMouseEvent* event)
{
    // The exchange ends the press even when the pointer was released outside the tile, which
    // cancels the click. A release without a press noted here does nothing.
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressed, false) || !rect().contains(event->pos()))
        return;
    // Lost comes first, so that such a tile reports itself wherever it is clicked. The add icon
    // comes before selection: adding a material neither selects nor previews it.
    if (m_lost) {
        Q_EMIT lostItemClicked(this);
    } else if (CanAddToTimeline() && AddIconRect().contains(event->pos())) {
        AddToTimeline();
    } else {
        if (m_selectable) {
            setSelected(true);
            Q_EMIT itemSelected(this);
        }
        Preview();
    }
}

void ManagerItem::StartDrag()
{
    // Cleared before exec, which runs its own event loop until the drop; otherwise a later move or
    // release would still count as part of this press.
    m_pressed = false;
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeDragData());
    drag->setPixmap(grab(PictureRect()));
    // The press position fits the pixmap without conversion because PictureRect starts at the
    // tile's origin.
    drag->setHotSpot(m_pressPos);
    drag->exec(DragAction());
}

void ManagerItem::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_menuActions == 0)
        return;
    auto* menu = new RoundMenu(this);
    for (const auto& entry : kMenuEntries) {
        if (!(m_menuActions & entry.first))
            continue;
        // Queued, so that the menu has gone before its entry opens a dialog or deletes the item.
        const auto report = [this, action = entry.first] { Q_EMIT actionTriggered(action, this); };
        connect(menu->addAction(tr(entry.second)), &QAction::triggered, this, report, Qt::QueuedConnection);
    }
    menu->ExecAndDelete(event->globalPos());
}

void ManagerItem::enterEvent(QEnterEvent* /*event*/)
{
    // Made at the first hover, so tiles that are not pointed at hold no open animation.
    if (!m_animationPath.isEmpty() && !m_animation) {
        // A plug-in's preview: what is no longer a regular file there (a pipe) is not played, as it would hold the
        // window.
        m_animation = MakeMovie(m_animationPath, this);
        connect(m_animation, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
        m_animation->start();
    }
    update();
}

void ManagerItem::leaveEvent(QEvent* /*event*/)
{
    // The member is null before the movie goes, so painting falls back to the thumbnail. The next
    // hover makes a new movie that starts from its beginning.
    delete std::exchange(m_animation, nullptr);
    update();
}
