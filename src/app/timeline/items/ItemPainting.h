#pragma once

#include <QRectF>

class QColor;
class QPainter;
class U7TrackClip;
class TimeScale;

/// Pieces of drawing that several of the timeline's items share.
namespace timeline {

/// The width of the handle at each end of a selected item.
inline constexpr int kHandleWidth = 6;

/// `name` is as for `Theme::Icon`. The scaled picture is cached.
void DrawIcon(QPainter* painter, const QRectF& rect, const char* name);
void FillRounded(QPainter* painter, const QRectF& rect, const QColor& color, double radius);
/// The dark line on each of the two handles.
void DrawGrips(QPainter* painter, const QRectF& body);
/// Draws the clip's levels into `band`, whose x counts from the clip's start. False while the file is being scanned.
bool DrawAudioWaveform(QPainter* painter, U7TrackClip& clip, const TimeScale& scale, const QRectF& band);

} // namespace timeline
