/*
 * Lets the user mark a span of a video on a thumbnail strip while a player previews it. The length
 * comes from either the player or a read on the thread pool; the first answer sets the limits,
 * enables confirming and starts loading thumbnails. The strip works in fractions from 0 to 1, and
 * its callback copies them to the dialog, which turns them into milliseconds with the known
 * length. Pool work posts its results back to the GUI thread, where a guarded pointer drops those
 * of a dialog already gone.
 */
#include "ai/fission/VideoRangeSelectDialog.h"

#include "CheckerOrder.h"

#include "kit/MediaPlayer.h"
#include "kit/Theme.h"
#include "media/U7videoUtility.h"
#include "media/VideoFramePicture.h"

#include <QApplication>
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cmath>
#include <functional>

namespace fission {

namespace {

constexpr QSize kThumbnailSize{42, 54};
constexpr int kMinThumbnails = 12;
// A handle can be grabbed within 12 pixels of its centre though it is drawn with a radius of 8, so
// a press just beside the circle still counts.
constexpr int kHandleReach = 12;
constexpr int kHandleRadius = 8;
constexpr int kDefaultVolume = 80;

/// Reads the file on the shared pool.
void ReadOffTheGuiThread(std::function<void()> read)
{
    QThreadPool::globalInstance()->start(platform::HandedOver(std::move(read)));
}

// The 16 pixels are the two side margins of the strip's track. A strip 880 wide gives 864 / 42 =
// 20 thumbnails; a narrow one, or one not laid out yet, still gives 12.
int ThumbnailCountFor(int stripWidth)
{
    return std::max(kMinThumbnails, std::max(1, stripWidth - 16) / kThumbnailSize.width());
}

/// The pictures of `count` evenly spaced times from the first frame to the last, each filling `size`. A time that
/// gives no picture repeats the one before; a dark filler stands in before the first. Runs on a pool thread.
QList<QImage> extractStripFrames(const QString& path, qint64 durationMs, int count, QSize size)
{
    QList<QImage> frames;
    // An empty list comes back only from here; past this check the list holds exactly `count`
    // pictures, because failed reads are filled in.
    if (path.isEmpty() || count < 1 || durationMs <= 0)
        return frames;
    QImage latest;
    for (int i = 0; i < count; ++i) {
        // Dividing by count - 1 makes the last picture fall on the end: 5 pictures of 10000 ms are
        // taken at 0, 2500, 5000, 7500 and 10000, the last lowered to 9999 below. A single picture
        // would divide by zero, so it is taken at 0.
        const qint64 position = count == 1 ? 0 : i * durationMs / (count - 1);
        QImage picture;
        // Decoded at twice the cell's height, for dense screens; the last time may lie past the last frame.
        if (U7videoUtility::GetFrameData(path, std::min(position, durationMs - 1), 0, size.height() * 2, picture) &&
            !picture.isNull())
            latest = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        if (latest.isNull()) {
            QImage filler(size, QImage::Format_RGB32);
            filler.fill(QColor(0x1A, 0x1A, 0x1A));
            frames.append(filler);
        } else {
            frames.append(latest);
        }
    }
    return frames;
}

} // namespace

QString formatClipTime(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    const qint64 seconds = ms / 1000;
    // Cut off, not rounded, so a time never shows as later than it is: 65430 ms gives 65 s and 4
    // tenths, "1:05.4", and 59990 ms gives "0:59.9".
    const qint64 tenths = ms % 1000 / 100;
    const qint64 minutes = seconds / 60;
    const QString clock = QStringLiteral("%1:%2").arg(minutes).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return tenths ? QStringLiteral("%1.%2").arg(clock).arg(tenths) : clock;
}

/// The thumbnail strip of the range dialog with its two handles. Fractions of the video's length throughout.
class TimelineRangeWidget : public QWidget {
public:
    explicit TimelineRangeWidget(QWidget* parent) : QWidget(parent)
    {
        setObjectName("rangeStrip");
        setMinimumHeight(78);
        setMouseTracking(true);
    }

    // Called while the user drags, and not by setRange(), setSpanLimits() or clampToSpanLimits().
    // Whoever calls those has to read start() and end() back if it keeps its own copy.
    std::function<void(double start, double end)> rangeChanged;

