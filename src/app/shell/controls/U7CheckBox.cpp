/*
 * Styles the check box through one sheet that holds the font size, the indicator and its two
 * filled states.
 */
#include "shell/controls/U7CheckBox.h"

#include "kit/Theme.h"

void U7CheckBox::setFontSize(int pixels)
{
    // The sheet is handed over whole at each call, with the size in place of %1: 14 gives
    // "font-size: 14px".
    Theme::SetStyle(this, QString(R"(
        QCheckBox { font-size: %1px; spacing: 6px; color: @text; border: none; background: transparent; outline: none; }
        QCheckBox:disabled { color: @dimText; }
        QCheckBox::indicator { width: 12px; height: 12px; border: 2px solid @edge; border-radius: 3px; background: transparent; }
        QCheckBox::indicator:checked, QCheckBox::indicator:indeterminate { background: @accent; border-color: @accent; }
        QCheckBox::indicator:checked { image: url(@icons/CheckBoxSel.png); }
        QCheckBox::indicator:indeterminate { image: url(@icons/CheckBoxIndeterminate.png); })")
                              .arg(pixels));
}
