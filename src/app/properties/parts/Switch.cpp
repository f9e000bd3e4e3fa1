/*
 * Builds a three-state check box drawn with images and places it at the right end of a caption
 * row.
 */
#include "properties/parts/Switch.h"

#include "kit/Theme.h"
#include "properties/parts/PropertyRow.h"

#include <QHBoxLayout>

Switch::Switch(CaptionRow* row) : QCheckBox(row)
{
    setFixedSize(38, 20);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    Theme::SetStyle(this, R"(
        QCheckBox::indicator { width: 36px; height: 18px; border: none; background: none; }
        QCheckBox::indicator:unchecked { image: url(@icons/ButtonClose.png); }
        QCheckBox::indicator:checked { image: url(@icons/ButtonOpen.png); }
        QCheckBox::indicator:indeterminate { image: url(@icons/ButtonMixed.png); })");
    row->Row()->addStretch();
    row->Row()->addWidget(this);
}

void Switch::ShowValue(std::optional<double> on)
{
    // Zero is off and any other number is on, so 0.5 shows as checked; an empty optional shows the
    // mixed image.
    setCheckState(!on ? Qt::PartiallyChecked : *on != 0 ? Qt::Checked : Qt::Unchecked);
}
