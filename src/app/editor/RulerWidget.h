#pragma once

#include <QWidget>

class QFontMetrics;

/// A ruler along the monitor's picture. It is told which values to show and where they lie.
class RulerWidget : public QWidget {
    Q_OBJECT
public:
    enum class Orientation { Horizontal, Vertical };

    explicit RulerWidget(QWidget* parent = nullptr);

    void setOrientation(Orientation orientation);
    /// The values from 0 to `maxValue` cover `length` pixels from `offset` on.
    void updateMetrics(int maxValue, int offset, int length, bool force = false);
    int mapValueToPixel(int value) const;

    static int chooseMajorInterval(int maxValue, int length);
    /// 0 when there is no room for minor ticks.
    static int chooseMinorInterval(int majorInterval, int maxValue, int length);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// `depth` counts from the edge that faces the picture.
    QPoint PointAt(int pixel, int depth) const;
    void PaintTick(QPainter& painter, int value, int depth, const QColor& color) const;
    void PaintLabel(QPainter& painter, int value) const;
    /// Where the label of `value` begins along the ruler: centred on its tick, kept within the ruler's range.
    int LabelStart(const QFontMetrics& metrics, int value) const;

    Orientation m_orientation = Orientation::Horizontal;
    int m_maxValue = 0;
    int m_offset = 0;
    int m_length = 0;
};
