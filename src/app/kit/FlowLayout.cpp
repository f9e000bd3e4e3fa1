#include "kit/FlowLayout.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace {

constexpr auto kGlideName = "flowLayoutGlide";

/// A hidden widget's item has no size, yet it may have to keep its place.
QSize SizeOf(const QLayoutItem* item)
{
    const QWidget* widget = item->widget();
    return widget ? widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize())
                  : item->sizeHint();
}

} // namespace

FlowLayout::FlowLayout(QWidget* parent, bool animated, bool tight)
    : QLayout(parent), m_animated(animated), m_tight(tight)
{
}

FlowLayout::~FlowLayout()
{
    qDeleteAll(m_items);
}

void FlowLayout::setHorizontalSpacing(int spacing)
{
    m_spacing.setWidth(spacing);
    invalidate();
}

void FlowLayout::setVerticalSpacing(int spacing)
{
    m_spacing.setHeight(spacing);
    invalidate();
}

void FlowLayout::setAnimation(int durationMs, const QEasingCurve& easing)
{
    m_durationMs = durationMs;
    m_easing = easing;
}

void FlowLayout::insertWidget(int index, QWidget* widget)
{
    addWidget(widget);
    m_items.move(count() - 1, std::clamp(index, 0, count() - 1));
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (!itemAt(index))
        return nullptr;
    invalidate();
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const
{
    return Arrange({0, 0, width, 0}, [](QLayoutItem*, const QRect&) {});
}

QSize FlowLayout::minimumSize() const
{
    QSize size(0, 0);
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, std::bind_front(&FlowLayout::Place, this));
}

int FlowLayout::Arrange(const QRect& rect, const std::function<void(QLayoutItem*, const QRect&)>& place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    QPoint next = area.topLeft();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (m_tight && item->isEmpty())
            continue;
        const QSize size = SizeOf(item);
        if (next.x() + size.width() > area.right() + 1 && next.x() > area.left())
            next = {area.left(), next.y() + std::exchange(rowHeight, 0) + m_spacing.height()};
        place(item, {next, size});
        next.rx() += size.width() + m_spacing.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    return next.y() + rowHeight + contentsMargins().bottom() - rect.top();
}

void FlowLayout::Place(QLayoutItem* item, const QRect& target)
{
    QWidget* widget = item->widget();
    if (!m_animated || !widget)
        return item->setGeometry(target);

    auto* glide = widget->findChild<QPropertyAnimation*>(kGlideName, Qt::FindDirectChildrenOnly);
    const bool isNew = !glide;
    if (isNew) {
        glide = new QPropertyAnimation(widget, "geometry", widget);
        glide->setObjectName(kGlideName);
    } else if (glide->endValue() == target && glide->state() == QAbstractAnimation::Running) {
        return;
    }
    glide->stop();
    if (isNew || !widget->isVisible() || widget->geometry() == target)
        return widget->setGeometry(target);
    glide->setDuration(m_durationMs);
    glide->setEasingCurve(m_easing);
    glide->setEndValue(target);
    glide->start();
}
