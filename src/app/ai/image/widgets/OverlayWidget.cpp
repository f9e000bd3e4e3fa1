/*
 * Dims a window with a top-level sheet laid over the window's screen rectangle as it is at the
 * call; the sheet follows no later move or resize until showOverlay runs again.
 */
#include "ai/image/widgets/OverlayWidget.h"

#include "kit/Theme.h"

#include <QPainter>

OverlayWidget::OverlayWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void OverlayWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Theme::kDimSheet);
}

void OverlayWidgetController::showOverlay(QWidget* widget)
{
    QWidget* window = widget;
    while (window->parentWidget())
        window = window->parentWidget();
    // In screen coordinates, as the sheet has no parent to be placed in.
    const QRect target(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (m_overlay) {
        m_overlay->setGeometry(target);
        return;
    }
    m_overlay = new OverlayWidget;
    m_overlay->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_overlay->setGeometry(target);
    m_overlay->show();
    m_overlay->raise();
    m_overlay->activateWindow();
    m_overlay->update();
    m_overlay->repaint();
}

void OverlayWidgetController::hideOverlay()
{
    if (!m_overlay)
        return;
    m_overlay->hide();
    // Deletion waits for the event loop, but the pointer is cleared at once, so a showOverlay that
    // follows makes a new sheet.
    m_overlay->deleteLater();
    m_overlay = nullptr;
}
