#pragma once

#include "kit/DialogBase.h"
#include "kit/WindowGrip.h"

#include <QMainWindow>

// Windows that draw their own frame. A background is a colour name; an empty one is the theme's window colour.

/// What the frameless windows offer their subclasses.
class FramelessHooks {
protected:
    explicit FramelessHooks(WindowGrip& grip);
    virtual ~FramelessHooks() = default;

    /// From now on only a press inside this child starts a move.
    void setDragableWidget(QWidget* handle) { m_grip.SetHandle(handle); }
    /// Called before each step of a move.
    virtual void winMoved() {}
    /// Called for a left press on the window's own surface outside that child.
    virtual void mousePressCallback() {}

private:
    WindowGrip& m_grip;
};

/// A window in its own right, unlike a `DialogBase`, which stays above its parent.
class FramelessDialog : public DialogBase, protected FramelessHooks {
    Q_OBJECT

public:
    explicit FramelessDialog(QWidget* parent = nullptr, const QString& background = {}, bool resizable = false);
};

class FramelessResizableDialog : public FramelessDialog {
    Q_OBJECT

public:
    explicit FramelessResizableDialog(QWidget* parent = nullptr, const QString& background = {})
        : FramelessDialog(parent, background, true)
    {
    }
};

class FramelessWindow : public QMainWindow, protected FramelessHooks {
    Q_OBJECT

public:
    explicit FramelessWindow(QWidget* parent = nullptr, const QString& background = {}, bool translucent = false);

protected:
    void setDrawShadow(bool draw) { m_drawShadow = draw; }
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
    bool m_drawShadow = false;
};

/// A resizable window with a painted shadow.
class ShadowFramelessDialog : public QWidget, protected FramelessHooks {
    Q_OBJECT

public:
    explicit ShadowFramelessDialog(QWidget* parent = nullptr, const QString& background = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
};
