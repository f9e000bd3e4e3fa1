/*
 * Gives the kit's buttons their hand cursor and a style sheet built from theme colours.
 */
#include "kit/Buttons.h"

#include "kit/Theme.h"

PushButton::PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    // Type selectors match subclasses too, so PushButton's rules also reach PrimaryPushButton.
    // That is why the accent rule names :pressed: PushButton:pressed would otherwise outweigh it.
    // By the same weight, PushButton:disabled greys a main button.
    Theme::SetStyle(this, R"(
        PushButton { background: @hover; color: @text; border: none; border-radius: 4px; padding: 6px 14px; font-size: 13px; outline: none; }
        PushButton:hover { background: @raised; }
        PushButton:pressed { background: @field; }
        PrimaryPushButton, PrimaryPushButton:pressed { background: @accent; }
        PrimaryPushButton:hover:!pressed { background: @accentHover; }
        PushButton:disabled { background: @button; color: @dimText; })");
}

TransparentToolButton::TransparentToolButton(const QIcon& icon, QWidget* parent) : QToolButton(parent)
{
    setIcon(icon);
    setIconSize({16, 16});
    setCursor(Qt::PointingHandCursor);
    // A checked button keeps the hover plate. The :pressed rule must stay last to win over both,
    // as all three weigh the same.
    Theme::SetStyle(this, R"(
        TransparentToolButton { background: transparent; border: none; border-radius: 4px; padding: 3px; color: @text; }
        TransparentToolButton:hover, TransparentToolButton:checked { background: rgba(255, 255, 255, 24); }
        TransparentToolButton:pressed { background: rgba(255, 255, 255, 12); })");
}
