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
    void angleChanged(int angle);

protected:
    void mousePressEvent(QMouseEvent* event) override { mouseMoveEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_angle = 135;
};
