#pragma once

#include "clipmodel/U7NetWorkResourceUtil.h"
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
    /// The cloud resources that LoadScene of the records asks the service for, in its order.
    std::vector<U7NetWorkResourceUtil::Lookup> CloudLookups(const std::vector<AssetData>& records);

private:
    /// A record as its library takes it: null for a record of no library.
    struct Record {
        AssetLibraryBase* library;
        AssetType type;
        AssetSourceType source;
        AssetInfo asset;
    };
    Record Read(const AssetData& record);
    /// What the load asks for, when the record names no file.
    static U7NetWorkResourceUtil::Lookup LookupOf(const Record& record);

    AssetLibraryBase* Library(AssetType type);

    std::array<AssetLibraryBase, 3> m_libraries{AssetLibraryBase(AssetType::MEDIA_ASSET),
                                                AssetLibraryBase(AssetType::MUSIC_ASSET),
                                                AssetLibraryBase(AssetType::DECAL_ASSET)};
};
