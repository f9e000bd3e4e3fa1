#pragma once

#include "clipmodel/ResourceType.h"

/// What a draft remembers of a media file, to recognise it when it has moved.
struct MediaMeasure {
    /// Probes a file as Video, Audio or Decal. What the kind does not have, or the probe cannot tell, is 0.
    static MediaMeasure Of(const QString& path, ResourceType type);

    int durationMs = 0;
    int width = 0;
    int height = 0;
};
