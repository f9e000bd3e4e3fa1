#pragma once

#include <QString>

#include <functional>

/// Re-encodes a file into the container that the destination's suffix names, on the calling thread.
class VideoConverter {
public:
    /// A failure leaves no partial file.
    bool transcode(const QString& source, const QString& destination);

    std::function<bool()> isCancelled; ///< Asked before every packet, when set.
};
