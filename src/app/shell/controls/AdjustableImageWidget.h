#pragma once

#include "clipmodel/U7ImageInterface.h"
#include "shell/controls/CropDrag.h"

#include <QImage>
#include <QWidget>

/// Shows a picture, turned by an angle and enlarged to fill its area, on which the user drags out a crop.
class AdjustableImageWidget : public QWidget {
    Q_OBJECT

public:
    /// The numbers are stored in drafts.
    enum class RectMode { Free, Ratio1x1, Ratio3x4, Ratio4x3, Ratio9x16, Ratio16x9 };

    explicit AdjustableImageWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    /// Fits the picture to the widget's present width. The crop becomes the whole picture.
    void SetImage(const QImage& image);
    /// The crop becomes the largest of that shape.
    void SetRectMode(RectMode mode);
    void SetRotation(int degrees);

    /// In the picture's own pixels. Without a picture both do nothing.
    void GetConfig(U7ImageInterface::CropConfig& config) const;
    void SetConfig(const U7ImageInterface::CropConfig& config);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double Scale() const;
    void PaintCrop(QPainter& painter) const;

    QSize m_sourceSize;
    QImage m_shown;
    /// Where the unturned picture lies.
    QRect m_area;
    QRect m_crop;
    RectMode m_mode = RectMode::Free;
    int m_rotation = 0;
    std::optional<CropDrag> m_drag;
};
