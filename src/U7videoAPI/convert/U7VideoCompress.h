#pragma once

#include <QString>

#include <functional>

/// Re-encodes a file with its own codecs at a lower video bit rate, on the calling thread.
class U7VideoCompress {
public:
    U7VideoCompress(const QString& source, const QString& destination);

    /// A failure leaves no partial file.
    bool Compress();

    QString sourcePath;
    QString destinationPath;
    int keyFrameInterval = -1;         ///< In frames; the encoder's own unless positive.
    int bitrateDivisor = -1;           ///< The encoder's own bit rate unless positive.
    std::function<bool()> isCancelled; ///< Asked before every packet, when set.
};
