#pragma once

#include "ai/image/agent/ImageResultItem.h"

#include <QWidget>

class QTextEdit;

/// The cover tile of one fission video: the generating animation with a status text while the video is made, then
/// its cover with a button that saves the video. Used by the results list and the history popup; GUI thread.
class FissionResultVideo : public ImageResultImage {
    Q_OBJECT

public:
    explicit FissionResultVideo(QWidget* parent = nullptr);

    /// `SetImageFile(coverPath, videoUrl)` shows the cover; the download button then saves the video.
    QString videoUrl() const { return url(); }

protected:
    void Download() override;
};

/// One generation of the fission wizard in its results list: when it was started, the product pictures, the product's
/// name and the cover tile. Owned by the list's column; GUI thread.
class VideoResultItem : public QWidget {
    Q_OBJECT

public:
    explicit VideoResultItem(QWidget* parent = nullptr);

    /// Also sets the time to now.
    void setInputImages(const QList<QString>& paths);
    void setPrompt(const QString& text);
    void setTimeText(const QString& text);
    void setFailed(bool failed, const QString& text);
    void setResultVideo(const QString& coverPath, const QString& videoUrl);

    FissionResultVideo* video() const { return m_video; }
    QString timeText() const;
    QString prompt() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitPrompt();

    ResultInputColumn* m_inputs;
    QTextEdit* m_prompt;
    FissionResultVideo* m_video;
};
