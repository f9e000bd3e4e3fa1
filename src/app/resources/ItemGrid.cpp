/*
 * Lays tiles out in a flow layout inside a scroll area, with a centred text over it while there
 * are none. The layout is the only list of tiles: Items reads it afresh, and Select, Clear and the
 * placeholder's visibility all go by it.
 */
#include "resources/ItemGrid.h"

#include "kit/FlowLayout.h"
#include "kit/Labels.h"
#include "kit/Theme.h"
#include "resources/ManagerItem.h"

ItemGrid::ItemGrid(QWidget* parent, bool animated) : U7ScrollArea(parent)
{
    setObjectName("scrollArea");
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::SetStyle(this, "#scrollArea, #gridViewport, #gridContent { background: transparent; border: none; }");
    viewport()->setObjectName("gridViewport");

    auto* content = new QWidget(this);
    content->setObjectName("gridContent");
    m_flow = new FlowLayout(content, animated, true);
    m_flow->setContentsMargins(6, 3, 0, 3);
    m_flow->setHorizontalSpacing(5);
    m_flow->setVerticalSpacing(5);
    m_flow->setAnimation(250, QEasingCurve::OutQuad);
    setWidget(content);

    m_placeholder = MakeLabel({}, this, "@dimText");
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    // The label lies over the grid, so clicks have to pass through it.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QList<ManagerItem*> ItemGrid::Items() const
{
    QList<ManagerItem*> items;
    for (int i = 0; i < m_flow->count(); ++i) {
        if (auto* item = qobject_cast<ManagerItem*>(m_flow->itemAt(i)->widget()))
            items << item;
    }
    return items;
}

void ItemGrid::Add(ManagerItem* item, int index)
{
    m_flow->insertWidget(index < 0 ? m_flow->count() : index, item);
    connect(item, &ManagerItem::itemSelected, this, &ItemGrid::Select);
    m_placeholder->hide();
}

void ItemGrid::Remove(ManagerItem* item)
{
    // Out of the layout first, so that Items no longer returns a tile that waits for its deletion.
    // Deletion is deferred because a removal can start in one of the tile's own signals.
    m_flow->removeWidget(item);
    item->hide();
    item->setEnabled(false);
    item->deleteLater();
    m_placeholder->setVisible(m_flow->count() == 0);
}

void ItemGrid::Clear()
{
    // Items returns a list of its own, so removing from the layout does not disturb the loop.
    for (ManagerItem* item : Items())
        Remove(item);
}

void ItemGrid::Select(ManagerItem* item)
{
    for (ManagerItem* each : Items())
        each->setSelected(each == item);
}

void ItemGrid::SetPlaceholder(const QString& text)
{
    // Only the text changes here; Add and Remove decide whether it shows.
    m_placeholder->setText(text);
}

void ItemGrid::resizeEvent(QResizeEvent* event)
{
    U7ScrollArea::resizeEvent(event);
    m_placeholder->setGeometry(rect().adjusted(24, 0, -24, 0));
}
