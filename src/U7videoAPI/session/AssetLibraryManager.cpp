/*
 * Keeps the draft's assets in one library per type and passes each call to the library that its
 * type selects. Single edits become commands handed to U7CommandManager, while loading and
 * clearing a scene act on the libraries directly. Saved records are interpreted by Read, which
 * LoadScene and CloudLookups share, so that both see the same type, source and path in a record.
 */
#include "session/AssetLibraryManager.h"

#include "clipmodel/U7DraftParam.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "editing/U7CommandManager.h"
#include "foundation/LazyInstance.h"

namespace {

constinit LazyInstance<AssetLibraryManager> s_instance;

// Adding and removing undo each other, so one class serves both and m_add says which of them Redo
// does. The library is held by reference and has to outlive the command.
class AssetCommand final : public U7CommandBase {
public:
    AssetCommand(AssetLibraryBase& library, AssetSourceType source, AssetInfo asset, bool add)
        : m_library(library), m_source(source), m_asset(std::move(asset)), m_add(add)
    {
    }

    bool Redo() override { return m_add ? Add() : Remove(); }
    bool Undo() override { return m_add ? Remove() : Add(); }

private:
    bool Add() { return m_library.AddAsset(m_source, m_asset); }
    // The path alone names the record to remove. m_asset is also passed for the library to write
    // to, and it is what a following Add puts back.
    bool Remove() { return m_library.RemoveAsset(m_source, m_asset.path, &m_asset); }

    AssetLibraryBase& m_library;
    AssetSourceType m_source;
    AssetInfo m_asset;
    bool m_add;
};

class AssetUpdateCommand final : public U7CommandBase {
public:
    AssetUpdateCommand(AssetLibraryBase& library, AssetSourceType source, QString path, AssetInfo asset)
        : m_library(library), m_source(source), m_path(std::move(path)), m_asset(std::move(asset))
    {
    }

    bool Redo() override { return m_library.UpdateAsset(m_source, m_path, m_asset, &m_previous); }
    // The update may have changed the path, so the record is looked up under its new one: after a
    // change from a.mp4 to b.mp4, Redo searched for a.mp4 and Undo searches for b.mp4. m_previous
    // is handed to the library in Redo, so Undo relies on Redo having run first.
    bool Undo() override { return m_library.UpdateAsset(m_source, m_asset.path, m_previous); }

private:
    AssetLibraryBase& m_library;
    AssetSourceType m_source;
    QString m_path;
    AssetInfo m_asset;
    AssetInfo m_previous;
};

} // namespace

AssetLibraryManager& AssetLibraryManager::GetInstance()
{
    return s_instance.Get();
}

AssetLibraryBase* AssetLibraryManager::Library(AssetType type)
{
    // The enum value is the index, so the order of m_libraries must follow that of AssetType. A
    // negative value becomes a huge unsigned one and fails the range check as well.
    const auto index = static_cast<std::size_t>(type);
    return index < m_libraries.size() ? &m_libraries[index] : nullptr;
}

void AssetLibraryManager::AddAsset(AssetType type, AssetSourceType source, const AssetInfo& asset)
{
    if (AssetLibraryBase* library = Library(type))
        U7CommandManager::Instance()->CallCommand(new AssetCommand(*library, source, asset, true));
}

void AssetLibraryManager::AddAsset(AssetType type, AssetSourceType source, const QString& path, AssetUIPageType page)
{
    // The fields not named here keep the defaults of AssetInfo.
    AddAsset(type, source, {.path = path, .pageType = page});
}

void AssetLibraryManager::RemoveAsset(AssetType type, AssetSourceType source, const AssetInfo& asset)
{
    if (AssetLibraryBase* library = Library(type))
        U7CommandManager::Instance()->CallCommand(new AssetCommand(*library, source, asset, false));
}

void AssetLibraryManager::UpdateAsset(AssetType type, AssetSourceType source, const QString& path,
                                      const AssetInfo& asset)
{
    if (AssetLibraryBase* library = Library(type))
        U7CommandManager::Instance()->CallCommand(new AssetUpdateCommand(*library, source, path, asset));
}