    double start() const { return m_start; }
    double end() const { return m_end; }
    // Keeps 0 <= start <= end <= 1 but does not apply the span limits, nor ask for a repaint; an
    // end before the start is raised to the start.
    void setRange(double start, double end)
    {
        m_start = std::clamp(start, 0.0, 1.0);
        m_end = std::clamp(end, m_start, 1.0);
    }
    void setFrames(QList<QImage> frames)
    {
        m_frames = std::move(frames);
        update();
    }
    int frameCount() const { return static_cast<int>(m_frames.size()); }
    void setText(const QString& text)
    {
        m_text = text;
        // Drawn over the track, so told to screen readers too.
        setAccessibleName(text);
        update();
    }
    const QString& text() const { return m_text; }

    void setSpanLimits(qint64 durationMs, int minSeconds, int maxSeconds)
    {
        if (durationMs > 0) {
            // Limits become fractions of the length: 3 to 15 seconds of a 60 second video are 0.05
            // to 0.25. In a video of 2 seconds both are cut to 1.0, so the whole video is the only
            // span left.
            m_minSpan = std::clamp(minSeconds * 1000.0 / static_cast<double>(durationMs), 0.0, 1.0);
            m_maxSpan = std::clamp(maxSeconds * 1000.0 / static_cast<double>(durationMs), 0.0, 1.0);
            if (m_minSpan > m_maxSpan)
                std::swap(m_minSpan, m_maxSpan);
        } else {
            m_minSpan = 0.01;
            m_maxSpan = 1.0;
        }
        clampToSpanLimits();
        update();
    }

