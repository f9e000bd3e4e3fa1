#pragma once

#include <QString>

#include <functional>

/// Re-encodes the video stream of a file, and nothing else of it, on the calling thread. This is how proxies are made.
class U7VideoTranscode {
public:
    /// `destination` has no extension yet.
    U7VideoTranscode(const QString& source, const QString& destination);

    /// True when the whole file was written; `destinationPath` then carries the container's extension.
    bool Transcode();

    QString sourcePath;
    QString destinationPath;
    int keyFrameInterval = -1; ///< In frames; the encoder's own unless positive.
    bool mirror = false;
    bool dropFrames = false; ///< Drops frames at random and closes the gaps.
    int dropPercent = 3;
    std::function<bool()> isCancelled; ///< Asked before every frame, when set.
};
