/*
 * Shows a dock's title and switches a floating dock between its own geometry and its screen's free
 * area.
 */
#include "shell/controls/DockTitleWidget.h"

#include "kit/Theme.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

DockTitleWidget::DockTitleWidget(QWidget* parent) : QWidget(parent), m_label(new QLabel(this)) {}

void DockTitleWidget::setText(const QString& text)
{
    m_label->setText(text);
    Theme::SetStyle(m_label, "color: @text; border: 2px dotted @accent;");
    // No layout holds the label, so it is sized here, after its text and border are set.
    m_label->adjustSize();
}

void DockTitleWidget::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    auto* dock = qobject_cast<QDockWidget*>(parentWidget());
    if (!dock || !dock->isFloating())
        return;
    // Taking the stored geometry also clears it, so the next double click maximises again.
    if (m_normalGeometry.isValid())
        return dock->setGeometry(std::exchange(m_normalGeometry, {}));
    if (const QScreen* screen = QGuiApplication::screenAt(dock->geometry().center())) {
        m_normalGeometry = dock->geometry();
        dock->setGeometry(screen->availableGeometry());
    }
}
