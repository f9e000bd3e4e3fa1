#pragma once

#include <QList>

#include <string>
#include <vector>

class QDataStream;

/// One channel's curve of the colour adjustments, and the lookup table last made from it.
class ToneCurve {
public:
    /// Fills the table of a channel that is to be left as it is.
    static constexpr float kNoCurve = 5.0f;

    /// x0, y0, x1, y1, ... from 0 to 1, x ascending.
    const QList<float>& Points() const { return m_points; }
    void SetPoints(QList<float> points);

    /// The numbers joined by ", ".
    std::string ToText() const;
    void FromText(const std::string& text);

    /// The curve at `count` evenly spaced inputs from 0 to 1. Kept until the points or the count change.
    const std::vector<float>& Table(int count) const;

private:
    QList<float> m_points;
    mutable std::vector<float> m_table;
};

QDataStream& operator<<(QDataStream& stream, const ToneCurve& curve);
QDataStream& operator>>(QDataStream& stream, ToneCurve& curve);
