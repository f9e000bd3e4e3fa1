/*
 * Draws the label's text shortened to the width at hand, and asks layouts for its full width up to
 * a maximum. Empty text is left to QLabel, which also draws pictures.
 */
#include "shell/controls/ElideLabel.h"

#include <QStylePainter>

ElideLabel::ElideLabel(QWidget* parent) : ClickableLabel(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElideLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

void ElideLabel::setMaxWidth(int width)
{
    // The maximum enters sizeHint, so the layout must ask again.
    if (std::exchange(m_maxWidth, width) != width)
        updateGeometry();
}

QSize ElideLabel::sizeHint() const
{
    if (text().isEmpty())
        return QLabel::sizeHint();
    // The advance is rounded, and a fraction too little would bring the ellipsis.
    return {std::min(fontMetrics().horizontalAdvance(text()) + 1, m_maxWidth), fontMetrics().height()};
}

void ElideLabel::paintEvent(QPaintEvent* event)
{
    if (text().isEmpty())
        return QLabel::paintEvent(event);
    const QString shown = fontMetrics().elidedText(text(), m_elideMode, contentsRect().width());
    QStylePainter(this).drawItemText(contentsRect(), alignment(), palette(), isEnabled(), shown, foregroundRole());
}
