#include "kit/FramelessWindows.h"

#include <QPainter>

namespace {

constexpr Qt::WindowFlags kFrameless = Qt::Window | Qt::FramelessWindowHint;

QColor BackgroundOf(const QString& name)
{
    return name.isEmpty() ? Theme::kWindow : QColor(name);
}

void PaintWithShadow(QWidget* window, const QColor& background)
{
    QPainter painter(window);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shadow = window->rect().adjusted(5, 5, -5, -5);
    for (int i = 0; i < 5; ++i) {
        painter.setPen(QColor(0, 0, 0, 40 - 8 * i));
        painter.drawRoundedRect(shadow.translated(0.5 * i, 0.5 * i), 5, 5);
    }
    painter.setPen(Theme::kMutedText);
    painter.setBrush(background);
    painter.drawRoundedRect(window->rect().adjusted(2, 2, -2, -2), 4, 4);
}

} // namespace

FramelessHooks::FramelessHooks(WindowGrip& grip) : m_grip(grip)
{
    grip.onMove = [this] { winMoved(); };
    grip.onPressElsewhere = [this] { mousePressCallback(); };
}

FramelessDialog::FramelessDialog(QWidget* parent, const QString& background, bool resizable)
    : DialogBase(parent, BackgroundOf(background), resizable), FramelessHooks(Grip())
{
    // A dialog, not a plain window: only a dialog is kept above the window it belongs to by an X11 window manager,
    // so a click on that window cannot bury a modal one and leave both without input.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

FramelessWindow::FramelessWindow(QWidget* parent, const QString& background, bool translucent)
    : QMainWindow(parent, kFrameless),
      FramelessHooks(*new WindowGrip(this, true)),
      m_background(BackgroundOf(background))
{
    setAttribute(Qt::WA_TranslucentBackground, translucent);
}

void FramelessWindow::paintEvent(QPaintEvent* /*event*/)
{
    if (m_drawShadow)
        PaintWithShadow(this, m_background);
    else
        QPainter(this).fillRect(rect(), m_background);
}

ShadowFramelessDialog::ShadowFramelessDialog(QWidget* parent, const QString& background)
    : QWidget(parent, kFrameless), FramelessHooks(*new WindowGrip(this, true)), m_background(BackgroundOf(background))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ShadowFramelessDialog::paintEvent(QPaintEvent* /*event*/)
{
    PaintWithShadow(this, m_background);
}
