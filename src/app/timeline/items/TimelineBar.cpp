/*
 * Draws the time ruler: a band of ticks with labels below it, by frames at fine zooms and by
 * seconds at coarser ones. Cover pins it to the top of the visible area and must follow each
 * scroll or resize. Only its y is set, so x inside the item equals x in the scene and the scale's
 * positions are used unchanged. Each paint works out the label spacing anew from the scene's
 * current scale.
 */
#include "timeline/items/TimelineBar.h"

#include "foundation/TimeAlgor.h"
#include "kit/Theme.h"
#include "timeline/TimelineScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <climits>

namespace {

constexpr int kBandHeight = 10;
/// How far a label reaches from its tick.
constexpr int kLabelReach = 50;
/// Below it every frame is at least 4 pixels wide, since the zoom makes only even scales there.
constexpr int kFinestSecondScale = 10;

void DrawTick(QPainter* painter, double x, bool major, const QString& label = {})
{
    const double left = std::round(x);
    painter->fillRect(QRectF(left, 0, 1, major ? kBandHeight : kBandHeight / 2),
                      major ? Theme::kMutedText : Theme::kGroove);
    if (!label.isEmpty())
        painter->drawText(QPointF(left + 4, 23), label);
}

/// The frames between two labels: about 70 pixels, and more than 35.
int FramesPerLabel(const TimeScale& scale)
{
    // Stays in force when no candidate is wider than 35 pixels, which leaves one label a second.
    // At 8 pixels a frame, 5 frames make 40 and 10 make 80, so 10 wins as the nearer to 70.
    int best = U7Time::kFrameRate;
    int bestCost = INT_MAX;
    for (const int frames : {1, 2, 5, 10, 15}) {
        const int spacing = qRound(scale.WidthOfFrames(frames));
        if (spacing > 35 && std::abs(spacing - 70) < bestCost) {
            best = frames;
            bestCost = std::abs(spacing - 70);
        }
    }
    return best;
}

/// The milliseconds between two labels: about 100 pixels, and rather 70 to 140.
int MajorInterval(const TimeScale& scale)
{
    constexpr int kSeconds[] = {1, 2, 5, 10, 15, 20, 30, 60, 120, 300, 600, 900, 1200, 1800, 3600};
    // Straying outside 70 to 140 pixels costs double on top of the distance from 100. At 50 ms a
    // pixel, 2 seconds are 40 pixels and cost 60 + 60, while 5 seconds are 100 pixels and cost 0,
    // so the result is 5000.
    return 1000 * std::ranges::min(kSeconds, {}, [&scale](int seconds) {
               const auto pixels = static_cast<int>(scale.WidthOfMs(seconds * 1000));
               return std::abs(pixels - 100) + 2 * std::max({70 - pixels, pixels - 140, 0});
           });
}

} // namespace

TimelineBar::TimelineBar(const TimelineScene& scene) : m_scene(scene)
{
    setZValue(ItemLayer::kRuler);
    // Gives paint the part that really needs drawing; otherwise exposedRect would be the whole
    // ruler.
    setFlag(ItemUsesExtendedStyleOption);
    // Presses of the other buttons skip this item and reach what lies under it.
    setAcceptedMouseButtons(Qt::LeftButton);
}

void TimelineBar::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

void TimelineBar::Cover(const QRectF& visible)
{
    setY(visible.top());
    SetBounds({visible.left() + TimeScale::kOriginX, 0, visible.width() - TimeScale::kOriginX, kHeight});
}

void TimelineBar::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF exposed = option->exposedRect;
    // Drawing starts left of the exposed part, so ticks and labels could otherwise land beyond the
    // ruler's edge.
    painter->setClipRect(boundingRect(), Qt::IntersectClip);
    painter->fillRect(QRectF(exposed.left(), 0, exposed.width(), kBandHeight), Theme::kField);
    // Under the band the labels stand on the timeline's own ground, so that rows scrolled up pass beneath the
    // ruler instead of showing through its labels.
    painter->fillRect(QRectF(exposed.left(), kBandHeight, exposed.width(), kHeight - kBandHeight), Theme::kPanel);
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    painter->setPen(Theme::kDimText);
    // Starting kLabelReach early redraws a label whose tick lies left of the exposed part but
    // whose text runs into it.
    if (m_scene.Scale().MsPerPixel() < kFinestSecondScale)
        DrawFrames(painter, exposed.left() - kLabelReach, exposed.right());
    else
        DrawSeconds(painter, exposed.left() - kLabelReach, exposed.right());
}

void TimelineBar::DrawFrames(QPainter* painter, double left, double right) const
{
    const TimeScale& scale = m_scene.Scale();
    const int framesPerLabel = FramesPerLabel(scale);
    for (U7Time time = scale.TimeAt(left); time <= scale.TimeAt(right); ++time) {
        // Counted anew in each second, so every second starts with a tall tick and a full time
        // stamp.
        const int frame = time.getFrameNo() % U7Time::kFrameRate;
        const bool major = frame % framesPerLabel == 0;
        QString label;
        if (frame == 0)
            label = TimeAlgor::toStamp(static_cast<int>(time.toNormalTime()));
        else if (major && scale.WidthOfFrames(std::min(frame, U7Time::kFrameRate - frame)) >= 40)
            label = QString(":%1").arg(frame, 2, 10, QChar('0'));
        DrawTick(painter, scale.XOf(time), major, label);
    }
}

void TimelineBar::DrawSeconds(QPainter* painter, double left, double right) const
{
    const TimeScale& scale = m_scene.Scale();
    const int major = MajorInterval(scale);
    // Tenths are drawn only where they are at least 6 pixels apart: at 50 ms a pixel a major step
    // of 5000 gives ticks every 500 ms, 10 pixels apart.
    const int step = scale.WidthOfMs(major / 10) >= 6 ? major / 10 : major;
    const std::int64_t last = scale.TimeAt(right + 1).toNormalTime();
    // Starts on a multiple of the step, so ticks keep their times while the view scrolls: 12340
    // with a step of 500 starts at 12000.
    for (std::int64_t ms = scale.TimeAt(left).toNormalTime() / step * step; ms <= last; ms += step) {
        const bool isMajor = ms % major == 0;
        DrawTick(painter, scale.XOf(U7Time(ms, true)), isMajor,
                 isMajor ? TimeAlgor::toStamp(static_cast<int>(ms)) : QString());
    }
}
