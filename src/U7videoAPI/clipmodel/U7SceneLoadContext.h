#pragma once

#include "clipmodel/SceneDocument.h"
#include "clipmodel/U7PreviewSetting.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

class SceneBaseContainer;

/// What one load hands down to its containers, tracks and clips.
struct U7SceneLoadContext {
    /// The format that this engine writes, and that templates, which carry no version, are read as.
    static constexpr int kCurrentFileVersion = 20260911;

    /// The scene inside the video template clip at that place of the draft.
    struct TemplateClipContent {
        int trackIndex = 0;
        int clipIndex = 0;
        SceneDocument document;
        std::map<QString, QString> resourceMap; ///< Resource name to unpacked file.
        QString resourceFolder;
    };

    /// Set by the container before its tracks load.
    U7PreviewSetting previewSetting;
    /// With `useResourceMap`, a media path that is a resource name of a template stands for that local file.
    std::map<QString, QString> resourceMap;
    bool useResourceMap = false;
    QString templateFolder;
    std::vector<TemplateClipContent> templateClipContents;
    SceneBaseContainer* rootContainer = nullptr;
    int fileVersion = kCurrentFileVersion;
    /// Called once the draft's clips are all made, before the draft announces them: its listeners ask for the first
    /// frame, and from then on the play thread draws it under the scene's lock. What reads every clip does so here,
    /// with nothing drawing yet.
    std::function<void()> timelineLoaded;
};
