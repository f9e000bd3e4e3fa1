#pragma once

#include "kit/Slider.h"

#include <QWheelEvent>

/// The thin slider of the pages. The wheel and the left and right keys do not move it; the wheel scrolls the page
/// under it instead, so that a page does not stop scrolling where a slider comes under the pointer.
class U7Slider : public Slider {
    Q_OBJECT

public:
    explicit U7Slider(QWidget* parent = nullptr);

    /// Paints the whole groove as a gradient.
    void SetGradientColor(const QColor& from, const QColor& to);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};
