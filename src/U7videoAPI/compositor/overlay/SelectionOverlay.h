#pragma once

#include "compositor/U7VideoOutputBase.h"
#include "compositor/overlay/OverlayCanvas.h"

#include <optional>

class U7TextClip;

/// Marks the selected clips in the preview window. Lives on the play thread for one frame, under the scene's lock.
class SelectionOverlay {
public:
    /// The canvas covers the window.
    SelectionOverlay(const U7VideoOutputBase& output, const OverlayCanvas& canvas, U7GpuHandle rotateIcon);

    /// One clip gets a frame with handles, and its text path if it has one. Several get a dashed frame each and one
    /// frame with handles around them all, which turns with the drag while there is one.
    void DrawSelectRect(std::int64_t timeMs, const std::vector<U7TrackClip*>& clips,
                        const std::optional<U7VideoOutputBase::MergedSelectRotation>& drag) const;

private:
    /// Four corners clockwise from the top left, then the rotation handle.
    using FramePoints = std::array<QPoint, 5>;

    void DrawSingle(std::int64_t timeMs, const U7TrackClip& clip) const;
    FramePoints PointsOf(const ImageParam& placement, const QRect& part) const;
    FramePoints ComputeMergedWindowRect(std::int64_t timeMs, const std::vector<U7TrackClip*>& clips) const;
    void DrawMergedSelectionFromWindowPoints(const FramePoints& points) const;
    void DrawSelectRectHandles(const FramePoints& points, int rotation) const;
    void DrawTextPathOverlay(const U7TextClip& clip, const ImageParam& placement) const;

    const U7VideoOutputBase& m_output;
    const OverlayCanvas& m_canvas;
    U7GpuHandle m_rotateIcon;
};
