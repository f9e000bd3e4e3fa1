#pragma once

#include "clipmodel/SceneDocument.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

/// What one save hands down to its containers, tracks and clips, and what it collects from them.
struct U7SceneSaveContext {
    /// The scene inside the video template clip at that place of the draft.
    struct TemplateClipContent {
        int trackIndex = 0;
        int clipIndex = 0;
        SceneDocument document;
        std::map<QString, QString> resourceMap; ///< File to resource name.
    };

    /// In a template save clips store resource names in place of media paths: "0", "1"... in order of first use.
    bool templateSave = false;
    std::map<QString, QString> resourceMap; ///< File to resource name.
    int namedCount = 0;                     ///< How many of those are not audio.
    /// Track and clip index of the clips that store their path even in a template save.
    std::vector<std::pair<int, int>> keptSlots;
    std::vector<TemplateClipContent> templateClipContents;
};
