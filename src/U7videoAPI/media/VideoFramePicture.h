#pragma once

#include <QImage>

class QVideoFrame;

/// The picture of a frame that Qt's media player handed to a video sink, in RGBA, at the frame's size. YUV frames are
/// converted here, with the matrix and range that the frame is tagged with and, when it is untagged, with the same
/// rule that the editor's monitor and the export follow, so that a preview shows the colours the film will have.
/// Other formats are left to Qt. Null for an invalid frame or one whose pixels cannot be read. Any thread.
QImage PictureOf(const QVideoFrame& frame);
