#pragma once

#include "clipmodel/ResourceType.h"

/// What a draft remembers of a media file, to recognise it when it has moved.
struct MediaMeasure {
    /// Probes a file as Video, Audio or Decal. What the kind does not have, or the probe cannot tell, is 0.
    static MediaMeasure Of(const QString& path, ResourceType type);
    /// The file that holds the measures of a clip's path: the path itself, or a cloud address's cached copy, which is
    /// empty until it has come.
    static QString FileOf(const QString& path);

    /// The keys under which a clip's scene record keeps the measures of its file, for when the file is lost and the
    /// draft's media list does not name it.
    static constexpr const char* kWidthKey = "media_width";
    static constexpr const char* kHeightKey = "media_height";
    static constexpr const char* kDurationKey = "media_duration";

    int durationMs = 0;
    int width = 0;
    int height = 0;
};
