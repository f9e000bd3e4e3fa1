#pragma once

class U7Material;
class U7TrackClip;

/// Gives a new text clip the decorated-letter style or the style file that `material` names. That is the material
/// the user chose, which for a decorated letter is not the plain text material the clip was made of.
/// Does nothing to a clip of another kind.
void ApplyTextPreset(U7TrackClip& clip, const U7Material& material);
