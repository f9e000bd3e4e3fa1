/*
 * Draws the button blue or grey by setting its whole sheet anew.
 */
#include "shell/controls/U7ProcessPushButton.h"

#include "kit/Theme.h"

U7ProcessPushButton::U7ProcessPushButton(QWidget* parent, bool enabledLook) : U7FixedPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // During construction a virtual call runs this class's version, not a derived one's; the
    // qualified name makes that plain.
    U7ProcessPushButton::setEnable(enabledLook);
}

void U7ProcessPushButton::setEnable(bool enabledLook)
{
    Theme::SetStyle(this, QString("QPushButton { background: %1; color: @text; border: none; border-radius: 4px;"
                                  " padding: 0 8px; font-size: 12px; outline: none; }")
                              .arg(enabledLook ? "@accent" : "@disabled"));
}
