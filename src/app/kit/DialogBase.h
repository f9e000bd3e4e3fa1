#pragma once

#include "kit/Theme.h"

#include <QDialog>

class QHBoxLayout;
class WindowGrip;

/// The base of every dialog: frameless, a rounded plate with a light frame, moved by dragging its surface.
class DialogBase : public QDialog {
    Q_OBJECT

public:
    explicit DialogBase(QWidget* parent = nullptr, const QColor& background = Theme::kDialog, bool resizable = false);

    /// The first show centres the dialog over its window. One that was given no size (resize or a fixed size) opens
    /// at its content's preferred size, which a least size only bounds: a wrapped text prefers a wider box, and a
    /// text box a taller one, than most designs give them.
    void setVisible(bool visible) override;

protected:
    WindowGrip& Grip() const { return *m_grip; }
    /// A row for the top of the dialog: its title, and a button that closes it as Esc does.
    QHBoxLayout* MakeTitleRow(const QString& title);
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
    WindowGrip* m_grip;
};
