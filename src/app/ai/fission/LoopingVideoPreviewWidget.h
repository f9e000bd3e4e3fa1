#pragma once

#include <QImage>
#include <QWidget>

class QMediaPlayer;
class QVideoSink;

/// A local video that plays over and over while the widget is on show, drawn with rounded corners and an optional
/// border. It draws the frames itself, since a native video window would ignore the rounding. GUI thread.
class LoopingVideoPreviewWidget : public QWidget {
    Q_OBJECT

public:
    explicit LoopingVideoPreviewWidget(QWidget* parent = nullptr);

    /// An empty path or a missing file is ignored and the previous video stays.
    void setVideoFile(const QString& path);
    QString videoFile() const { return m_path; }
    void SetBorder(int width, const QString& colour);
    void SetBorderRadius(int radius);

    QMediaPlayer* player() const { return m_player; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QMediaPlayer* m_player;
    QVideoSink* m_sink;
    QImage m_frame;
    QString m_path;
    int m_radius = 10;
    int m_borderWidth = 0;
    QString m_borderColour;
};
