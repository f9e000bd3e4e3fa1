#pragma once

#include "kit/Buttons.h"

#include <QKeyEvent>

/// A button that leaves the keys to the window's shortcuts, and keeps mouse moves from dragging the window.
template <typename Button>
class MouseOnlyButton : public Button {
public:
    using Button::Button;

protected:
    void mouseMoveEvent(QMouseEvent* /*event*/) override {}
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

/// The application's plain push button.
class U7FixedPushButton : public MouseOnlyButton<QPushButton> {
    Q_OBJECT

public:
    using MouseOnlyButton::MouseOnlyButton;
};

/// The same with the look of the kit's button.
class U7FPushButton : public MouseOnlyButton<PushButton> {
    Q_OBJECT

public:
    using MouseOnlyButton::MouseOnlyButton;
};

/// A button that is only a picture, of a fixed size.
U7FixedPushButton* MakeIconButton(const QString& iconPath, const QSize& size, QWidget* parent);

/// A button whose icon is a picture file, rounded at the button's size.
class U7FixedIconButton : public U7FixedPushButton {
    Q_OBJECT

public:
    explicit U7FixedIconButton(QWidget* parent = nullptr) : U7FixedPushButton(parent) {}

    /// The file is read when the button is next shown.
    void SetIconFile(const QString& path) { m_pendingFile = path; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_pendingFile;
};
