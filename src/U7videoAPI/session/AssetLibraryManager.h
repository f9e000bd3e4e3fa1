#pragma once

#include "project/AssetLibraryBase.h"
#include "project/SceneData.h"

#include <array>
#include <vector>

/// The open draft's imported media, music and stickers. Process-wide; GUI thread. An unknown type changes nothing.
class AssetLibraryManager {
public:
    static AssetLibraryManager& GetInstance();

    // Each is a step of the undo history.
    void AddAsset(AssetType type, AssetSourceType source, const AssetInfo& asset);
    void AddAsset(AssetType type, AssetSourceType source, const QString& path, AssetUIPageType page);
    void RemoveAsset(AssetType type, AssetSourceType source, const AssetInfo& asset);
    /// See AssetLibraryBase::UpdateAsset.
    void UpdateAsset(AssetType type, AssetSourceType source, const QString& path, const AssetInfo& asset);

    /// The observer is told at once of the records that are there.
    void AttachAssetObserver(AssetType type, AssetSourceType source, IAssetObserver* observer);
    void DetachAssetObserver(AssetType type, AssetSourceType source, IAssetObserver* observer);
    std::vector<AssetInfo> GetAssets(AssetType type, AssetSourceType source);

    void ClearScene();
    std::vector<AssetData> SaveScene() const;
    /// Adds the records, outside the history. `token` is the user's access token, for cloud assets.
    void LoadScene(const std::vector<AssetData>& records, const QString& token);

private:
    AssetLibraryBase* Library(AssetType type);

    std::array<AssetLibraryBase, 3> m_libraries{AssetLibraryBase(AssetType::MEDIA_ASSET),
                                                AssetLibraryBase(AssetType::MUSIC_ASSET),
                                                AssetLibraryBase(AssetType::DECAL_ASSET)};
};
