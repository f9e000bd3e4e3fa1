#pragma once

#include <QGraphicsItem>

/// The base of the timeline's items. The rectangle is stored, because the scene's index has to be told of a change
/// before it happens.
class SizedItem : public QGraphicsItem {
public:
    QRectF boundingRect() const override { return m_bounds; }

protected:
    void SetBounds(const QRectF& bounds)
    {
        if (bounds == m_bounds)
            return;
        prepareGeometryChange();
        m_bounds = bounds;
    }

private:
    QRectF m_bounds;
};

/// The stacking order of the timeline's items.
namespace ItemLayer {
enum : int {
    kMarkerHandle = 5,
    kClip = 9,
    kTransition,
    kRaisedClip,
    kCurvePanel = 50,
    kRuler = 100,
    kMarker,
    kHeaderColumn = 120,
    kHeader,
    kPrompt = 199
};
}
