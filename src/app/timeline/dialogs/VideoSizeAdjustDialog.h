#pragma once

#include "clipmodel/U7ImageInterface.h"
#include "kit/DialogBase.h"
#include "timeline/dialogs/MaterialFrames.h"

class AdjustableImageWidget;
class QComboBox;
class QLabel;
class QSlider;
class U7TrackClip;

/// Lets the user choose a crop, its shape and a rotation on a still frame of a clip. It changes nothing itself.
class VideoSizeAdjustDialog : public DialogBase {
    Q_OBJECT

public:
    explicit VideoSizeAdjustDialog(QWidget* parent = nullptr);

    /// `time` is in the clip's material. False, after telling the user why, when there is no picture to crop.
    [[nodiscard]] bool setClip(const U7TrackClip* clip, const U7Time& time);
    void GetAdjustConfig(U7ImageInterface::CropConfig& config) const;

private:
    QWidget* MakeTimeStrip();
    QLayout* MakeSettings();
    void TimeChanged(int position);

    MaterialFrames m_frames;
    AdjustableImageWidget* m_picture;
    QComboBox* m_ratio;
    QSlider* m_rotation;
    QSlider* m_time;
    QLabel* m_currentTime;
    QLabel* m_totalTime;
    QWidget* m_timeStrip = nullptr;
};

/// Runs the dialog on the clip's current frame, and applies the result as one undo step.
void CropClip(const QString& clipId);
