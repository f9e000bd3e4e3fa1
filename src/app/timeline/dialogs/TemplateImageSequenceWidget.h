#pragma once

#include "foundation/U7Time.h"

#include <QBasicTimer>
#include <QImage>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class U7DecalImageExtractor;
class U7TrackClip;
class U7VideoImageExtractor;

/// A film strip that the user slides under a fixed window, which stands for a clip's duration. All times are those of
/// the material.
class TemplateImageSequenceWidget : public QWidget {
    Q_OBJECT

public:
    explicit TemplateImageSequenceWidget(QWidget* parent = nullptr);
    ~TemplateImageSequenceWidget() override;

    /// The clip is not kept.
    void SetClip(const U7TrackClip& clip);
    /// Puts the marker at that time.
    void onPlaying(const U7Time& time);

Q_SIGNALS:
    /// The user points at a frame, or has slid the segment to `start`.
    void timeChanged(const U7Time& current, const U7Time& start);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Drag {
        int x;
        U7Time start;
        U7Time pointedOffset;
    };

    double MsPerPixel() const;
    U7Time OffsetAt(int x) const;
    void updateTimeRange(int x);

    U7Time m_start;
    U7Time m_duration;
    std::int64_t m_materialMs = 0;
    std::optional<Drag> m_drag;
    std::optional<double> m_markerX;
    std::unique_ptr<U7VideoImageExtractor> m_videoExtractor;
    std::unique_ptr<U7DecalImageExtractor> m_stickerExtractor;
    QBasicTimer m_poll;
    /// One for each frame.
    std::vector<QImage> m_thumbnails;
};
