#pragma once

#include "clipmodel/ResourceType.h"
#include "project/IAssetObserver.h"

#include <vector>

class U7TrackClip;

/// The local files in the open draft's libraries. GUI thread.
namespace LocalAssets {

inline constexpr AssetType kLibraries[] = {AssetType::MEDIA_ASSET, AssetType::MUSIC_ASSET, AssetType::DECAL_ASSET};

/// The page NONE stands for any.
bool Contains(const QString& path, AssetUIPageType page);
/// Enters a video, sound or picture in the library of its kind, as an undo step, unless that page has it already.
/// Anything else, and a file that is not on this machine, is left out.
void Add(const QString& path, AssetUIPageType page = AssetUIPageType::MEDIA_LOCAL);
/// For a file that the draft is to use: enters it in the media page unless a page has it, so that it can be relinked
/// when it goes missing.
void Adopt(const QString& path);
/// Takes the file off that page and its clips off the timeline, as one undo step.
void Remove(const QString& path, AssetUIPageType page);
/// Replaces a file by another in the libraries and in every clip, as one undo step.
void Relink(const QString& oldPath, const QString& newPath);
/// The lost file is back where it was: the clips that play it find it again. Nothing stored changes, so this is
/// no undo step.
void Refind(const QString& path);
/// The clips of the timeline that play the file.
std::vector<U7TrackClip*> ClipsOf(const QString& path);

} // namespace LocalAssets
