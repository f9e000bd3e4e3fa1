#pragma once

#include "clipmodel/ResourceType.h"
#include "kit/TimeScale.h"

#include <QBasicTimer>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class U7DecalImageExtractor;
class U7Material;
class U7VideoContext;
class U7VideoImageExtractor;

/// A film strip: thumbnails of a material laid along time, a white frame around the part of it that the strip stands
/// for, and a yellow marker. As it stands it shows a whole video file, whose frame the user picks by pressing and
/// dragging; `TemplateImageSequenceWidget` slides a material under a window instead, and `ImageSequenceWidget` shows
/// the thumbnails that its owner hands it. The thumbnails of a material are made on a worker thread and collected
/// while the strip polls; the full-size frames of `GetFrame` come from a decoder of the strip's own, on the GUI thread.
/// GUI thread.
class VideoImageSequenceWidget : public QWidget {
    Q_OBJECT
public:
    explicit VideoImageSequenceWidget(QWidget* parent = nullptr);
    ~VideoImageSequenceWidget() override;

    /// False for a file without a video that can be read.
    bool setVideoFile(const QString& path);
    /// A frame counted at 30 a second, with pixels of its own; null without a video.
    QImage GetFrame(int frame);
    void updateTime(int frame);

    /// At least 1 once a video is open, else 0.
    int FrameCount() const { return m_frameCount; }
    /// 0 without a video.
    std::int64_t Duration() const { return m_duration; }
    /// Upright; invalid without a video.
    QSize VideoSize() const { return m_videoSize; }

Q_SIGNALS:
    /// The frame under the cursor, within the video.
    void timeChanged(int frame);

protected:
    /// Starts making the thumbnails of a material that is a video or a sticker, one for every `step` frames of it, and
    /// drops those shown.
    void ShowMaterial(const U7Material& material, ResourceType kind, int step);
    /// In place of those shown, one for each frame.
    void ShowThumbnails(std::vector<QImage> thumbnails);
    /// How many frames the strip's width stands for.
    void SetFrameCount(int count) { m_frameCount = count; }
    /// The part that the strip stands for; nothing is framed without one.
    void SetWindow(const QRectF& window) { m_window = window; }
    /// The whole strip stands for the material, at any size.
    void FrameWhole() { m_framedWhole = true; }
    void SetMarker(std::optional<double> x);
    /// The frames across the strip.
    TimeScale Axis() const;
    /// Where the thumbnails lie, all `tileWidth` wide: the strip's tiles show the thumbnail of the frame at their left
    /// edge. As it stands each tile is the next thumbnail.
    virtual TimeScale Tiles(int tileWidth) const;
    /// Tiles past the last thumbnail show it again, rather than nothing.
    void RepeatLastThumbnail() { m_repeatsLast = true; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void FollowPointer(int x);
    void StopThumbnails();

    QString m_path;
    std::unique_ptr<U7VideoContext> m_decoder;
    std::unique_ptr<U7VideoImageExtractor> m_videoExtractor;
    std::unique_ptr<U7DecalImageExtractor> m_stickerExtractor;
    QBasicTimer m_poll;
    std::vector<QImage> m_thumbnails;
    int m_step = 1;
    std::optional<QRectF> m_window;
    bool m_framedWhole = false;
    bool m_repeatsLast = false;
    std::optional<double> m_marker;
    bool m_pressed = false;
    int m_frameCount = 0;
    std::int64_t m_duration = 0;
    QSize m_videoSize;
};
