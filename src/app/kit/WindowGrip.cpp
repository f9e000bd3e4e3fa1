/*
 * Watches a window's mouse events and turns them into moves, resizes and cursor shapes. The filter
 * sits on the widget and, once shown, on its native window: the widget's events start and carry
 * out a drag, the native window's events set the cursor and help to notice its end. Press records
 * where the pointer and the window were, and Drag works out each step from that record, so
 * rounding and size limits do not add up over a drag.
 */
#include "kit/WindowGrip.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowGrip::WindowGrip(QWidget* window, bool resizable) : QObject(window), m_window(window), m_resizable(resizable)
{
    window->installEventFilter(this);
}

bool WindowGrip::eventFilter(QObject* watched, QEvent* event)
{
    // Only the native window sees the pointer pass from the edge onto a child, and a release that a child keeps.
    if (event->type() == QEvent::Show && watched == m_window && m_window->windowHandle())
        m_window->windowHandle()->installEventFilter(this);
    // Hover and wheel events are single-point events too, but no mouse events.
    const QEvent::Type type = event->type();
    // The cast below relies on this check.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;

    const auto& mouse = static_cast<const QMouseEvent&>(*event);
    switch (event->type()) {
    // Press returns true only on an edge, so a press there is swallowed while one that starts a
    // move still reaches the window.
    case QEvent::MouseButtonPress: return watched == m_window && mouse.button() == Qt::LeftButton && Press(mouse);
    // A release of whichever button ends the drag, and goes on to its receiver.
    case QEvent::MouseButtonRelease: m_dragging = false; return false;
    case QEvent::MouseMove:
        // Ends a drag whose release was never seen, as soon as the pointer moves without the left
        // button.
        if (!(mouse.buttons() & Qt::LeftButton))
            m_dragging = false;
        if (m_dragging && watched == m_window)
            Drag(mouse.globalPosition().toPoint());
        else if (m_resizable && !mouse.buttons() && watched != m_window)
            setCursorStyle(mouse.position().toPoint());
        return m_dragging && watched == m_window;
    default: return false;
    }
}

Qt::Edges WindowGrip::getEdgeSection(const QPoint& point) const
{
    Qt::Edges edges;
    if (!m_resizable || m_window->isMaximized() || m_window->isFullScreen())
        return edges;
    // With a margin of 5, a window 800 wide has its left edge at x 0 to 4 and its right edge from
    // 795. A corner sets two flags.
    edges.setFlag(Qt::LeftEdge, point.x() < kResizeMargin);
    edges.setFlag(Qt::RightEdge, point.x() >= m_window->width() - kResizeMargin);
    edges.setFlag(Qt::TopEdge, point.y() < kResizeMargin);
    edges.setFlag(Qt::BottomEdge, point.y() >= m_window->height() - kResizeMargin);
    return edges;
}

void WindowGrip::setCursorStyle(const QPoint& point)
{
    const Qt::Edges edges = getEdgeSection(point);
    const bool sideways = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool upright = edges & (Qt::TopEdge | Qt::BottomEdge);
    // On a corner this picks the sideways shape first; the next step replaces it with a diagonal.
    Qt::CursorShape shape = sideways ? Qt::SizeHorCursor : upright ? Qt::SizeVerCursor : Qt::ArrowCursor;
    if (sideways && upright)
        shape = edges.testFlag(Qt::LeftEdge) == edges.testFlag(Qt::TopEdge) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    // Runs for every move without a button, so the cursor is set only when its shape changes.
    if (m_window->cursor().shape() != shape)
        m_window->setCursor(shape);
}

bool WindowGrip::Press(const QMouseEvent& event)
{
    const QPoint point = event.position().toPoint();
    m_edges = getEdgeSection(point);
    // An edge wins over the handle. Without a handle, or once it has been deleted, the whole
    // surface moves the window.
    m_dragging = m_edges || !m_handle || m_handle->rect().contains(m_handle->mapFrom(m_window, point));
    m_pressedAt = event.globalPosition().toPoint();
    m_geometryAtPress = m_window->geometry();
    if (!m_dragging && onPressElsewhere)
        onPressElsewhere();
    return m_edges != Qt::Edges();
}

void WindowGrip::Drag(const QPoint& pointer)
{
    const QPoint travel = pointer - m_pressedAt;
    if (!m_edges) {
        // A click without travel must not call onMove or disturb a maximised window.
        if (travel.isNull())
            return;
        // Read before onMove, which may take the window out of its maximised state; afterwards
        // there would be no telling that it had been maximised.
        const QSize normalSize = m_window->isMaximized() ? m_window->normalGeometry().size() : QSize();
        if (onMove)
            onMove();
        // The window manager restores the size only later, and a move until then would keep the large one.
        if (!normalSize.isEmpty() && !m_window->isMaximized())
            m_window->resize(normalSize);
        // A window that has just left its maximised size must stay under the pointer.
        QPoint grip = m_pressedAt - m_geometryAtPress.topLeft();
        // Keeps the pointer at the same share of the width: pressed at 960 of 1920, it holds a
        // window of 800 at 400. The height needs no such step, as y counts from the top.
        grip.rx() = grip.x() * m_window->width() / std::max(m_geometryAtPress.width(), 1);
        return m_window->move(pointer - grip);
    }

    // A near edge grows the window against the travel: the left edge pulled 30 to the left has
    // travel -30 and adds 30.
    const auto growth = [this](Qt::Edge near, Qt::Edge far, int distance) {
        return m_edges.testFlag(near) ? -distance : m_edges.testFlag(far) ? distance : 0;
    };
    const QSize wanted = m_geometryAtPress.size() + QSize(growth(Qt::LeftEdge, Qt::RightEdge, travel.x()),
                                                          growth(Qt::TopEdge, Qt::BottomEdge, travel.y()));
    QRect geometry(m_geometryAtPress.topLeft(),
                   wanted.expandedTo(m_window->minimumSize()).boundedTo(m_window->maximumSize()));
    // The limits may have cut the size, so the opposite edge is pinned. From x 100 and width 400,
    // pulling the left edge 300 to the right with a minimum of 200 leaves x at 300 and the right
    // side where it was.
    if (m_edges.testFlag(Qt::LeftEdge))
        geometry.moveRight(m_geometryAtPress.right());
    if (m_edges.testFlag(Qt::TopEdge))
        geometry.moveBottom(m_geometryAtPress.bottom());
    m_window->setGeometry(geometry);
}
