/*
 * Shows a short message in a bubble, with one timer behind both its slide and its end. Show resets
 * the tick count, sizes and places the bubble and starts the timer; each tick then places it again
 * or dismisses it.
 */
#include "timeline/items/TimelinePrompt.h"

#include "timeline/TimelineColors.h"
#include "timeline/TimelineScene.h"

#include <QPainter>

namespace {

constexpr int kTickMs = 100;
constexpr int kSlideTicks = 4;
constexpr int kSlideStep = 7;
constexpr int kLifeTicks = 37;

QFont PromptFont()
{
    QFont font;
    font.setPointSize(10);
    return font;
}

} // namespace

TimelinePrompt::TimelinePrompt(const TimelineScene& scene) : m_scene(scene)
{
    setZValue(ItemLayer::kPrompt);
    setAcceptedMouseButtons({});
    hide();
    m_timer.callOnTimeout([this] {
        // Ticks 1 to 36 place the bubble; the 37th, about 3.7 seconds after Show, dismisses it.
        if (++m_ticks < kLifeTicks)
            Place();
        else
            Dismiss();
    });
}

void TimelinePrompt::Show(const QString& text)
{
    m_text = text;
    m_ticks = 0;
    SetBounds(QRectF({}, QFontMetrics(PromptFont()).size(0, text) + QSize(40, 8)));
    Place();
    show();
    update();
    // Starting a running timer restarts it, so a message that replaces another gets its full time.
    m_timer.start(kTickMs);
}

void TimelinePrompt::Dismiss()
{
    m_timer.stop();
    m_text.clear();
    hide();
}

void TimelinePrompt::Place()
{
    const QRectF visible = m_scene.VisibleRect();
    // The drop grows by 7 a tick and stays at 28 from tick 4 on.
    setPos(std::round(visible.center().x() - boundingRect().width() / 2),
           visible.top() + std::min(m_ticks, kSlideTicks) * kSlideStep);
}

void TimelinePrompt::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double radius = boundingRect().height() / 2;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(TimelineColors::kPromptPlate);
    painter->drawRoundedRect(boundingRect(), radius, radius);
    painter->setFont(PromptFont());
    painter->setPen(TimelineColors::kPromptText);
    painter->drawText(boundingRect(), Qt::AlignCenter, m_text);
}
