/*
 * Translates the asset enumerators to and from their stored names, and to the matching resource
 * types and pages. Two templates do the work: one indexes a table by the enumerator's number, the
 * other turns a name's position back into an enumerator. The tables must therefore follow the
 * order of the enumerators without gaps.
 */
#include "project/AssetUtil.h"

#include <algorithm>
#include <array>

namespace AssetUtil {

namespace {

// Each by the enumerator's number; NONE lies just past the end.
constexpr std::array kTypeNames = {"MEDIA_ASSET", "MUSIC_ASSET", "DECAL_ASSET"};
constexpr std::array kResourceTypes = {ResourceType::Video, ResourceType::Audio, ResourceType::Decal};
constexpr std::array kDefaultPages = {AssetUIPageType::MEDIA_LOCAL, AssetUIPageType::MUSIC_LOCAL,
                                      AssetUIPageType::DECAL};
constexpr std::array kSourceNames = {"LOCAL_MEDIA", "NETWORK_MEDIA", "AIGENERATE_MEDIA", "AIGENERATE_VOICE_FROM_TEXT"};
constexpr std::array kSubTypes = {ResourceSubType::Local, ResourceSubType::Network, ResourceSubType::AiGenerated,
                                  ResourceSubType::AiVoiceFromText};
constexpr std::array kPageNames = {"MEDIA_LOCAL", "MUSIC_LOCAL", "MUSIC_AIVOICE", "TEXT", "DECAL"};

// A negative number becomes a huge index in the cast, so one comparison catches values on both
// sides of the table.
template <class Table>
auto EntryOf(const Table& table, auto enumerator, typename Table::value_type otherwise)
{
    const auto index = static_cast<std::size_t>(enumerator);
    return index < table.size() ? table[index] : otherwise;
}

// A text that is not found gives the table's length, which is the number of NONE: among the five
// page names "DECAL" gives 4 and an unknown text gives 5. A new enumerator thus needs its name in
// the table and NONE moved up by one.
template <class Enum>
Enum Named(const auto& names, const std::string& text)
{
    return static_cast<Enum>(std::find(names.begin(), names.end(), text) - names.begin());
}

} // namespace

std::string GetAssetTypeStr(AssetType type)
{
    return EntryOf(kTypeNames, type, "");
}

AssetType GetAssetTypeFromStr(const std::string& text)
{
    return Named<AssetType>(kTypeNames, text);
}

std::string GetAssetSourceTypeStr(AssetSourceType source)
{
    return EntryOf(kSourceNames, source, "");
}

AssetSourceType GetAssetSourceTypeFromStr(const std::string& text)
{
    return Named<AssetSourceType>(kSourceNames, text);
}

std::string GetAssetUIPageTypeStr(AssetUIPageType page)
{
    return EntryOf(kPageNames, page, "");
}

AssetUIPageType GetAssetUIPageTypeFromStr(const std::string& text)
{
    return Named<AssetUIPageType>(kPageNames, text);
}

ResourceType GetResourceType(AssetType type)
{
    return EntryOf(kResourceTypes, type, ResourceType::None);
}

ResourceSubType GetResourceSubType(AssetSourceType source)
{
    // The fallback is Network here, not a value for none, so NONE also reads as Network.
    return EntryOf(kSubTypes, source, ResourceSubType::Network);
}

AssetUIPageType GetDefaultPageType(AssetType type)
{
    return EntryOf(kDefaultPages, type, AssetUIPageType::NONE);
}

} // namespace AssetUtil
