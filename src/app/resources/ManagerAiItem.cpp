/*
 * Lets the state of a generation decide what a tile shows and allows. HasResult is the common
 * gate: preview and adding to the timeline pass to the base class once it holds, while
 * PaintOverlay covers the picture with a notice until then. Changes of state only repaint the
 * tile.
 */
#include "resources/ManagerAiItem.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>

ManagerAiItem::ManagerAiItem(const U7Material* material, QImage cover, const QString& text, const QString& path,
                             const QSize& size, bool keepRatio, QWidget* parent)
    : ManagerGenerateItem(material, std::move(cover), text, path, keepRatio, parent)
{
    // Replaces the default size that the ManagerItem constructor has set, so it must come after
    // it.
    setFixedSize(size);
}

void ManagerAiItem::setState(ItemState state)
{
    // A late report of Queued or Failed thus cannot cover a result that is already Ready.
    if (m_state == ItemState::Ready)
        return;
    m_state = state;
    update();
}

void ManagerAiItem::setDisabledMark(bool disabled)
{
    m_markDisabled = disabled;
    update();
}

bool ManagerAiItem::HasResult() const
{
    // None counts as a result too: an item that is given no state behaves like a plain tile.
    return m_state != ItemState::Queued && m_state != ItemState::Generating && m_state != ItemState::Failed;
}

bool ManagerAiItem::CanAddToTimeline() const
{
    return HasResult() && ManagerGenerateItem::CanAddToTimeline();
}

void ManagerAiItem::Preview()
{
    if (HasResult())
        ManagerGenerateItem::Preview();
}

void ManagerAiItem::PaintOverlay(QPainter& painter)
{
    switch (m_state) {
    case ItemState::Queued: PaintNotice(painter, tr("正在排队"), Theme::kSoftText); break;
    case ItemState::Generating:
        PaintNotice(painter, GeneratingText(), Theme::kText);
        PaintProgress(painter);
        break;
    case ItemState::Failed: PaintNotice(painter, tr("生成失败"), Theme::kDanger); break;
    default:
        ManagerGenerateItem::PaintOverlay(painter);
        if (m_state == ItemState::Finished && !m_markDisabled)
            PaintFinishedMark(painter);
    }
}

void ManagerAiItem::PaintFinishedMark(QPainter& painter) const
{
    const QString text = tr("已完成");
    const QRect plate(0, 0, painter.fontMetrics().horizontalAdvance(text) + 12, 18);
    painter.fillRect(plate, Theme::kAccent);
    painter.setPen(Theme::kText);
    painter.drawText(plate, Qt::AlignCenter, text);
}

void ManagerAiItem::mousePressEvent(QMouseEvent* event)
{
    // The signal goes out during the press, so its receivers run before the release that selects
    // or previews.
    ManagerGenerateItem::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT itemClicked(this);
}
