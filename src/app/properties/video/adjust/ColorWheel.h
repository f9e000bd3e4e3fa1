#pragma once

#include <QWidget>

/// A colour wheel: the angle of its handle is a hue in degrees (0 to 360, red at the right, counter-clockwise), the
/// distance from the centre a saturation from 0 to 100. A drag changes both; its steps are live, its release commits.
/// GUI thread.
class ColorWheel : public QWidget {
    Q_OBJECT

public:
    explicit ColorWheel(QWidget* parent = nullptr);

    /// Emits nothing. Mixed values show the handle hollow, at the centre.
    void SetValue(int hue, int saturation);
    void SetMixed();
    int Hue() const { return m_hue; }
    int Saturation() const { return m_saturation; }

    QSize sizeHint() const override { return {96, 96}; }
    QSize minimumSizeHint() const override { return {72, 72}; }

Q_SIGNALS:
    /// `commit` is false for the steps of a drag and true for its release.
    void edited(int hue, int saturation, bool commit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF Disc() const;
    void Follow(const QPointF& position, bool commit);

    int m_hue = 0;
    int m_saturation = 0;
    bool m_mixed = false;
    bool m_dragging = false;
};
