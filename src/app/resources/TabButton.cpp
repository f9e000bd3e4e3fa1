#include "resources/TabButton.h"

#include "kit/Theme.h"

TabButton::TabButton(const QString& text, QWidget* parent) : U7FixedPushButton(text, parent)
{
    setCheckable(true);
    setAutoExclusive(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(28);
    Theme::SetStyle(this, "TabButton { color: @mutedText; background: transparent; border: none; border-radius: 4px;"
                          " font-size: 12px; padding: 0 6px; min-width: 32px; }"
                          "TabButton:hover { background: @field; }"
                          "TabButton:checked { color: @accentText; background: @hover; }");
}
