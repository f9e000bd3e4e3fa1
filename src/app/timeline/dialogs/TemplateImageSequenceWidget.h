#pragma once

#include "foundation/U7Time.h"
#include "shell/controls/VideoImageSequenceWidget.h"

#include <optional>

class U7TrackClip;

/// The film strip of a clip's material, which the user slides under a fixed window that stands for the clip's
/// duration, and points into to see one frame. All times are those of the material.
class TemplateImageSequenceWidget : public VideoImageSequenceWidget {
    Q_OBJECT

public:
    explicit TemplateImageSequenceWidget(QWidget* parent = nullptr);

    /// The clip is not kept.
    void SetClip(const U7TrackClip& clip);
    /// Puts the marker at that time.
    void onPlaying(const U7Time& time);

Q_SIGNALS:
    /// The user points at a frame, or has slid the segment to `start`.
    void timeChanged(const U7Time& current, const U7Time& start);

protected:
    TimeScale Tiles(int tileWidth) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Drag {
        int x;
        U7Time start;
        U7Time pointedOffset;
    };

    /// The clip's duration across the window, offset 0 at its left edge.
    TimeScale Window() const;
    void updateTimeRange(int x);

    U7Time m_start;
    U7Time m_duration;
    std::int64_t m_materialMs = 0;
    std::optional<Drag> m_drag;
};
