#pragma once

#include "project/AssetUtil.h"

#include <QString>

/// One imported material.
struct AssetInfo {
    bool operator==(const AssetInfo&) const = default;

    QString path; ///< A file or an address; identifies the record.
    int resourceId = -1;
    AssetUIPageType pageType = AssetUIPageType::NONE;
    QString label = {};
    int duration = 0; ///< Milliseconds.
    int width = 0;
    int height = 0;
};

/// A page that shows assets. It hears of those with its page type, on the GUI thread, and detaches before it dies.
class IAssetObserver {
public:
    virtual ~IAssetObserver() = default;

    virtual void UpdateAsset(const AssetInfo& asset, bool added) = 0;
    virtual void RelinkAsset(const AssetInfo& /*previous*/, const AssetInfo& /*current*/) {}
    virtual void ClearAsset() = 0;

    AssetUIPageType pageType = AssetUIPageType::NONE;
};
