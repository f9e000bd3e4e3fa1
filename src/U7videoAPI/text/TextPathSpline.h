#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <string>
#include <vector>

/// A smooth open curve through the control points of a text path, addressed by arc length. A plain value.
class TextPathSpline {
public:
    /// Rebuilds the curve; a point that coincides with the one before it replaces that one. Returns IsValid().
    bool SetPoints(const std::vector<QPointF>& points);

    bool IsValid() const;
    int PointCount() const { return static_cast<int>(m_points.size()); }
    double TotalLength() const { return m_samples.empty() ? 0 : m_samples.back().arc; }
    QRectF Bounds() const { return m_bounds; }

    /// With `wrap`, an arc length beyond an end continues from the other end; without, it stops there.
    QPointF PointAtArc(double arc, bool wrap) const;
    QPointF TangentAtArc(double arc, bool wrap) const;
    /// Radians.
    double AngleAtArc(double arc, bool wrap) const;
    double ClampArc(double arc) const;
    double WrapArc(double arc) const;

    /// The nearest point of the curve, if it lies within `maxDistance`. Either output may be null.
    bool ClosestOnCurve(const QPointF& point, double maxDistance, QPointF* closest, double* arc) const;
    /// Where in the list of control points a new one at that arc length belongs.
    int InsertIndexForArc(double arc) const;
    /// Points evenly spaced along the curve; the control points themselves when it is not valid.
    std::vector<QPointF> SamplePolyline(int count) const;

    /// "x,y" for each point, joined by ";".
    static QString EncodePoints(const std::vector<QPointF>& points);
    static std::string EncodePointsStd(const std::vector<QPointF>& points);
    static std::vector<QPointF> DecodePoints(const QString& text);
    static std::vector<QPointF> DecodePointsStd(const std::string& text);

    /// A progress curve maps the share of the travel time (x) to the share of the way (y).
    static std::vector<QPointF> DefaultProgressCurve();
    static double EvaluateProgress(const std::vector<QPointF>& curve, double timeShare);

    /// The index of the nearest point within `radius`, or -1.
    static int HitControlPoint(const std::vector<QPointF>& points, const QPointF& point, double radius);

private:
    struct Sample {
        double arc = 0;
        QPointF position;
        QPointF tangent;
    };

    void Rebuild();
    Sample SampleAt(double arc) const;

    std::vector<QPointF> m_points;
    std::vector<double> m_knots;
    std::vector<Sample> m_samples;
    QRectF m_bounds;
};
