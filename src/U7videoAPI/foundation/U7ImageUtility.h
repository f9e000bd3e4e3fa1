#pragma once

#include <QImage>
#include <QString>

/// Masks on the CPU. Any thread.
namespace U7ImageUtility {

/// Null, after a warning with the path, when the file does not load.
QImage LoadOrWarn(const QString& path, const char* warning);

/// A mask pixel is light unless it is transparent or all its channels are below 64.
bool IsLightMaskPixel(QRgb pixel);

/// The image, transparent wherever the mask (stretched to its size) is light. Null when a file does not load.
QImage MaskImage(const QString& imagePath, const QString& maskPath);

/// The signed distance to the edge of a shape (inside is red >= 128), as RGBA8888 with a 16-bit value v in red (high
/// byte) and green: distance = (v / 65535 - 0.5) * min(width, height), positive inside.
QImage BuildMaskFeatherSdf(const QImage& mask);

} // namespace U7ImageUtility
