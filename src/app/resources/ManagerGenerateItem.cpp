/*
 * Keeps a progress value that does not fall, and paints it as a bar near the bottom of the
 * picture.
 */
#include "resources/ManagerGenerateItem.h"

#include "kit/Theme.h"

#include <QPainter>

namespace {

constexpr int kCreepStep = 2;
constexpr int kCreepLimit = 90;

} // namespace

void ManagerGenerateItem::setGenerateProgress(int percent)
{
    // At 40, a report of 55 gives 55, but one of 30 gives 42. Creeping stops at 90; a report of
    // 120 gives 100.
    if (percent > m_progress)
        m_progress = std::min(percent, 100);
    else if (m_progress < kCreepLimit)
        m_progress = std::min(m_progress + kCreepStep, kCreepLimit);
    update();
}

void ManagerGenerateItem::PaintProgress(QPainter& painter) const
{
    QRect bar(12, PictureRect().bottom() - 18, width() - 24, 4);
    painter.fillRect(bar, Theme::kRaised);
    bar.setWidth(bar.width() * m_progress / 100);
    painter.fillRect(bar, Theme::kAccent);
}
