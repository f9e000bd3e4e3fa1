#pragma once

#include "properties/ClipPage.h"

#include <map>
#include <memory>
#include <string>

class U7AudioClip;
struct Ui_AudioBasePropety;
struct Ui_AudioSpeedPropety;

/// The volume and the fades of one or several sound clips, or of the sound of video clips. The volume is keyed at
/// the play head: for one clip the slider writes it itself and the keyframe buttons show; for several the page writes
/// every clip, and a drag undoes to each clip's own keys from before the press. The fades are rows of seconds whose
/// drags, typed numbers and steps are one undo step each. GUI thread; unbinding drops every clip.
class AudiBasePropety : public ClipPage {
    Q_OBJECT

public:
    AudiBasePropety(PropertyPageId id, QWidget* parent);
    ~AudiBasePropety() override;

private:
    void OnBound() override;
    /// The keyed volume of a video (57) or of a sound clip (4), by the kind of the current clip.
    int VolumeAnimPropId() const;
    U7TrackClip* CurrentClip() const { return Clips().empty() ? nullptr : Clips().back(); }
    /// 1 for a clip that is neither a sound nor a video.
    static float ClipVolume(U7TrackClip* clip, int frameOffset);
    /// Seconds; 0 for a clip that is neither a sound nor a video.
    static float ClipFadeIn(U7TrackClip* clip);
    static float ClipFadeOut(U7TrackClip* clip);

    /// Keys `volume` at the play head on every bound clip, as an undo step unless the slider is held.
    void ApplyVolume(double volume);
    /// Keeps each clip's volume keys as they are at the press of the slider, for the drag's undo.
    void CaptureAnimBak(int propertyId);
    void VolumeUpClicked();
    void VolumeDownClicked();
    void StepVolume(int tenths);
    /// The fade row of `key`: its names, its edits and its display.
    void SetupFadeControls(PropertyRow* row, const std::string& key);
    /// Writes `seconds`, within 0..10 and to a tenth, to every bound clip; one undo step unless it is a step of a
    /// drag of that fade's slider.
    void ApplyFade(const std::string& key, double seconds, bool fromSlider);
    /// The keyframe buttons show for one clip; the slider writes on its own only then.
    void SyncMultiSelectChrome();
    bool IsWritingVolumeFromSlider() const;
    void ShowVolume();

    std::unique_ptr<Ui_AudioBasePropety> ui;
    /// Under a multi-selection, between the press of the volume slider and its release.
    std::map<U7TrackClip*, std::string> m_volumeBak;
};

/// The constant play speed of one or several sound clips, 0.1x to 10x. A drag is applied when the handle is let go,
/// and each change is one undo step that gives every clip its own former speed back; a clip that grows into its
/// successor moves onto a track of its own. GUI thread; unbinding drops every clip.
class AudioSpeedPropety : public ClipPage {
    Q_OBJECT

public:
    AudioSpeedPropety(PropertyPageId id, QWidget* parent);
    ~AudioSpeedPropety() override;

private:
    void OnBound() override;
    /// The current clip's speed; 1 without a sound clip.
    float DisplaySpeed() const;
    void ApplySpeed(float speed);
    void UpClicked();
    void DownClicked();
    void RefreshSpeedUi();

    std::unique_ptr<Ui_AudioSpeedPropety> ui;
    U7AudioClip* m_audio = nullptr;
};
