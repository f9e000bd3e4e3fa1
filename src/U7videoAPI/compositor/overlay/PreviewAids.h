#pragma once

class OverlayCanvas;
class U7VideoOutputBase;
struct FrameContext;

// What helps the user place things. None of it reaches an export. Each canvas covers the shown frame.

/// The safety zone, the user's guides unless they are hidden, and the guides of a clip that has snapped to the centre.
void DrawPreviewOverlays(const U7VideoOutputBase& output, const OverlayCanvas& canvas);
/// The rectangle that the user drags out, if there is one.
void DrawRectangle(const U7VideoOutputBase& output, const OverlayCanvas& canvas);
/// Replaces the frame by a checkerboard, which shows where no clip covers it.
void DrawTransparentGridFboBackground(const FrameContext& frame);