    // Brings the span within the limits by moving the end and keeping the start where possible.
    // With limits 0.05 to 0.25, the initial 0 to 1 becomes 0 to 0.25. A span of 0.98 to 1.0 is too
    // short and has no room on the right, so its start moves back to 0.95.
    void clampToSpanLimits()
    {
        if (m_minSpan <= 0 || m_minSpan > m_maxSpan)
            return;
        // Sums of fractions carry rounding errors; without this tolerance a span of just the right
        // length could have its start moved as well.
        constexpr double kSlack = 1e-9;
        if (m_end - m_start > m_maxSpan) {
            m_end = std::min(m_start + m_maxSpan, 1.0);
            if (m_end - m_start > m_maxSpan + kSlack)
                m_start = std::max(m_end - m_maxSpan, 0.0);
        }
        if (m_minSpan > m_end - m_start) {
            m_end = std::min(m_start + m_minSpan, 1.0);
            if (m_minSpan - kSlack > m_end - m_start)
                m_start = std::max(m_end - m_minSpan, 0.0);
        }
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const QPointF point = event->position();
        const QRect track = Track();
        const double cy = track.center().y() + 0.5;
        // Measured from the centre of the drawn circle, so pressing the handle's line far above or
        // below the circle does not grab the handle.
        const auto near = [&](int x) { return std::hypot(point.x() - x, point.y() - cy) <= kHandleReach; };
        const int xs = ratioToX(m_start);
        const int xe = ratioToX(m_end);
        // The start handle is tested first and wins where both are in reach. The span itself comes
        // last, so a press close to a handle inside the span moves that handle and not the whole
        // span.
        if (near(xs)) {
            m_draggingStart = true;
        } else if (near(xe)) {
            m_draggingEnd = true;
        } else if (track.contains(point.toPoint()) && xs < point.x() && point.x() < xe) {
            m_draggingSpan = true;
            // The drag of a whole span is worked out from these values at the press and not from
            // the previous move, so rounding does not add up and the span keeps its place under
            // the pointer.
            m_pressRatio = xToRatio(static_cast<int>(point.x()));
            m_startAtPress = m_start;
            m_endAtPress = m_end;
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Mouse tracking also delivers moves with no button held; those end here.
        if (!(m_draggingStart || m_draggingEnd || m_draggingSpan))
            return;
        const double r = xToRatio(static_cast<int>(event->position().x()));
        if (m_draggingSpan) {
            const double length = m_endAtPress - m_startAtPress;
            // The span keeps its length and stops at either edge. Pressed at 0.5 with a span of
            // 0.4 to 0.6 and dragged to 0.95, it would become 0.85 to 1.05, so it is set to 0.8 to
            // 1.0.
            m_start = std::max(r - m_pressRatio + m_startAtPress, 0.0);
            m_end = m_start + length;
            if (m_end > 1.0) {
                m_start = 1.0 - length;
                m_end = 1.0;
            }
        } else if (m_draggingStart) {
            // The other handle stays put, and the dragged one stops at a limit. With the end at
            // 0.5 and a longest span of 0.25, dragging the start to 0.1 asks for 0.4, gets 0.25
            // and leaves the start at 0.25. Dragging past the end gives the shortest span, so the
            // handles do not cross.
            const double length = std::clamp(m_end - r, m_minSpan, m_maxSpan);
            m_start = std::clamp(m_end - length, 0.0, m_end);
        } else {
            const double length = std::clamp(r - m_start, m_minSpan, m_maxSpan);
            m_end = std::clamp(m_start + length, m_start, 1.0);
        }
        update();
        if (rangeChanged)
            rangeChanged(m_start, m_end);
    }

    void mouseReleaseEvent(QMouseEvent*) override { m_draggingStart = m_draggingEnd = m_draggingSpan = false; }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect track = Track();
        QPainterPath rounded;
        rounded.addRoundedRect(track, 6, 6);
        painter.fillPath(rounded, QColor(0x20, 0x20, 0x20));
        if (!m_frames.isEmpty()) {
            painter.save();
            painter.setClipPath(rounded);
            const int n = static_cast<int>(m_frames.size());
            // Rounded up so that no gap shows between cells: 864 pixels for 20 pictures are 43.2
            // each, drawn 44 wide, and the next cell covers the overlap.
            const int cellWidth = (track.width() + n - 1) / n;
            for (int i = 0; i < n; ++i) {
                const QRect cell(track.left() + track.width() * i / n, track.top(), cellWidth, track.height());
                const QImage picture =
                    m_frames[i].scaled(cell.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                painter.save();
                // Intersected with the rounded outline set above; replacing that clip would let
                // the first and last pictures fill the track's corners.
                painter.setClipRect(cell, Qt::IntersectClip);
                // The scaled picture covers the cell and may stick out on one axis; half the
                // excess is moved out on each side, so its middle shows.
                painter.drawImage(cell.topLeft() - QPoint((picture.width() - cell.width()) / 2,
                                                          (picture.height() - cell.height()) / 2),
                                  picture);
                painter.restore();
            }
            painter.restore();
        }
        if (!m_text.isEmpty()) {
            QFont font = painter.font();
            font.setPixelSize(14);
            painter.setFont(font);
            painter.setPen(QColor(0xCF, 0xCF, 0xCF));
            painter.drawText(track, Qt::AlignCenter, m_text);
        }
        const int xs = ratioToX(m_start);
        const int xe = ratioToX(m_end);
        const QColor shade(0, 0, 0, 120);
        // Shades what lies outside the span, after the pictures and the text so that it darkens
        // both.
        painter.fillRect(QRect(QPoint(track.left(), track.top()), QPoint(xs, track.bottom())), shade);
        painter.fillRect(QRect(QPoint(xe, track.top()), QPoint(track.right(), track.bottom())), shade);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(xs, track.top(), xs, track.bottom());
        painter.drawLine(xe, track.top(), xe, track.bottom());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const double cy = track.center().y() + 0.5;
        painter.drawEllipse(QPointF(xs, cy), kHandleRadius, kHandleRadius);
        painter.drawEllipse(QPointF(xe, cy), kHandleRadius, kHandleRadius);
    }

private:
    // Pressing, dragging and painting all measure from this rectangle. The side margins equal the
    // handle radius, so a handle at 0 or 1 is not cut off at the widget's edge;
    // ThumbnailCountFor() subtracts the same margins.
    QRect Track() const { return rect().adjusted(8, 10, -8, -12); }
    int ratioToX(double ratio) const
    {
        const QRect track = Track();
        return track.left() + static_cast<int>(track.width() * ratio);
    }
    // Clamped because a drag goes on reporting positions after the pointer has left the widget. A
    // track without width gives 0 instead of a division by zero.
    double xToRatio(int x) const
    {
        const QRect track = Track();
        if (track.width() <= 0)
            return 0.0;
        return std::clamp((x - track.left()) / static_cast<double>(track.width()), 0.0, 1.0);
    }

    QList<QImage> m_frames;
    QString m_text;
    double m_minSpan = 0.01;
    double m_maxSpan = 1.0;
    double m_start = 0.0;
    double m_end = 1.0;
    // A press sets at most one of these three, and a release clears them all.
    bool m_draggingStart = false;
    bool m_draggingEnd = false;
    bool m_draggingSpan = false;
    double m_pressRatio = 0.0;
    double m_startAtPress = 0.0;
    double m_endAtPress = 1.0;
};

} // namespace fission

using fission::kDefaultVolume;
using fission::TimelineRangeWidget;

VideoRangeSelectDialog::VideoRangeSelectDialog(const QString& path, int minSeconds, int maxSeconds, QWidget* parent)
    : QDialog(parent), m_path(path), m_minSeconds(minSeconds), m_maxSeconds(maxSeconds)
{
    // The order matters: setupPlayer() connects to the widgets made by setupUi(), and
    // readDuration() ends in code that uses both the player and the strip.
    setupUi();
    setupPlayer();
    readDuration();
}

VideoRangeSelectDialog::~VideoRangeSelectDialog() = default;

void VideoRangeSelectDialog::setupUi()
{
    setModal(true);
    resize(920, 700);
    setWindowTitle(tr("选择视频片段"));
    setObjectName("VideoRangeSelectDialog");
    Theme::SetStyle(this, R"(
        #VideoRangeSelectDialog { background: @stage; }
        #rangeTitle { color: @text; font-size: 30px; font-weight: bold; }
        #rangeSubtitle, #rangeHint { color: @stageCaption; font-size: 14px; }
        #rangeHint { font-size: 12px; }
        #rangePreview { background: @ink; border-radius: 10px; color: @stageCaption; font-size: 14px; }
        #rangeTime { color: @stageReadout; font-size: 28px; }
        #rangePlay, #rangeVolume { background: transparent; border: none; }
        #rangeCancel { background: @choice; color: @text; border: none; border-radius: 6px; padding: 8px 22px; }
        #rangeCancel:hover { background: @hover; }
        #rangeConfirm { background: @stagePrimary; color: @stage; border: none; border-radius: 6px; padding: 8px 22px; }
        #rangeConfirm:hover { background: @lightHover; }
        #rangeConfirm:disabled { background: @disabled; color: @choice; })");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    auto* title = new QLabel(tr("选择视频片段"), this);
    title->setObjectName("rangeTitle");
    column->addWidget(title);
    auto* subtitle = new QLabel(tr("拖动选择要复刻的视频区间"), this);
    subtitle->setObjectName("rangeSubtitle");
    column->addWidget(subtitle);

    m_preview = new QLabel(tr("加载视频中..."), this);
    m_preview->setObjectName("rangePreview");
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(340);
    // The width is ignored so that a picture set on the label cannot widen the dialog through its
    // size hint; pictures are scaled to the label instead.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    column->addWidget(m_preview, 1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    m_play = new QPushButton(this);
    m_play->setObjectName("rangePlay");
    m_play->setFixedWidth(28);
    m_play->setIcon(QIcon(Theme::Icon("Play2x.png")));
    m_play->setCursor(Qt::PointingHandCursor);
    controls->addWidget(m_play);
    m_time = new QLabel("0:00 / 0:00 (0.0s)", this);
    m_time->setObjectName("rangeTime");
    controls->addWidget(m_time);
    controls->addStretch();
    m_volume = new QPushButton(this);
    m_volume->setObjectName("rangeVolume");
    m_volume->setFixedWidth(28);
    m_volume->setCursor(Qt::PointingHandCursor);
    controls->addWidget(m_volume);
    m_volumeSlider = new QSlider(Qt::Horizontal, this);
    m_volumeSlider->setObjectName("rangeVolumeSlider");
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setValue(kDefaultVolume);
    m_volumeSlider->setFixedWidth(90);
    controls->addWidget(m_volumeSlider);
    // Called directly because the slider's signal is not connected until setupPlayer().
    setVolumeIcon(kDefaultVolume);
    column->addLayout(controls);

    m_strip = new TimelineRangeWidget(this);
    column->addWidget(m_strip);

    auto* hint = new QLabel(tr("请选择 %1~%2 秒的视频片段").arg(m_minSeconds).arg(m_maxSeconds), this);
    hint->setObjectName("rangeHint");
    column->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName("rangeCancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_confirm = new QPushButton(tr("确认选择"), this);
    m_confirm->setObjectName("rangeConfirm");
    // A span can be chosen only in a video whose length is known.
    m_confirm->setEnabled(false);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
}

void VideoRangeSelectDialog::setupPlayer()
{
    m_player = MakeMediaPlayer(this);
    if (QAudioOutput* output = m_player->audioOutput())
        output->setVolume(kDefaultVolume / 100.0);
    m_sink = new QVideoSink(this);
    m_player->setVideoOutput(m_sink);
    m_player->setSource(QUrl::fromLocalFile(m_path));

    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!frame.isValid())
            return;
        const QImage image = PictureOf(frame);
        if (image.isNull())
            return;
        // From now on a picture from the player has been shown, and a finished thumbnail load no
        // longer puts its first picture in the preview.
        m_hasPicture = true;
        m_preview->setPixmap(
            QPixmap::fromImage(image.scaled(m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        if (duration > 0)
            onDurationKnown(duration);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        const qint64 s = startMs();
        const qint64 e = endMs();
        // At the end of the span playback goes back to its start and pauses. While the length is
        // unknown both ends are 0, and the first test keeps that from counting as an end reached.
        if (s < e && position >= e) {
            m_player->setPosition(s);
            m_player->pause();
        }
        refreshTimeLabel();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        m_play->setIcon(QIcon(Theme::Icon(state == QMediaPlayer::PlayingState ? "Pause2x.png" : "Play2x.png")));
    });
    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_player->playbackState() == QMediaPlayer::PlayingState) {
            m_player->pause();
            return;
        }
        // Play begins at the start of the span each time, also after a pause in its middle.
        applyRangeToPlayback();
        m_player->play();
    });
    connect(m_volumeSlider, &QSlider::valueChanged, this, [this](int value) {
        if (QAudioOutput* output = m_player->audioOutput()) {
            output->setVolume(value / 100.0);
            output->setMuted(value == 0);
        }
        setVolumeIcon(value);
    });
    // Goes through the slider, so the handler above sets the output and the icon. The former level
    // is not kept: unmuting returns to 80.
    connect(m_volume, &QPushButton::clicked, this,
            [this] { m_volumeSlider->setValue(m_volumeSlider->value() == 0 ? kDefaultVolume : 0); });
    // The preview jumps to the start of the span when a drag moves it; dragging the end alone
    // leaves a player already at the start where it is.
    m_strip->rangeChanged = [this](double start, double end) {
        m_start = start;
        m_end = end;
        if (m_durationMs > 0 && m_player->position() != startMs())
            m_player->setPosition(startMs());
        refreshTimeLabel();
    };
}

