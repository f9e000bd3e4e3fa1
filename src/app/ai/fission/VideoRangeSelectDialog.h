#pragma once

#include <QDialog>
#include <QPointer>

#include <utility>

class QLabel;
class QMediaPlayer;
class QPushButton;
class QSlider;
class QVideoSink;

namespace fission {
class TimelineRangeWidget;

/// "m:ss", or "m:ss.t" when the tenths are not 0; negative times count as 0 and minutes are not limited to 59.
QString formatClipTime(qint64 ms);
} // namespace fission

/// Lets the user choose the span of a reference video that new videos will copy: the video plays in a preview, and a
/// strip of its thumbnails carries two handles that mark the span, whose length stays between the two limits. The
/// span can be confirmed only once the video's length is known. Modal; GUI thread. Thumbnails and the length are read
/// on the global thread pool.
class VideoRangeSelectDialog : public QDialog {
    Q_OBJECT

public:
    VideoRangeSelectDialog(const QString& path, int minSeconds, int maxSeconds, QWidget* parent = nullptr);
    ~VideoRangeSelectDialog() override;

    /// Start and end of the span in milliseconds from the start of the file; (0, 0) while the length is unknown.
    std::pair<qint64, qint64> selectedRangeMs() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUi();
    void setupPlayer();
    void readDuration();
    void onDurationKnown(qint64 durationMs);
    void onDurationUnreadable();
    void applyRangeToPlayback();
    void refreshTimeLabel();
    void reloadTimelineFrames();
    void setVolumeIcon(int volume);
    bool ThumbnailCountChanged() const;
    qint64 startMs() const;
    qint64 endMs() const;

    QString m_path;
    QMediaPlayer* m_player = nullptr;
    QVideoSink* m_sink = nullptr;
    QLabel* m_preview = nullptr;
    QPushButton* m_play = nullptr;
    QLabel* m_time = nullptr;
    QPushButton* m_volume = nullptr;
    QSlider* m_volumeSlider = nullptr;
    fission::TimelineRangeWidget* m_strip = nullptr;
    QPushButton* m_confirm = nullptr;
    qint64 m_durationMs = 0;
    double m_start = 0.0;
    double m_end = 1.0;
    bool m_initialized = false;
    bool m_loading = false;
    bool m_hasPicture = false;
    int m_loadedCount = 0;
    int m_minSeconds;
    int m_maxSeconds;
};
