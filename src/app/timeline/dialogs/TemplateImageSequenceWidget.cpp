/*
 * Slides a clip's material under a fixed window to choose where in the material the clip starts.
 * SetClip() supplies the start, the duration and the material's length; Window() maps the duration
 * onto the window, and Tiles() places the thumbnails to match. The mouse handlers change m_start
 * and emit timeChanged with the time to show and the start.
 */
#include "timeline/dialogs/TemplateImageSequenceWidget.h"

#include "clipmodel/U7TrackClip.h"

#include <QMouseEvent>

namespace {

constexpr QSize kSize{350, 40};
constexpr int kWindowWidth = 233;
constexpr int kWindowLeft = (kSize.width() - kWindowWidth) / 2;
/// A long material slides faster: twice this many pixels cross all of it.
constexpr int kDragSteps = 500;
/// Bounds that speed for a sticker, whose material has no end.
constexpr std::int64_t kLongestMaterialMs = 24 * 3'600'000;

bool InWindow(int x)
{
    return x >= kWindowLeft && x <= kWindowLeft + kWindowWidth;
}

} // namespace

TemplateImageSequenceWidget::TemplateImageSequenceWidget(QWidget* parent) : VideoImageSequenceWidget(parent)
{
    setFixedSize(kSize);
    setMouseTracking(true);
    RepeatLastThumbnail();
    SetWindow(QRectF(kWindowLeft, 1.5, kWindowWidth, kSize.height() - 3));
}

void TemplateImageSequenceWidget::SetClip(const U7TrackClip& clip)
{
    m_start = U7Time(clip.GetMaterialStartPos(), true);
    m_duration = clip.GetDuration();
    m_materialMs = clip.GetMaxDuration();
    ShowMaterial(clip.GetMaterial(), clip.GetType(), 1);
}

TimeScale TemplateImageSequenceWidget::Window() const
{
    // At least one millisecond, so the scale never spans zero time.
    return TimeScale::Milliseconds(static_cast<double>(std::max<std::int64_t>(m_duration.toNormalTime(), 1)),
                                   kWindowWidth, kWindowLeft);
}

TimeScale TemplateImageSequenceWidget::Tiles(int /*tileWidth*/) const
{
    const TimeScale window = Window();
    // Puts material time zero where it falls relative to the window: a start of 1000 ms with a
    // duration of 1000 ms gives 58 - 233 = -175.
    return window.MovedTo(window.XOfMs(-static_cast<double>(m_start.toNormalTime())));
}

void TemplateImageSequenceWidget::onPlaying(const U7Time& time)
{
    SetMarker(Window().XOfMs(static_cast<double>((time - m_start).toNormalTime())));
}

void TemplateImageSequenceWidget::updateTimeRange(int x)
{
    const std::int64_t bounded = m_materialMs > kLongestMaterialMs ? 0 : m_materialMs;
    // For 60000 ms of material the factor is at least 120, so a drag of 10 pixels moves the start
    // by 600 ms.
    const auto factor =
        std::max<std::int64_t>({static_cast<std::int64_t>(Window().MsPerPixel()), bounded / kDragSteps, 1});
    const U7Time latest = U7Time(m_materialMs, true) - m_duration;
    // Dragging left moves the start later. The lower bound is applied last, so material shorter
    // than the clip gives 0 and not a negative start.
    m_start = std::max(std::min(m_drag->start + U7Time((m_drag->x - x) * factor / 2), latest), U7Time());
    update();
}

void TemplateImageSequenceWidget::mousePressEvent(QMouseEvent* event)
{
    if (const int x = event->pos().x(); InWindow(x))
        m_drag = Drag{x, m_start, Window().FrameAt(x)};
    SetMarker(std::nullopt);
}

void TemplateImageSequenceWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->pos().x();
    if (m_drag) {
        updateTimeRange(x);
        Q_EMIT timeChanged(m_start + m_drag->pointedOffset, m_start);
    } else if (InWindow(x)) {
        SetMarker(x);
        Q_EMIT timeChanged(m_start + Window().FrameAt(x), m_start);
    }
}

void TemplateImageSequenceWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag)
        return;
    updateTimeRange(event->pos().x());
    m_drag.reset();
    // While dragging, the frame under the pressed point was shown; the release goes back to the
    // clip's first frame.
    Q_EMIT timeChanged(m_start, m_start);
}
