#pragma once

#include "kit/DialogBase.h"

#include <QRect>

#include <cstdint>

class ImageBBoxWidget;
class QLabel;
class QPushButton;
class VideoImageSequenceWidget;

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

/// Makes the dialog what EraseBoxPrompt asks through.
void RegisterEraseBoxPrompt();
