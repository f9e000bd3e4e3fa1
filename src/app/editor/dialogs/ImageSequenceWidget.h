#pragma once

#include "kit/TimeScale.h"

#include <QImage>
#include <QWidget>

#include <vector>

/// A strip of thumbnails with a cursor that the user drags to pick a frame.
class ImageSequenceWidget : public QWidget {
    Q_OBJECT
public:
    explicit ImageSequenceWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    /// How many frames the strip's width stands for.
    void SetFrameCount(int count) { m_frameCount = count; }
    void setImages(const std::vector<QImage>& images);
    void updateTime(int frame);

Q_SIGNALS:
    void timeChanged(int frame);

protected:
    void mousePressEvent(QMouseEvent* event) override { mouseMoveEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// The frames across the strip.
    TimeScale Axis() const;

    std::vector<QImage> m_thumbnails;
    int m_frameCount = 0;
    int m_cursor = 0;
};
