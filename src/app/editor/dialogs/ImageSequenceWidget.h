#pragma once

#include "shell/controls/VideoImageSequenceWidget.h"

#include <vector>

/// The film strip of the cover choice: the thumbnails that its owner renders, side by side across the strip, with a
/// cursor that the user drags to pick a frame of the draft; a pointer beyond the right end picks the frame after the
/// last. GUI thread.
class ImageSequenceWidget : public VideoImageSequenceWidget {
    Q_OBJECT
public:
    explicit ImageSequenceWidget(QWidget* parent = nullptr);

    using VideoImageSequenceWidget::SetFrameCount;
    /// The strip in `cells` equal cells, the images in the first of them, each scaled to its cell: a series that came
    /// back short leaves the cells after it empty.
    void setImages(const std::vector<QImage>& images, int cells);

protected:
    void mousePressEvent(QMouseEvent* event) override { mouseMoveEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override;
};
