#pragma once

#include <QColor>
#include <QImage>

// The image filters of the CPU text raster: they grow outlines, shadows, glows and zoom rays out of a glyph coverage
// mask. Each takes whole images (Grayscale8 masks, or RGBA8888 with straight alpha), keeps no state, and works only
// on the box of the pixels that are set plus what the filter can reach, at reduced resolution where the reach is
// large. Any thread, on images that thread owns.

namespace u7_vout_detail {

/// The one-dimensional squared Euclidean distance transform (the lower envelope of parabolas) of `f` into `d`.
/// `v` and `z` are work arrays of n and n + 1 entries.
void U7Edt1D(const float* f, int n, float* d, int* v, float* z);

/// The inside (values of 128 and more) and every pixel within `radius` of it, with a one-pixel linear edge, from an
/// exact distance transform. The mask as it is for a radius below 1 or an image that is no mask.
QImage U7OutlineMask(const QImage& mask, int radius);

/// The maximum over a square of 2 radius + 1 pixels (radius at most 64), at half or quarter resolution for wide ones.
QImage U7DilateGray(const QImage& mask, int radius);

/// Three box passes that together approach a Gaussian: of `blurSize` pixels when it is at least 1, else of `radius`
/// (1..24). `gainBase` raised to twice the radius multiplies the result in the second form.
QImage U7BlurRgbaSeparable(const QImage& image, int radius, float gainBase, int blurSize);

/// Gives every set pixel the colour and its alpha times the gain.
void U7ApplyGlowGain(QImage& image, const QColor& color, float gain);
/// Bends the alpha of a glow towards its core, darkening as it fades.
void U7ApplyGlowFalloff(QImage& image, float strength);

float U7RayFalloff(float x);
/// Streaks the set pixels of `source` away from the centre (pixels, y down) and paints the streaks in the colour
/// onto `destination`.
void U7ScatterZoomRays(QImage& destination, const QImage& source, const QColor& color, float centerX, float centerY,
                       float length, float strength);

} // namespace u7_vout_detail
