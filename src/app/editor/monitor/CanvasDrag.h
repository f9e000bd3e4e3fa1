#pragma once

#include <QPointF>
#include <QRect>

#include <array>
#include <memory>
#include <optional>

class U7TrackClip;

/// One gesture on the canvas, from the press that made it to the release. It shows each step live, and records the
/// whole as one undo step. Points are device pixels of the canvas. It finds its clips again at every step, and does
/// nothing once they are gone. GUI thread.
class CanvasDrag {
public:
    /// The corners, clockwise from the top left, and then the rotation handle.
    using Handles = std::array<QPoint, 5>;
    static constexpr int kRotationHandle = 4;

    virtual ~CanvasDrag() = default;
    virtual void Move(const QPointF& pointer) = 0;
    virtual void Release(const QPointF& pointer) = 0;

    /// None while no selected picture shows.
    static std::optional<Handles> SelectionHandles();
    /// The index of the handle within reach, or -1.
    static int HandleAt(const Handles& handles, const QPointF& pointer);

    /// Scales or turns the selection.
    static std::unique_ptr<CanvasDrag> OfHandle(const Handles& handles, int handle, const QPointF& press);
    /// Moves the selection if the clip belongs to it, and else the clip alone. `snapScale` enlarges the distances of
    /// the snapping to the centre lines; 0 switches that off.
    static std::unique_ptr<CanvasDrag> OfClip(U7TrackClip* clip, const QPointF& press, int snapScale);
    /// Draws the eraser's box, and reports it as left, top, right and bottom within the shown picture.
    static std::unique_ptr<CanvasDrag> OfEraserBox(const QPointF& press);
};
