/*
 * Turns an easing name and a progress value into eased progress, using either a closed formula or
 * a Bezier curve that is solved numerically, with no state kept between calls.
 */
#include "clipmodel/ClipAnimEase.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace {

/// The timing curve from (0, 0) to (1, 1) with these two control points.
float CubicBezier(float x1, float y1, float x2, float y2, float t)
{
    constexpr float kTolerance = 0.0001f;
    const auto coordinate = [](float first, float second, float u) {
        const float v = 1.0f - u;
        return 3.0f * v * v * u * first + 3.0f * v * u * u * second + u * u * u;
    };
    float low = 0.0f;
    float high = 1.0f;
    float u = 0.0f;
    // The curve gives x and y by a parameter u, so u is first bisected until x(u) meets t. The
    // interval halves whatever the control points are, so 14 rounds end it.
    while (high - low >= kTolerance) {
        u = (low + high) / 2.0f;
        (t < coordinate(x1, x2, u) ? high : low) = u;
    }
    return coordinate(y1, y2, u);
}

} // namespace

float EvalClipAnimEase(const QString& name, float t)
{
    // One arg call fills all four %1 places, giving capture groups 1 to 4.
    static const QRegularExpression kBezier(
        QStringLiteral(R"(cubic-bezier\s*\(%1,%1,%1,%1\))").arg(R"(\s*([+-]?(?:\d+\.?\d*|\.\d+))\s*)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto is = [&](QStringView known) { return name.compare(known, Qt::CaseInsensitive) == 0; };

    t = std::clamp(t, 0.0f, 1.0f);
    if (is(u"linear"))
        return t;
    if (is(u"easeIn"))
        return t * t * t;
    if (is(u"easeOutSine"))
        return CubicBezier(0.39f, 0.575f, 0.565f, 1.0f, t);
    if (const QRegularExpressionMatch match = kBezier.match(name); match.hasMatch()) {
        const auto number = [&](int index) { return match.capturedView(index).toFloat(); };
        return CubicBezier(number(1), number(2), number(3), number(4), t);
    }
    // Unknown names land here too: t = 0.5 gives 1 - 0.125 = 0.875.
    const float rest = 1.0f - t;
    return 1.0f - rest * rest * rest;
}
