#pragma once

#include "kit/Slider.h"

#include <QWheelEvent>

/// The thin slider of the pages. The wheel and the left and right keys do not move it, and the wheel does not scroll
/// the page under it either: a turn meant for a slider moves nothing.
class U7Slider : public Slider {
    Q_OBJECT

public:
    explicit U7Slider(QWidget* parent = nullptr);

    /// Paints the whole groove as a gradient.
    void SetGradientColor(const QColor& from, const QColor& to);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};
