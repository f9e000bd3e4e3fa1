#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <vector>

struct TextGradientStop {
    float position = 0; ///< 0..1 along the gradient.
    QColor color;

    bool operator==(const TextGradientStop&) const = default;
};

struct TextLinearGradient {
    float angle = 0; ///< Degrees; 0 runs from left to right.
    std::vector<TextGradientStop> stops;
};

/// The stop lists of text gradients: their normal form, their text form and their colours.
namespace TextGradientFill {

constexpr int kMaxStops = 10;

/// Clamps the positions, sorts by them and keeps the first kMaxStops stops.
void NormalizeStops(std::vector<TextGradientStop>& stops);
/// "position,red,green,blue,alpha" for each stop, joined by ";".
QString EncodeStops(const std::vector<TextGradientStop>& stops);
/// Reads the text form, passing over malformed stops. The result is normalised.
void DecodeStops(const QString& text, std::vector<TextGradientStop>& stops);
/// The colour (channels 0..255) at a point, with the gradient stretched over `rect`.
void SampleRgb(const TextLinearGradient& gradient, const QRectF& rect, float x, float y, float& red, float& green,
               float& blue);

} // namespace TextGradientFill
