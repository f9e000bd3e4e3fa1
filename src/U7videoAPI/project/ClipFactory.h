#pragma once

#include <memory>

class U7Material;
class U7TrackClip;
struct U7PreviewSetting;

/// A new, uninitialised clip of the kind that the material calls for; null when there is no such kind.
std::unique_ptr<U7TrackClip> GenerateTrackClip(const U7Material* material);

/// An independent copy with an id of its own, on no track; null when it cannot be made.
std::unique_ptr<U7TrackClip> DuplicateClip(U7TrackClip* clip, const U7PreviewSetting& setting);
