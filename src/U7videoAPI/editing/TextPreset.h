#pragma once

class U7TrackClip;

/// Gives a new text clip the decorated-letter style or the style file that its material names.
/// Does nothing to a clip of another kind.
void ApplyTextPreset(U7TrackClip& clip);
