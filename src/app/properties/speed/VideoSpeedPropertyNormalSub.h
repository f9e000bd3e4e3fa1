#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "shell/controls/PropertyContentWidgetBase.h"

class NumberBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class U7FloatPropertySlider;
class U7VideoClip;

/// The widgets of the normal speed page: the caption "倍速" over the speed slider and its box. Made by `setupUi` on
/// the page's content widget, which owns them.
struct Ui_VideoSpeedPropety {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* label = nullptr;
    QWidget* widget_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    U7FloatPropertySlider* speedSlider = nullptr;
    NumberBox* speedBox = nullptr;

    void setupUi(QWidget* form);
};

/// The constant play speed of one or several video clips: a slider from 0.1x to 10x and a box that steps by 0.1.
/// Each change is one undo step that gives every clip its own former speed back. The clips are re-timed once, when
/// the change is complete, not at each step of a drag. GUI thread; unbinding drops every clip.
class VideoSpeedPropertyNormalSub : public PropertyContentWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit VideoSpeedPropertyNormalSub(QWidget* parent = nullptr);

    QWidget* SetupContentUI() override;

    void BindTrackClip(U7TrackClip* clip) override;
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UnbindTrackClip() override { BindTrackClips({}); }
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipAnimProperty(const U7Time& /*time*/) override {}

    /// The last bound clip, when it is a video.
    U7VideoClip* GetBindClip() const { return m_video; }

private:
    void RefreshSpeedUi();
    void UpClicked();
    void DownClicked();
    void Step(float by);
    void OnValueChanged(float oldSpeed, float newSpeed);

    std::vector<U7TrackClip*> m_clips;
    U7VideoClip* m_video = nullptr;
    Ui_VideoSpeedPropety m_ui;
};
