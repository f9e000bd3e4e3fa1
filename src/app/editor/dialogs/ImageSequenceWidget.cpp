/*
 * Lays thumbnails out in equal cells and turns the pointer's x into a marker and a frame number.
 */
#include "editor/dialogs/ImageSequenceWidget.h"

#include <QMouseEvent>

#include <algorithm>

ImageSequenceWidget::ImageSequenceWidget(QWidget* parent) : VideoImageSequenceWidget(parent)
{
    SetMarker(0);
}

void ImageSequenceWidget::setImages(const std::vector<QImage>& images, int cells)
{
    if (cells <= 0)
        return;
    // Integer division: 610 pixels in 6 cells give 101 each and leave 4 over.
    const int cell = width() / cells;
    std::vector<QImage> thumbnails;
    for (const QImage& image : images)
        thumbnails.push_back(image.scaled(cell, height()));
    FrameWhole();
    ShowThumbnails(std::move(thumbnails));
}

void ImageSequenceWidget::mouseMoveEvent(QMouseEvent* event)
{
    const int x = std::clamp(event->position().toPoint().x(), 0, width());
    SetMarker(x);
    // Without frames the axis is not asked and 0 is reported.
    Q_EMIT timeChanged(FrameCount() > 0 ? Axis().FrameAt(x).getFrameNo() : 0);
}
