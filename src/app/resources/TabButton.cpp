#include "resources/TabButton.h"

#include "kit/Theme.h"

#include <QButtonGroup>

TabButton::TabButton(const QString& text, QButtonGroup* group, QWidget* parent) : U7FixedPushButton(text, parent)
{
    setCheckable(true);
    group->addButton(this);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(28);
    Theme::SetStyle(this, "TabButton { color: @mutedText; background: transparent; border: none; border-radius: 4px;"
                          " font-size: 12px; padding: 0 8px; }"
                          "TabButton:hover { background: @field; }"
                          "TabButton:checked { color: @accentText; background: @hover; }");
}
