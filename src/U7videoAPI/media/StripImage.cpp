/*
 * Crops a frame to its middle rows, or scales it where a crop will not do.
 */
#include "media/StripImage.h"

QImage ToStripImage(const QImage& frame, int height)
{
    constexpr int kWidestBand = 4;
    if (frame.isNull() || height <= 0 || frame.height() == height)
        return frame;
    // At height 50, frames wider than 200 are scaled.
    if (frame.height() < height || frame.width() > kWidestBand * height)
        return frame.scaledToHeight(height, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGBA8888);
    return frame.copy(0, (frame.height() - height) / 2, frame.width(), height);
}
