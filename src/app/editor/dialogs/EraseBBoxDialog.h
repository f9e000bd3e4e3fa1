#pragma once

#include "kit/DialogBase.h"

#include <QImage>
#include <QPixmap>

#include <memory>
#include <vector>

class QLabel;
class QPushButton;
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

/// Lets the user mark a box on a frame of a local video: the area to erase, or to look for subtitles in. Callers set
/// the file, run it modally and read the box in the video's pixels once it was accepted. Used once.
class EraseBBoxDialog : public DialogBase {
    Q_OBJECT
public:
    explicit EraseBBoxDialog(QWidget* parent = nullptr);

    /// False when the file has no video that can be read.
    bool SetVideoFile(const QString& path);
    void SetTitle(const QString& title);
    void SetButtonText(const QString& text);
    /// A box to start from, in the video's pixels; it shows from the first show on.
    void SetEraseArea(const QRect& area) { m_presetArea = area; }
    /// In the video's pixels with `inVideo`, else in those of the picture; within the picture either way.
    QRect GetEraseRect(bool inVideo) const;
    QSize GetImageSize(bool inVideo) const;
    std::int64_t GetVideoDuration() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void changeImage(int index);
    void frameChanged(bool forward);
    void Confirm();

    VideoImageSequenceWidget* m_sequence;
    ImageBBoxWidget* m_image;
    QLabel* m_label;
    QPushButton* m_select;
    QRect m_presetArea;
    int m_frameIndex = 0;
    bool m_firstShow = true;
    /// Video pixels per picture pixel.
    float m_scale = 1.0f;
};
