#pragma once

#include "text/TextBlock.h"
#include "text/TextPathSpline.h"

#include <QPointF>
#include <QRectF>

#include <vector>

/// The curve that a text can be laid along, and how the text travels on it. Path coordinates have y upward and their
/// origin at the centre of the clip's image.
struct TextPath {
    static constexpr int kMinPoints = 2;
    static constexpr int kMaxPoints = 20;

    bool enabled = false;
    std::vector<QPointF> points;
    std::vector<QPointF> progressCurve = TextPathSpline::DefaultProgressCurve();
    int offset = 0;     ///< Where the text starts, in percent of the length.
    int durationMs = 0; ///< The time of one travel along the path; 0: the text stands still.
    bool loop = false;
    int selectedIndex = -1;

    int PointCount() const { return static_cast<int>(points.size()); }
    bool IsPointIndex(int index) const { return index >= 0 && index < PointCount(); }
    /// An S-shaped curve as wide as the text.
    void ResetToDefault(QSize textSize);

    /// How far the text's start has come at a frame of the clip, as a share of the length.
    double Travel(int frame) const;
    /// Puts the characters of `lines` on the curve, one line after another, with the path's origin at `origin`.
    /// An unusable path leaves them as they are.
    void Warp(const TextBlock& block, const TextFlow& flow, int frame, QPointF origin,
              std::vector<LineLayout>& lines) const;
    /// A box around the characters on the curve; null for an unusable path.
    QRectF ContentBounds(const TextBlock& block, const TextFlow& flow, int frame) const;
};
