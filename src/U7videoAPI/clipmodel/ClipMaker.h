#pragma once

#include <memory>

class U7Material;
class U7TrackClip;

/// How the clip model makes clips of the kinds that sit above it, when it reads a track's or a template's records: the
/// engine's clip factory (project/ClipFactory.cpp) puts its maker here as the library loads, before any thread starts.
/// Any thread.
namespace ClipMaker {

using Maker = std::unique_ptr<U7TrackClip> (*)(const U7Material* material);

void Install(Maker maker);
/// A new, uninitialised clip of the kind that the material calls for; null when there is no such kind.
std::unique_ptr<U7TrackClip> Make(const U7Material* material);

} // namespace ClipMaker
