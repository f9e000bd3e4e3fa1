#pragma once

#include "properties/parts/PropertyRow.h"
#include "shell/controls/AnimPropertyWidget.h"

#include <QHBoxLayout>

/// Leaves room at the end of a row for the keyframe buttons that the row above has, so that both rows' boxes line
/// up: the second coordinate of a point is keyed with the first.
inline void LineUpWithKeyedRow(CaptionRow* row, const CaptionRow* keyed)
{
    if (const auto* buttons = keyed->findChild<AnimPropertyWidget*>())
        row->Row()->addSpacing(buttons->sizeHint().width() + keyed->Row()->spacing());
}
