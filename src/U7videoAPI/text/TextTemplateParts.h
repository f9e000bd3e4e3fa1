#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

// The records that a text template is made of; all are plain values. Template space is pixels with y downward.

namespace TextTemplate {

/// The names of the points of a text's box that an anchor names, as templates store them: the centre, the corners
/// and the middles of the sides.
inline constexpr const char* kAnchors[] = {"center",       "top_left",    "top_center",    "top_right",   "left_center",
                                           "right_center", "bottom_left", "bottom_center", "bottom_right"};

/// A keyframe track of a decorative image, interpolated linearly. The three lists have the same length.
struct AnimKeys {
    bool operator==(const AnimKeys&) const = default;

    bool valid = false;  ///< It has two keys at least, and a duration or a span of time.
    bool vector = false; ///< It has y values of its own.
    float start = 0;     ///< Seconds from the start of the clip to the track's time 0.
    float duration = 0;  ///< Above 0 the keys play once and hold; otherwise they loop.
    std::vector<float> times;
    std::vector<float> xValues;
    std::vector<float> yValues;

    /// The value of one key; a scalar track gives it as both x and y.
    QPointF Value(std::size_t index) const;
    /// The value at a time of the clip; `fallback` for a track that is not valid.
    QPointF Sample(float clipSec, QPointF fallback) const;
};

/// A decorative image, anchored to a text.
struct ImageEdit {
    bool operator==(const ImageEdit&) const = default;

    QString id;
    QString file; ///< Absolute.
    QString anchor = QStringLiteral("center");
    float offsetX = 0; ///< From the anchor to the image's centre.
    float offsetY = 0;
    float scaleX = 1;
    float scaleY = 1;
    AnimKeys visibilityKeys;
    AnimKeys scaleKeys;
    AnimKeys positionKeys;
    AnimKeys rotationKeys;
};

struct ImageDef : ImageEdit {
    QImage image; ///< Null when the file cannot be read.
};

/// Where a text lies: its `selfAnchor` on the `targetAnchor` of the text `relativeTo`, moved by the offset.
struct Placement {
    bool operator==(const Placement&) const = default;

    QString relativeTo; ///< Empty for the origin of the template.
    QString selfAnchor = QStringLiteral("center");
    QString targetAnchor = QStringLiteral("center");
    float offsetX = 0;
    float offsetY = 0;
};

/// What the user can change of one text of the template, besides its words.
struct SegmentEdit : Placement {
    bool operator==(const SegmentEdit&) const = default;

    QString id;
    bool backgroundSplitByLine = false;
    bool backgroundPerChar = false; ///< For information; it is not written back.
    QString enterAnim = QStringLiteral("none");
    QString exitAnim = QStringLiteral("none");
    QString loopAnim = QStringLiteral("none");
    float enterDuration = 0.5f;
    float exitDuration = 0.5f;
    float loopCycle = 1.0f;
    std::vector<ImageEdit> images;
};

/// An unknown name gives the centre.
QPointF AnchorPoint(const QString& anchor, const QRectF& box);

} // namespace TextTemplate
