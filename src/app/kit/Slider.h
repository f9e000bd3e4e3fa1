#pragma once

#include <QSlider>

/// A slider in the accent colour. A left press on the handle takes hold of it where it was pressed and changes
/// nothing; one beside the handle brings the handle's middle there. A drag sends `sliderPressed` once before its first
/// change, and `sliderReleased` once when the slider is no longer down. Positions map to values as the handle is
/// drawn: its middle at the value's place along the groove, less the handle's own length.
class Slider : public QSlider {
    Q_OBJECT

public:
    explicit Slider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    /// Whether the value changed since the left button went down: at `sliderReleased`, whether the press did anything.
    bool MovedSincePress() const { return m_moved; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    /// Where the handle is drawn, in the widget.
    QRect HandleRect() const;
    /// Where along the groove a handle would lie with its middle at that point of the widget, in the style's pixels.
    struct Groove {
        int offset;
        int span;
        bool upsideDown;
    };
    Groove GrooveAt(const QPointF& point) const;
    double Along(const QPointF& point) const;
    void MoveTo(const QPointF& point);

    /// How far from the handle's middle it was taken hold of, along the groove.
    double m_grab = 0;
    bool m_moved = false;
};
