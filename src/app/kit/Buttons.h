#pragma once

#include <QPushButton>
#include <QToolButton>

/// The standard grey button.
class PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(QWidget* parent = nullptr) : PushButton({}, parent) {}
    explicit PushButton(const QString& text, QWidget* parent = nullptr);
};

/// The button of a dialog's main action, in the accent colour.
class PrimaryPushButton : public PushButton {
    Q_OBJECT

public:
    using PushButton::PushButton;
};

/// An icon that shows a plate only under the pointer.
class TransparentToolButton : public QToolButton {
    Q_OBJECT

public:
    explicit TransparentToolButton(QWidget* parent = nullptr) : TransparentToolButton({}, parent) {}
    explicit TransparentToolButton(const QIcon& icon, QWidget* parent = nullptr);
};
