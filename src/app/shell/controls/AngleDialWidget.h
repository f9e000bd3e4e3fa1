#pragma once

#include <QWidget>

/// A small dial for an angle in -180..180 degrees: 0 points right and 90 up.
class AngleDialWidget : public QWidget {
    Q_OBJECT

public:
    explicit AngleDialWidget(QWidget* parent = nullptr);

    int angle() const { return m_angle; }
    /// Emits nothing.
    void setAngle(int degrees);

Q_SIGNALS:
    /// At each new angle while the left button is down.
    void angleChanged(int angle);
    /// When the left button is let go, if the angle changed while it was down, even if it came back.
    void angleChosen(int angle);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_angle = 135;
    bool m_held = false;
    bool m_moved = false;
};
