#pragma once

#include <QImage>
#include <QString>

/// Refines the edge of a cut-out: moves it outward (`edgeScale` > 0) or inward by whole pixels, then feathers it over
/// `blurWidth` pixels. Colours come from the source image. Null when a file does not load. Any thread.
class U7ImageScaleAndBlur {
public:
    /// The visible part is where the mask is light.
    static QImage ScaleImageEdgeWithBlur(const QString& cutoutPath, const QString& maskPath, const QString& sourcePath,
                                         int edgeScale, int blurWidth);
    /// The visible part is where the mask is dark.
    static QImage ScaleMaskImageEdgeWithBlur(const QString& cutoutPath, const QString& maskPath,
                                             const QString& sourcePath, int edgeScale, int blurWidth);
};
