#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QMouseEvent;
class QWidget;

/// Lets the left mouse button move a frameless window by its own surface and, if wanted, resize it by its edges.
/// Belongs to that window.
class WindowGrip : public QObject {
public:
    static constexpr int kResizeMargin = 5;

    WindowGrip(QWidget* window, bool resizable);

    /// From now on only a press inside this child starts a move.
    void SetHandle(QWidget* handle) { m_handle = handle; }

    /// Called before each step of a move.
    std::function<void()> onMove;
    /// Called for a press on the window's surface outside the handle.
    std::function<void()> onPressElsewhere;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges getEdgeSection(const QPoint& point) const;
    void setCursorStyle(const QPoint& point);
    bool Press(const QMouseEvent& event);
    void Drag(const QPoint& pointer);

    QWidget* m_window;
    bool m_resizable;
    QPointer<QWidget> m_handle;

    bool m_dragging = false;
    /// None while the window is being moved.
    Qt::Edges m_edges;
    QPoint m_pressedAt;
    QRect m_geometryAtPress;
};
