#pragma once

#include <QWidget>

/// A framed panel that reports clicks, but not a second one within 300 ms.
class ClickableWidget : public QWidget {
    Q_OBJECT

public:
    /// Only with `hover` does it report the pointer entering and leaving.
    explicit ClickableWidget(QWidget* parent = nullptr, bool hover = false);

Q_SIGNALS:
    /// Sent after the release has been handled, so a listener may delete the panel.
    void clicked();
    void hoverEnter();
    void hoverLeave();

protected:
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_hover;
};
