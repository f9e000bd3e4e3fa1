#pragma once

#include <QImage>
#include <QString>

class QImageReader;

/// Masks on the CPU, and the size that pictures are read at. Any thread.
namespace U7ImageUtility {

/// The most that one picture may take decoded, set for every reader when the engine starts. Qt's own limit refuses
/// the photos of a 48-megapixel camera.
inline constexpr int kPictureReadLimitMegabytes = 1024;

/// Asks the reader for a picture that can be held and drawn: one that would pass the read limit, or a side that a
/// device takes as a texture, is read scaled down to fit 8192 x 8192 rather than refused. Others are read whole.
void FitLargePicture(QImageReader& reader);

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