void VideoRangeSelectDialog::readDuration()
{
    // The player may never report a length (an unreadable file), so the file is also read on its own, off the GUI
    // thread; whichever answers first sets the span up.
    QPointer<VideoRangeSelectDialog> self(this);
    fission::ReadOffTheGuiThread([self, path = m_path] {
        std::int64_t duration = 0;
        QImage first;
        const bool read = U7videoUtility::GetFrameData(path, duration, first) && duration > 0;
        // Posted to the application object, which outlives the dialog; `self` is tested on the GUI
        // thread, where the dialog is also destroyed, so it cannot vanish between the test and the
        // call.
        QMetaObject::invokeMethod(qApp, [self, read, duration] {
            if (!self)
                return;
            if (read)
                self->onDurationKnown(duration);
            else
                self->onDurationUnreadable();
        });
    });
}

void VideoRangeSelectDialog::onDurationKnown(qint64 durationMs)
{
    // Both the player and the pool read may report a length. The second report must not reset a
    // span the user has already moved.
    if (m_initialized)
        return;
    m_durationMs = durationMs;
    m_strip->setSpanLimits(durationMs, m_minSeconds, m_maxSeconds);
    // The strip has just narrowed its span to the limits without calling back, so the result is
    // copied here. With at most 15 seconds of 60, the end becomes 0.25, or 15000 ms.
    m_start = m_strip->start();
    m_end = m_strip->end();
    m_initialized = true;
    m_confirm->setEnabled(true);
    // Setting a text on a label removes its picture, so a frame already shown is left alone.
    if (!m_hasPicture)
        m_preview->setText(tr("加载视频中..."));
    m_player->setPosition(0);
    m_player->pause();
    refreshTimeLabel();
    reloadTimelineFrames();
}

