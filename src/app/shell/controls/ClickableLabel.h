#pragma once

#include <QLabel>

/// A label that reports a left press, but not a second one within 300 ms.
class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClickableLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    /// Flips with every click.
    bool ClickedState() const { return m_clicked; }
    void SetClicked() { m_clicked = !m_clicked; }
    /// Keeps mouse events from the parent.
    void SetAccept(bool accept) { m_accept = accept; }

Q_SIGNALS:
    void clicked(ClickableLabel* label);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_clicked = false;
    bool m_accept = false;
};
