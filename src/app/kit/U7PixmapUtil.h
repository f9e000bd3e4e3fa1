#pragma once

#include <QPixmap>

/// Pictures with rounded corners. A null picture gives a null one, or the bare plate where there is a plate.
namespace U7PixmapUtil {

/// Stretched to the size.
QPixmap CreateRoundedPixmap(const QPixmap& picture, const QSize& size, int radius,
                            Qt::GlobalColor background = Qt::transparent);
/// As high as the size, and as wide as its shape makes it.
QPixmap CreateRoundedPixmapWithRatio(const QPixmap& picture, const QSize& size, int radius,
                                     Qt::GlobalColor background = Qt::transparent);
/// As high as a black plate of that size, and centred on it.
QPixmap CreateRoundedPixmapScaleWithRatio(const QPixmap& picture, const QSize& size, int radius);
/// Whole, as large as fits on a black plate of that size, and centred on it.
QPixmap CreateRoundedPixmapFitInside(const QPixmap& picture, const QSize& size, int radius);
/// Unscaled on a tile with a blue outline.
QPixmap CreateRoundedPixmapNoScale(const QPixmap& picture, const QSize& size);

} // namespace U7PixmapUtil
