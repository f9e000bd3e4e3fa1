/*
 * Keeps asset records in one list per source and tells the attached pages about changes. Adding
 * and updating first measure the file, then change the list, and only then notify, so a page that
 * reads the library back sees the new state. Single changes reach the observers of that source
 * whose page type equals the record's, while clearing reaches every attached observer.
 */
#include "project/AssetLibraryBase.h"

#include "clipmodel/MediaMeasure.h"
#include "project/SceneData.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Gives the first match, or the end iterator when no record has the path.
auto FindPath(std::vector<AssetInfo>& assets, const QString& path)
{
    return std::find_if(assets.begin(), assets.end(), [&](const AssetInfo& asset) { return asset.path == path; });
}

} // namespace

bool AssetLibraryBase::AddAsset(AssetSourceType source, AssetInfo asset)
{
    FillAssetInfo(asset);
    m_assets[source].push_back(asset);
    Notify(source, asset, true);
    return true;
}

bool AssetLibraryBase::RemoveAsset(AssetSourceType source, const QString& path, AssetInfo* removed)
{
    std::vector<AssetInfo>& assets = m_assets[source];
    const auto found = FindPath(assets, path);
    if (found == assets.end())
        return false;
    // Copied before the erase, which shifts later records into this place; the caller and the
    // observers still need the content.
    const AssetInfo asset = *found;
    assets.erase(found);
    if (removed)
        *removed = asset;
    Notify(source, asset, false);
    return true;
}

bool AssetLibraryBase::UpdateAsset(AssetSourceType source, const QString& path, AssetInfo asset, AssetInfo* previous)
{
    std::vector<AssetInfo>& assets = m_assets[source];
    const auto found = FindPath(assets, path);
    if (found == assets.end())
        return false;
    // The page has to be filled in before the observers are told, because they are chosen by it.
    // Duration and size are not carried over from the old record: when the file does not exist,
    // those passed in `asset` stay.
    if (asset.pageType == AssetUIPageType::NONE)
        asset.pageType = found->pageType;
    if (asset.resourceId < 0)
        asset.resourceId = found->resourceId;
    if (asset.label.isEmpty())
        asset.label = found->label;
    FillAssetInfo(asset);

    const AssetInfo replaced = std::exchange(*found, asset);
    if (previous)
        *previous = replaced;
    ForEachObserver(source, [&](IAssetObserver& observer) {
        if (observer.pageType == asset.pageType)
            observer.RelinkAsset(replaced, asset);
    });
    return true;
}

void AssetLibraryBase::ClearAsset()
{
    // Emptied before anyone is told. An observer attached to several sources hears of it once for
    // each.
    m_assets.clear();
    for (const auto& entry : m_observers)
        ForEachObserver(entry.first, &IAssetObserver::ClearAsset);
}

std::vector<AssetInfo> AssetLibraryBase::GetAssets(AssetSourceType source) const
{
    // Looked up with find, as operator[] would insert an empty list and cannot be used on a const
    // map.
    const auto found = m_assets.find(source);
    return found == m_assets.end() ? std::vector<AssetInfo>() : found->second;
}

void AssetLibraryBase::AttachObserver(AssetSourceType source, IAssetObserver* observer)
{
    if (observer)
        m_observers[source].push_back(observer);
}

void AssetLibraryBase::DetachObserver(AssetSourceType source, IAssetObserver* observer)
{
    std::erase(m_observers[source], observer);
}

void AssetLibraryBase::SaveScene(std::vector<AssetData>& records) const
{
    using namespace AssetUtil;
    for (const auto& [source, assets] : m_assets) {
        for (const AssetInfo& asset : assets) {
            // A record with a resource id leaves its path out. Id 7 on the local media page gives
            // id "7", an empty filepath and type "MEDIA_ASSET|MEDIA_LOCAL"; id -1 gives "-1" and
            // the path.
            records.push_back({.id = std::to_string(asset.resourceId),
                               .filepath = asset.resourceId < 0 ? asset.path.toStdString() : std::string(),
                               .type = GetAssetTypeStr(m_type) + '|' + GetAssetUIPageTypeStr(asset.pageType),
                               .subtype = GetAssetSourceTypeStr(source),
                               .duration = asset.duration,
                               .width = asset.width,
                               .height = asset.height});
        }
    }
}

void AssetLibraryBase::FillAssetInfo(AssetInfo& asset) const
{
    // A lost file keeps its measures: they are how its replacement is recognised.
    if (!QFileInfo::exists(asset.path))
        return;
    const MediaMeasure measure = MediaMeasure::Of(asset.path, AssetUtil::GetResourceType(m_type));
    asset.duration = measure.durationMs;
    // A media file measured without a width keeps the size it came with; the other types take the
    // measured size even when it is 0.
    if (m_type != AssetType::MEDIA_ASSET || measure.width > 0) {
        asset.width = measure.width;
        asset.height = measure.height;
    }
}

void AssetLibraryBase::ForEachObserver(AssetSourceType source, const std::function<void(IAssetObserver&)>& tell)
{
    // Over a copy, because an observer may attach or detach others.
    const std::vector<IAssetObserver*>& attached = m_observers[source];
    for (IAssetObserver* observer : std::vector(attached)) {
        // `attached` refers to the live list, so an observer that an earlier one has just
        // detached, and perhaps destroyed, is not called. The reference holds because a std::map
        // does not move its entries on insertion.
        if (std::find(attached.begin(), attached.end(), observer) != attached.end())
            tell(*observer);
    }
}

void AssetLibraryBase::Notify(AssetSourceType source, const AssetInfo& asset, bool added)
{
    ForEachObserver(source, [&](IAssetObserver& observer) {
        if (observer.pageType == asset.pageType)
            observer.UpdateAsset(asset, added);
    });
}
