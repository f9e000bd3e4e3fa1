#pragma once

#include "properties/PropertyWidgetBase.h"

class AudiBasePropety;
class VideoAudioVoiceChangePropertySub;

/// The sound tab of the video host: the sound's own base page (volume and fades, as for a sound clip) and the voice
/// change, made when first shown. Binding and refreshing reach the base page. GUI thread.
class VideoAudioPropertySub : public PropertySubWidgetBase, public ClipPropertyWidgetInterface {
    Q_OBJECT

public:
    explicit VideoAudioPropertySub(QWidget* parent);

    void BindTrackClip(U7TrackClip* clip) override;
    void BindTrackClips(const std::vector<U7TrackClip*>& clips) override;
    void UnbindTrackClip() override;
    void UpdateClipProperty(U7TrackClip* clip) override;
    void UpdateClipProperties(const std::vector<U7TrackClip*>& clips) override;
    void UpdateClipAnimProperty(const U7Time& time) override;

protected:
    QWidget* ConstructSubPage(PropertyPageId id) override;

private:
    AudiBasePropety* m_base;
    VideoAudioVoiceChangePropertySub* m_voiceChange = nullptr;
};
