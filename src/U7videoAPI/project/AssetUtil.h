#pragma once

#include "clipmodel/ResourceType.h"

#include <string>

/// Which library holds an asset.
enum class AssetType { MEDIA_ASSET = 0, MUSIC_ASSET = 1, DECAL_ASSET = 2, NONE = 3 };

enum class AssetSourceType {
    LOCAL_MEDIA = 0,
    NETWORK_MEDIA = 1,
    AIGENERATE_MEDIA = 2,
    AIGENERATE_VOICE_FROM_TEXT = 3,
    NONE = 4,
};

/// Which page of the resource panel shows an asset.
enum class AssetUIPageType { MEDIA_LOCAL = 0, MUSIC_LOCAL = 1, MUSIC_AIVOICE = 2, TEXT = 3, DECAL = 4, NONE = 5 };

/// Drafts store these enumerators by name. NONE is an empty text, and what every unknown text reads as.
namespace AssetUtil {

std::string GetAssetTypeStr(AssetType type);
AssetType GetAssetTypeFromStr(const std::string& text);
std::string GetAssetSourceTypeStr(AssetSourceType source);
AssetSourceType GetAssetSourceTypeFromStr(const std::string& text);
std::string GetAssetUIPageTypeStr(AssetUIPageType page);
AssetUIPageType GetAssetUIPageTypeFromStr(const std::string& text);

ResourceType GetResourceType(AssetType type);
ResourceSubType GetResourceSubType(AssetSourceType source);
/// The page of a record that names none.
AssetUIPageType GetDefaultPageType(AssetType type);

} // namespace AssetUtil
