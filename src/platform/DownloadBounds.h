#pragma once

#include <QMetaType>
#include <QString>

#include <chrono>
#include <functional>

/// What a download fetches into a file. Every road that writes a download, in the cloud library, the engine and the
/// application, names its kind, and the kind alone gives its bounds (BoundsOf): there is no download without a bound
/// of its length and a time limit.
enum class DownloadKind {
    /// A video that a service made: an enhanced or translated film, a generated one.
    ResultVideo,
    /// A voice or a piece of music that a service made.
    ResultSound,
    /// A video, sound or sticker of the cloud's libraries, kept in the cache of cloud media.
    CloudMedium,
    /// A cover, a preview or a result picture.
    Picture,
    /// A file of a local model.
    Model,
    /// A cloud font.
    Font,
    /// A subtitle or lyric file.
    Subtitle,
};

struct DownloadBounds {
    /// A longer body, announced or arrived, stops the download.
    qint64 maxBytes;
    /// The download times out when nothing has arrived for this long.
    std::chrono::milliseconds silence;
};

/// The one table of the bounds of downloads.
DownloadBounds BoundsOf(DownloadKind kind);

/// The room that downloads leave on a disk.
namespace FreeSpace {

/// The least free space that a download leaves on the volume it writes to: one that would leave less, announced or as
/// it arrives, stops. Set before downloads start (a test sets it to play a nearly full disk); read on any thread.
qint64 Reserve();
void SetReserve(qint64 bytes);
/// The bytes that the user may still write on the volume that holds `path` (a file or a folder, which need not exist
/// yet); -1 when that cannot be read, as on a volume that reports no size.
qint64 At(const QString& path);
/// Reads the free space in place of the system, as At answers; an empty one gives the system's figure again. For a
/// test, which plays a disk that is all but full with figures of its own. Set before downloads start.
void SetMeter(std::function<qint64(const QString& path)> meter);

} // namespace FreeSpace

Q_DECLARE_METATYPE(DownloadKind)
