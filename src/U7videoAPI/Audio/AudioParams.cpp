/*
 * Lists the parameter specs of sound, its volume and both fades, and gives sound clips that same
 * static list.
 */
#include "Audio/AudioParams.h"

#include "Audio/U7AudioClip.h"

#include <array>

static_assert(AudioParam::kSoundVolumeId == U7AudioClip::kVolumeId);

std::span<const ParamSpec* const> AudioParam::SoundSpecs()
{
    static constexpr std::array kSpecs = {&kSoundVolume, &kFadeIn, &kFadeOut};
    return kSpecs;
}

std::span<const ParamSpec* const> U7AudioClip::ParamSpecs() const
{
    return AudioParam::SoundSpecs();
}
