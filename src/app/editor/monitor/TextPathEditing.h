#pragma once

#include "editor/monitor/CanvasDrag.h"

// The control points of a text's path, edited on the canvas while that text is the only selected picture.

/// Grabs the point near the pointer, or makes one on the curve there. Null when the pointer is near neither.
std::unique_ptr<CanvasDrag> TryBeginTextPathEdit(const QPointF& pointer);
/// False when no point is selected, or the path cannot spare one.
bool RemoveSelectedTextPathPoint();
