#pragma once

#include "shell/controls/U7ScrollArea.h"

class FlowLayout;
class ManagerItem;
class QLabel;

/// A scrolling flow of tiles, of which at most one is selected. It owns them.
class ItemGrid : public U7ScrollArea {
    Q_OBJECT
public:
    /// With `animated`, tiles glide to their new places.
    explicit ItemGrid(QWidget* parent = nullptr, bool animated = false);

    FlowLayout* Flow() const { return m_flow; }
    /// In the order shown.
    QList<ManagerItem*> Items() const;
    /// A negative index appends.
    void Add(ManagerItem* item, int index = -1);
    /// The item goes at once and is deleted later.
    void Remove(ManagerItem* item);
    void Clear();
    /// Null selects none.
    void Select(ManagerItem* item);
    /// What the grid says while it holds nothing.
    void SetPlaceholder(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FlowLayout* m_flow;
    QLabel* m_placeholder;
};
