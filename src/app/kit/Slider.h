#pragma once

#include <QSlider>

/// A slider in the accent colour whose handle jumps to where the left button is pressed. A drag sends
/// `sliderPressed` once before its first change, and `sliderReleased` once when the slider is no longer down.
class Slider : public QSlider {
    Q_OBJECT

public:
    explicit Slider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void MoveTo(const QPointF& point);
};
