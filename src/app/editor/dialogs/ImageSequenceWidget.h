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
    /// Each is scaled to its share of the strip.
    void setImages(const std::vector<QImage>& images);

protected:
    void mousePressEvent(QMouseEvent* event) override { mouseMoveEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override;
};