void VideoRangeSelectDialog::onDurationUnreadable()
{
    // A length from the player outweighs a failed read. In the other order, m_initialized is still
    // false, so the player can yet set the span up and replace these messages.
    if (m_initialized)
        return;
    // Nothing was analysed, and trying again cannot help: the file itself cannot be read.
    m_preview->setText(tr("无法读取该视频"));
    m_strip->setText(tr("无法读取该视频"));
}

std::pair<qint64, qint64> VideoRangeSelectDialog::selectedRangeMs() const
{
    return {startMs(), endMs()};
}

// The fraction is cut to whole milliseconds; the result is 0 until the length is known.
qint64 VideoRangeSelectDialog::startMs() const
{
    return static_cast<qint64>(static_cast<double>(m_durationMs) * m_start);
}

qint64 VideoRangeSelectDialog::endMs() const
{
    return static_cast<qint64>(static_cast<double>(m_durationMs) * m_end);
}

void VideoRangeSelectDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The strip's width is known only now.
    if (m_initialized && ThumbnailCountChanged())
        reloadTimelineFrames();
}

void VideoRangeSelectDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_initialized && ThumbnailCountChanged())
        reloadTimelineFrames();
}

// Compares with the count of the last finished load, 0 before the first. It is thus true all
// through the first load, and reloadTimelineFrames() itself turns away the extra requests.
bool VideoRangeSelectDialog::ThumbnailCountChanged() const
{
    return fission::ThumbnailCountFor(m_strip->width()) != m_loadedCount;
}

