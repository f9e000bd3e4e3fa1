/*
 * Gives the drop-down list its gradient, arrow and colours in one sheet, set at construction.
 */
#include "shell/controls/U7ComboBox.h"

#include "kit/Theme.h"

U7ComboBox::U7ComboBox(QWidget* parent) : QComboBox(parent)
{
    // With combobox-popup: 0 the choices open as a plain scrolling list instead of a menu laid
    // over the box.
    Theme::SetStyle(this, R"(
        QComboBox { background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 @comboTop, stop: 1 @comboBottom);
                    color: @text; border: 1px solid black; padding-left: 6px; height: 20px; combobox-popup: 0; }
        QComboBox::drop-down { border: none; }
        QComboBox::down-arrow { image: url(@icons/DownArrow.png); width: 14px; height: 14px; }
        QAbstractItemView { background: @panel; color: @text; border: 1px solid black; outline: none;
                            selection-background-color: @comboChoice; selection-color: @text; })");
}
