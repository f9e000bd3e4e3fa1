#pragma once

#include <QImage>

/// A frame as one cell of a film strip: its centred band of `height` rows. A frame that is too low for that, or so
/// wide that a band would show little of it, is scaled to that height instead.
QImage ToStripImage(const QImage& frame, int height);
