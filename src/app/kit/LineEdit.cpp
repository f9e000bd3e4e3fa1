/*
 * Styles the field once, at construction; the focus rule follows the hover rule so that it wins
 * when both apply.
 */
#include "kit/LineEdit.h"

#include "kit/Theme.h"

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent)
{
    Theme::SetStyle(this, R"(
        LineEdit { background: @panel; color: @text; border: 1px solid @outline; border-radius: 4px; padding: 5px 8px; font-size: 13px; }
        LineEdit:hover { border-color: @raised; }
        LineEdit:focus { border-color: @accent; }
        LineEdit:disabled { color: @dimText; })");
}
