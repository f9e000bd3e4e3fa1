#pragma once

#include "kit/DialogBase.h"
#include "timeline/dialogs/MaterialFrames.h"

class ImageWidget;
class QLabel;
class QTimer;
class QToolButton;
class TemplateImageSequenceWidget;

/// Lets the user choose which segment of its material fills a slot of a template. It changes nothing itself.
class TemplateReplaceResourceDialog : public DialogBase {
    Q_OBJECT

public:
    explicit TemplateReplaceResourceDialog(QWidget* parent = nullptr);

    /// The slot's clip, which is not kept.
    void SetClip(const U7TrackClip& clip);
    /// Where the chosen segment begins in the material.
    U7Time Start() const { return m_start; }

private:
    void SetPlaying(bool playing);
    void PlayClicked();
    void play();
    void onTimeChanged(const U7Time& current, const U7Time& start);
    void ShowFrame(const U7Time& time);

    MaterialFrames m_frames;
    U7Time m_start;
    U7Time m_duration;
    U7Time m_position;
    ImageWidget* m_preview;
    QToolButton* m_play;
    TemplateImageSequenceWidget* m_strip;
    QLabel* m_time;
    QTimer* m_timer;
};

/// Runs the dialog on a slot of that template clip, and applies the result as one undo step.
void SelectVideoSegment(const QString& templateId, int trackIndex, int clipIndex);
