#include "timeline/dialogs/TemplateImageSequenceWidget.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/U7DecalImageExtractor.h"
#include "media/U7VideoImageExtractor.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr QSize kSize{350, 40};
constexpr int kWindowWidth = 233;
constexpr int kWindowLeft = (kSize.width() - kWindowWidth) / 2;
constexpr int kPollMs = 100;
/// A long material slides faster: twice this many pixels cross all of it.
constexpr int kDragSteps = 500;
/// Bounds that speed for a sticker, whose material has no end.
constexpr std::int64_t kLongestMaterialMs = 24 * 3'600'000;

bool InWindow(int x)
{
    return x >= kWindowLeft && x <= kWindowLeft + kWindowWidth;
}

/// Takes what the extractor has made, and releases it once it is done.
void Collect(auto& extractor, std::vector<QImage>& thumbnails)
{
    if (!extractor)
        return;
    const bool done = extractor->IsDone();
    extractor->AppendImages(thumbnails);
    if (done)
        extractor.reset();
}

} // namespace

TemplateImageSequenceWidget::TemplateImageSequenceWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kSize);
    setMouseTracking(true);
}

TemplateImageSequenceWidget::~TemplateImageSequenceWidget() = default;

void TemplateImageSequenceWidget::SetClip(const U7TrackClip& clip)
{
    m_start = U7Time(clip.GetMaterialStartPos(), true);
    m_duration = clip.GetDuration();
    m_materialMs = clip.GetMaxDuration();
    m_thumbnails.clear();
    m_videoExtractor.reset();
    m_stickerExtractor.reset();
    if (clip.GetType() == ResourceType::Video) {
        m_videoExtractor = std::make_unique<U7VideoImageExtractor>();
        m_videoExtractor->Extractor(clip.GetMaterial(), height(), 1);
    } else if (clip.GetType() == ResourceType::Decal) {
        m_stickerExtractor = std::make_unique<U7DecalImageExtractor>(clip.GetMaterial());
        m_stickerExtractor->Extractor(height());
    }
    m_poll.start(kPollMs, this);
}

void TemplateImageSequenceWidget::onPlaying(const U7Time& time)
{
    m_markerX = kWindowLeft + static_cast<double>((time - m_start).toNormalTime()) / MsPerPixel();
    update();
}

double TemplateImageSequenceWidget::MsPerPixel() const
{
    return static_cast<double>(std::max<std::int64_t>(m_duration.toNormalTime(), 1)) / kWindowWidth;
}

U7Time TemplateImageSequenceWidget::OffsetAt(int x) const
{
    return U7Time(std::llround((x - kWindowLeft) * MsPerPixel()));
}

void TemplateImageSequenceWidget::updateTimeRange(int x)
{
    const std::int64_t bounded = m_materialMs > kLongestMaterialMs ? 0 : m_materialMs;
    const auto factor = std::max<std::int64_t>({static_cast<std::int64_t>(MsPerPixel()), bounded / kDragSteps, 1});
    const U7Time latest = U7Time(m_materialMs, true) - m_duration;
    m_start = std::max(std::min(m_drag->start + U7Time((m_drag->x - x) * factor / 2), latest), U7Time());
    update();
}

void TemplateImageSequenceWidget::mousePressEvent(QMouseEvent* event)
{
    if (const int x = event->pos().x(); InWindow(x))
        m_drag = Drag{x, m_start, OffsetAt(x)};
    m_markerX.reset();
    update();
}

void TemplateImageSequenceWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->pos().x();
    if (m_drag) {
        updateTimeRange(x);
        Q_EMIT timeChanged(m_start + m_drag->pointedOffset, m_start);
    } else if (InWindow(x)) {
        m_markerX = x;
        update();
        Q_EMIT timeChanged(m_start + OffsetAt(x), m_start);
    }
}

void TemplateImageSequenceWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag)
        return;
    updateTimeRange(event->pos().x());
    m_drag.reset();
    Q_EMIT timeChanged(m_start, m_start);
}

void TemplateImageSequenceWidget::timerEvent(QTimerEvent* /*event*/)
{
    Collect(m_videoExtractor, m_thumbnails);
    Collect(m_stickerExtractor, m_thumbnails);
    if (!m_videoExtractor && !m_stickerExtractor)
        m_poll.stop();
    update();
}

void TemplateImageSequenceWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const double materialLeft = kWindowLeft - static_cast<double>(m_start.toNormalTime()) / MsPerPixel();
    for (int x = static_cast<int>(std::max(materialLeft, 0.0)); x < width() && !m_thumbnails.empty();) {
        const std::int64_t frame = U7Time(std::llround((x - materialLeft) * MsPerPixel())).frameNum();
        const QImage& thumbnail = m_thumbnails[std::clamp<std::int64_t>(frame, 0, std::ssize(m_thumbnails) - 1)];
        painter.drawImage(x, 0, thumbnail);
        x += std::max(thumbnail.width(), 1);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawRoundedRect(QRectF(kWindowLeft, 1.5, kWindowWidth, height() - 3), 4, 4);
    if (m_markerX) {
        painter.setPen(QPen(Qt::yellow, 3));
        painter.drawLine(QLineF(*m_markerX, 0, *m_markerX, height()));
    }
}