void AssetLibraryManager::AttachAssetObserver(AssetType type, AssetSourceType source, IAssetObserver* observer)
{
    AssetLibraryBase* library = Library(type);
    if (!library || !observer)
        return;
    library->AttachObserver(source, observer);
    // Observers are attached per source, but the records already there are replayed only if they
    // belong to the observer's own page.
    for (const AssetInfo& asset : library->GetAssets(source)) {
        if (asset.pageType == observer->pageType)
            observer->UpdateAsset(asset, true);
    }
}

void AssetLibraryManager::DetachAssetObserver(AssetType type, AssetSourceType source, IAssetObserver* observer)
{
    if (AssetLibraryBase* library = Library(type))
        library->DetachObserver(source, observer);
}

std::vector<AssetInfo> AssetLibraryManager::GetAssets(AssetType type, AssetSourceType source)
{
    const AssetLibraryBase* library = Library(type);
    return library ? library->GetAssets(source) : std::vector<AssetInfo>();
}

void AssetLibraryManager::ClearScene()
{
    // No command is made for this, so undo cannot bring the assets back by reversing a clear.
    for (AssetLibraryBase& library : m_libraries)
        library.ClearAsset();
}

std::vector<AssetData> AssetLibraryManager::SaveScene() const
{
    std::vector<AssetData> records;
    // Each library appends to the same list, so the records are grouped by library in array order:
    // media, music, stickers.
    for (const AssetLibraryBase& library : m_libraries)
        library.SaveScene(records);
    return records;
}

AssetLibraryManager::Record AssetLibraryManager::Read(const AssetData& record)
{
    using namespace AssetUtil;
    // The field holds the asset type and, after a '|', the page. With no second part the type's
    // default page is used, and with no part at all the type is NONE.
    const auto typeAndPage = U7DraftParam::SplitFields(record.type, '|');
    const AssetType type = typeAndPage.empty() ? AssetType::NONE : GetAssetTypeFromStr(std::string(typeAndPage[0]));
    return {Library(type), type, GetAssetSourceTypeFromStr(record.subtype),
            AssetInfo{.path = QString::fromStdString(record.filepath),
                      .resourceId = U7DraftParam::FromText<int>(record.id),
                      .pageType = typeAndPage.size() > 1 ? GetAssetUIPageTypeFromStr(std::string(typeAndPage[1]))
                                                         : GetDefaultPageType(type),
                      .duration = record.duration,
                      .width = record.width,
                      .height = record.height}};
}

U7NetWorkResourceUtil::Lookup AssetLibraryManager::LookupOf(const Record& record)
{
    using namespace AssetUtil;
    return {GetResourceType(record.type), GetResourceSubType(record.source), record.asset.resourceId};
}

void AssetLibraryManager::LoadScene(const std::vector<AssetData>& records, const QString& token)
{
    for (const AssetData& data : records) {
        Record record = Read(data);
        if (!record.library)
            continue;
        // An empty path marks a cloud asset, known only by its resource id; the path found for it
        // is filled in before the library gets the record.
        if (record.asset.path.isEmpty()) {
            const auto lookup = LookupOf(record);
            record.asset.path =
                U7NetWorkResourceUtil::GetNetworkResourceFromId(lookup.type, lookup.subType, lookup.resourceId, token);
        }
        record.library->AddAsset(record.source, record.asset);
    }
}

std::vector<U7NetWorkResourceUtil::Lookup> AssetLibraryManager::CloudLookups(const std::vector<AssetData>& records)
{
    std::vector<U7NetWorkResourceUtil::Lookup> lookups;
    for (const AssetData& data : records) {
        const Record record = Read(data);
        // Has to stay the same test as in LoadScene, or the lookups would no longer match what the
        // load asks for. Of three records with a library where only the second has a path, the
        // first and third give a lookup, in that order; repeated ids are kept.
        if (record.library && record.asset.path.isEmpty())
            lookups.push_back(LookupOf(record));
    }
    return lookups;
}
