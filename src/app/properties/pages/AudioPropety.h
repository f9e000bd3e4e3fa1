#pragma once

#include "properties/ClipPropertyWidgetInterface.h"
#include "properties/PropertyWidgetBase.h"

class AudiBasePropety;
class AudioSpeedPropety;

/// The host of sound clips, one or several: "基础" (volume and fades) and "调速" (play speed), both made with the
/// host. Every binding and refresh reaches both pages, and unbinding drops the clips from both. GUI thread.
class AudioPropety : public PropertyWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit AudioPropety(QWidget* parent);

    /// The speed page for `Audio_Speed`; null, and no switch, for any other.
    QWidget* SwitchToSubPage(PropertyPageId page) override;

    void BindTrackClip(U7TrackClip* clip) override;
    void UnbindTrackClip() override;
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    /// The speed has no keys: only the base page follows the play head.
    void UpdateClipAnimProperty(const U7Time& time) override;

protected:
    void retranslateSubPageTitles() override;

private:
    AudiBasePropety* m_base;
    AudioSpeedPropety* m_speed;
};
