#pragma once

#include "shell/controls/U7FixedPushButton.h"

#include <QFrame>

class QHBoxLayout;
class QPropertyAnimation;
class QScrollArea;

namespace U7 {

/// A category button: an icon above its caption, brighter while it is selected or under the pointer.
class NavigationButton : public U7FixedPushButton {
    Q_OBJECT

public:
    explicit NavigationButton(QWidget* parent = nullptr);

    /// The icons are shown at their own size, which should be about 18 pixels.
    void SetImage(const QString& icon, const QString& selectedIcon);
    void SetSelect(bool selected);
    QSize minimumSizeHint() const override { return sizeHint().expandedTo({36, 32}); }
};

/// An underlined text tab.
class NavigationButtonSub : public QPushButton {
    Q_OBJECT

public:
    explicit NavigationButtonSub(QWidget* parent = nullptr);

    void SetSelect(bool selected);
    /// Applies its style sheet again.
    void setStyle();
    QSize sizeHint() const override { return {100, 32}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

/// The strip of category buttons above the resource panel. When they do not fit, an arrow jumps to the other end.
class NavigationBar : public QFrame {
    Q_OBJECT

public:
    explicit NavigationBar(QWidget* parent = nullptr);

    /// Returns the button's index; a hidden button keeps one too.
    int AddButton(const QString& icon, const QString& selectedIcon, const QString& text, bool hidden = false);
    /// Once, after the last `AddButton`.
    void FinishAddButton();
    void setButtonText(int index, const QString& text);
    /// Selects that button, if there is one, and emits `buttonClicked`.
    void handleButtonClicked(int index);
    /// Scrolls back to the start at once.
    void resetUI();

Q_SIGNALS:
    void buttonClicked(int index);

private:
    void onScrollButton();
    void UpdateButtonStates();

    QScrollArea* m_scroller;
    QHBoxLayout* m_row;
    QPushButton* m_arrow;
    QPropertyAnimation* m_jump;
    QList<NavigationButton*> m_buttons;
};

} // namespace U7
