#pragma once

#include <QIODevice>
#include <QString>

class QFile;

/// Opening a file by a name that the program did not just make itself (a clip's media, a picture, a setting, a scene
/// file, a plug-in's or a model's files): such a name may be a named pipe that nobody writes, where an ordinary open
/// waits for good, or a device or a socket, which never ends or never opens. These open only regular files, and never
/// wait. Safe on any thread.
namespace platform {

/// Whether `path` names a regular file, through any symbolic links; never blocks. For a path that goes on to a library
/// that opens it by name (FFmpeg, the image readers, the inference runtime).
bool IsRegularFile(const QString& path);

/// `path` when it names a regular file, else an empty path, which opens nothing: for a reader that opens by name and
/// cannot be asked to look first (QImageReader, QImage, QPixmap).
QString RegularFileOrNone(const QString& path);

/// Opens `path` for reading, without waiting: a descriptor that closes on exec, or -1 with errno set (EINVAL for what
/// is not a regular file).
int OpenRegularFile(const QString& path);

/// Opens the file that `file` names for reading (with `extra`, such as Text), through the descriptor that
/// OpenRegularFile gives, so that no second open by name meets another file there; false for what is not a regular
/// file, as for one that is missing. While open, `file` reads from that descriptor, and its name reads empty, then and
/// after its close: whoever removes, renames or opens that file again goes by its path.
[[nodiscard]] bool OpenForReading(QFile& file, QIODevice::OpenMode extra = {});

} // namespace platform
