#pragma once

#include "support/Media.h"

#include <QColor>
#include <QWidget>

namespace test {

/// The number of the numbered frame whose thumbnail is shown from x on, read from the rows of its bars that no
/// strip's frame line covers.
inline int TileNumber(QWidget* strip, int x, int tileWidth)
{
    return NumberOf(strip->grab(QRect(x, 4, tileWidth, 8)).toImage());
}

/// Whether the strip's yellow marker runs through that column.
inline bool MarkedAt(QWidget* strip, int x)
{
    return strip->grab().toImage().pixelColor(x, strip->height() / 2) == QColor(Qt::yellow);
}

} // namespace test
