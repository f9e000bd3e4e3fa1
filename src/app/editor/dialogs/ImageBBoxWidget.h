#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

/// A picture on which the user drags a box. The box stays on the picture. GUI thread.
class ImageBBoxWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    QPixmap picture;
    /// Widget pixels; each press starts a new box.
    QPoint start;
    QPoint end;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override { mouseMoveEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint OnPicture(const QPoint& point) const;
};
