/*
 * Normalises the stops of a gradient, turns them into text and back, and samples the blended
 * colour at a point. SampleRgb expects stops sorted by position; DecodeStops delivers them so,
 * while a list from elsewhere has to go through NormalizeStops first.
 */
#include "text/TextGradientFill.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TextGradientFill {
namespace {

// Bounds the list before it is sorted. It is larger than kMaxStops so that a low stop late in the
// text can still be among those kept.
constexpr std::size_t kMaxDecodedStops = 32;
constexpr float kSmallestSpan = 0.0001f;

/// Where a point lies along the gradient, 0..1; the rectangle's far corners are the ends.
float PositionOf(float angle, const QRectF& rect, float x, float y)
{
    const float radians = angle * std::numbers::pi_v<float> / 180;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    // Half the length of the unit square projected on the gradient's axis. At 45 degrees it is
    // about 0.707, which puts the bottom right corner exactly at 1.
    const float reach = (std::abs(sine) + std::abs(cosine)) * 0.5f;
    const float u = (x - static_cast<float>(rect.left())) / static_cast<float>(rect.width()) - 0.5f;
    const float v = (y - static_cast<float>(rect.top())) / static_cast<float>(rect.height()) - 0.5f;
    return reach > kSmallestSpan ? std::clamp((v * sine + u * cosine) / reach * 0.5f + 0.5f, 0.f, 1.f) : 0.5f;
}

} // namespace

void NormalizeStops(std::vector<TextGradientStop>& stops)
{
    // The comparison also sends a NaN to 0, which the sort needs for a consistent order.
    for (TextGradientStop& stop : stops)
        stop.position = stop.position > 0 ? std::min(stop.position, 1.f) : 0;
    std::ranges::stable_sort(stops, {}, &TextGradientStop::position);
    stops.resize(std::min<std::size_t>(stops.size(), kMaxStops));
}

QString EncodeStops(const std::vector<TextGradientStop>& stops)
{
    QStringList parts;
    for (const auto& [position, color] : stops) {
        // QString::number ignores the locale, so the decimal sign cannot be mistaken for the comma
        // between fields.
        QString part = QString::number(position, 'f', 4);
        for (const int channel : {color.red(), color.green(), color.blue(), color.alpha()})
            part += u',' + QString::number(channel);
        parts << part;
    }
    return parts.join(u';');
}

void DecodeStops(const QString& text, std::vector<TextGradientStop>& stops)
{
    stops.clear();
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(u',');
        if (fields.size() < 5)
            continue;
        // A field that is no number reads as 0, and 300 becomes 255.
        const auto channel = [&](int field) { return std::clamp(fields[field].toInt(), 0, 255); };
        stops.push_back({fields[0].toFloat(), QColor(channel(1), channel(2), channel(3), channel(4))});
        if (stops.size() == kMaxDecodedStops)
            break;
    }
    NormalizeStops(stops);
}

void SampleRgb(const TextLinearGradient& gradient, const QRectF& rect, float x, float y, float& red, float& green,
               float& blue)
{
    const std::vector<TextGradientStop>& stops = gradient.stops;
    QColor from = stops.empty() ? QColor(Qt::white) : stops.front().color;
    QColor to = from;
    float weight = 0;
    const float position = PositionOf(gradient.angle, rect, x, y);
    if (stops.size() > 1 && rect.width() >= 1 && rect.height() >= 1 && position > stops.front().position) {
        // The search leaves out the last stop, so `next` is always valid, and starting at the
        // second makes `previous` valid too. With red at 0.2 and blue at 0.8, position 0.5 gives
        // weight 0.5.
        const auto next = std::find_if(stops.begin() + 1, stops.end() - 1,
                                       [&](const TextGradientStop& stop) { return position <= stop.position; });
        const auto previous = next - 1;
        // Two stops at the same place would otherwise divide by zero.
        const float span = std::max(kSmallestSpan, next->position - previous->position);
        from = previous->color;
        to = next->color;
        weight = std::clamp((position - previous->position) / span, 0.f, 1.f);
    }
    const auto mix = [&](int a, int b) { return static_cast<float>(a) + static_cast<float>(b - a) * weight; };
    red = mix(from.red(), to.red());
    green = mix(from.green(), to.green());
    blue = mix(from.blue(), to.blue());
}

} // namespace TextGradientFill
