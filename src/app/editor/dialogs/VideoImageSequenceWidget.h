#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class U7VideoContext;

/// A strip of thumbnails of a whole video file, with a cursor that picks a frame. It reads the file with a decoder of
/// its own. GUI thread.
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FollowPointer(int x);

    QString m_path;
    std::unique_ptr<U7VideoContext> m_decoder;
    std::vector<QImage> m_thumbnails;
    bool m_pressed = false;
    int m_cursor = 0;
    int m_frameCount = 0;
    std::int64_t m_duration = 0;
    QSize m_videoSize;
};
