#pragma once

#include "project/IAssetObserver.h"

#include <functional>
#include <map>
#include <vector>

struct AssetData;

/// The imported materials of one type, listed by source, and the pages that watch them. GUI thread.
class AssetLibraryBase {
public:
    explicit AssetLibraryBase(AssetType type) : m_type(type) {}

    /// Measures the file, when it exists. The same path may be added twice.
    bool AddAsset(AssetSourceType source, AssetInfo asset);
    /// The first record with that path; `removed` gets it whole, as an undo needs it.
    bool RemoveAsset(AssetSourceType source, const QString& path, AssetInfo* removed = nullptr);
    /// Replaces the record with that path in its place. A page, id or label that `asset` leaves out is kept.
    bool UpdateAsset(AssetSourceType source, const QString& path, AssetInfo asset, AssetInfo* previous = nullptr);
    void ClearAsset();
    std::vector<AssetInfo> GetAssets(AssetSourceType source) const;

    void AttachObserver(AssetSourceType source, IAssetObserver* observer);
    void DetachObserver(AssetSourceType source, IAssetObserver* observer);

    /// Appends every record.
    void SaveScene(std::vector<AssetData>& records) const;

private:
    void FillAssetInfo(AssetInfo& asset) const;
    void ForEachObserver(AssetSourceType source, const std::function<void(IAssetObserver&)>& tell);
    void Notify(AssetSourceType source, const AssetInfo& asset, bool added);

    AssetType m_type;
    std::map<AssetSourceType, std::vector<AssetInfo>> m_assets;
    std::map<AssetSourceType, std::vector<IAssetObserver*>> m_observers;
};
