#pragma once

#include "api/CloudRecords.h"

#include <QMetaType>
#include <QString>

#include <mutex>
#include <vector>

/// The presenters that the service offers for a digital human, read page by page and kept for the whole process, so a
/// page that is built again is served from memory. Asked from a loader thread, one call at a time.
class DigitalHumanPresetManager {
public:
    using ItemInfo = DigitalHumanPresetInfo;

    static constexpr int kPageSize = 10;

    static DigitalHumanPresetManager* GetInstance();

    /// Appends the presets from position `start` on, a page of them, asking the service first when they are not kept
    /// yet. True when nothing is left to offer after them, so also after a failed first page. A page that fails adds
    /// nothing, and leaves what is known of the total, so that it is asked for again by the next call.
    bool GetDigitalHumanSync(int start, std::vector<ItemInfo>& out);

private:
    DigitalHumanPresetManager() = default;

    void FetchPage(int page);

    std::mutex m_mutex;
    std::vector<ItemInfo> m_cache;
    int m_total = 0;
    /// Whether a page has come: until then nothing says how many there are.
    bool m_known = false;
};

Q_DECLARE_METATYPE(std::vector<DigitalHumanPresetManager::ItemInfo>)