void VideoRangeSelectDialog::applyRangeToPlayback()
{
    if (m_durationMs > 0 && m_player->position() != startMs())
        m_player->setPosition(startMs());
}

void VideoRangeSelectDialog::refreshTimeLabel()
{
    // The figure in brackets is the length of the whole video: 15 to 30 seconds of a minute read
    // "0:15 / 0:30 (60.0s)".
    m_time->setText(QStringLiteral("%1 / %2 (%3s)")
                        .arg(fission::formatClipTime(startMs()), fission::formatClipTime(endMs()),
                             QString::number(std::max<qint64>(m_durationMs, 0) / 1000.0, 'f', 1)));
}

void VideoRangeSelectDialog::reloadTimelineFrames()
{
    // One load runs at a time. A request made meanwhile is dropped, and the check at the end of
    // the running load makes up for it.
    if (m_loading)
        return;
    m_strip->setText(tr("正在解析图片序列..."));
    m_loading = true;
    const int count = fission::ThumbnailCountFor(m_strip->width());
    QPointer<VideoRangeSelectDialog> self(this);
    fission::ReadOffTheGuiThread([self, path = m_path, duration = m_durationMs, count] {
        QList<QImage> frames = fission::extractStripFrames(path, duration, count, fission::kThumbnailSize);
        QMetaObject::invokeMethod(qApp, [self, frames = std::move(frames), count]() mutable {
            if (!self)
                return;
            // Has to be cleared before the call at the end, which would otherwise return at once.
            self->m_loading = false;
            self->m_strip->setText({});
            const bool any = !frames.isEmpty();
            if (any && !self->m_hasPicture) {
                self->m_preview->setPixmap(QPixmap::fromImage(
                    frames.first().scaled(self->m_preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            }
            // Moves the pictures away, so their first one is used for the preview before this. The
            // repaint asked for here comes later and already sees the range set next.
            self->m_strip->setFrames(std::move(frames));
            self->m_strip->setRange(self->m_start, self->m_end);
            self->m_strip->clampToSpanLimits();
            // Keeps the count asked for, not the number of pictures received: an empty result
            // would never match the wanted count, and the check below would load again without
            // end.
            self->m_loadedCount = count;
            // The dialog may have been resized while the pictures were taken.
            if (self->ThumbnailCountChanged())
                self->reloadTimelineFrames();
        });
    });
}

void VideoRangeSelectDialog::setVolumeIcon(int volume)
{
    m_volume->setIcon(QIcon(Theme::Icon(volume == 0 ? "Mute.png" : "TrackAudioPlay2x.png")));
    m_volume->setProperty("muted", volume == 0);
}
