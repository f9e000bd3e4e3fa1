#pragma once

#include <QFile>
#include <QString>

#include <memory>

/// Opening a file by a name that the program did not just make itself (a clip's media, a picture, a setting, a scene
/// file, a plug-in's or a model's files): such a name may be a named pipe that nobody writes, where an ordinary open
/// waits for good, or a device or a socket, which never ends or never opens. These open only regular files, and never
/// wait. Safe on any thread.
namespace platform {

/// Whether `path` names a regular file, through any symbolic links; never blocks. Only a look: what opens the file
/// after it may meet another one put there since, so whatever can take a descriptor or a device is given one of those
/// below.
bool IsRegularFile(const QString& path);

/// Opens `path` for reading, without waiting: a descriptor that closes on exec, or -1 with errno set (EINVAL for what
/// is not a regular file).
int OpenRegularFile(const QString& path);

/// Opens the file that `file` names for reading (with `extra`, such as Text), through the descriptor that
/// OpenRegularFile gives, so that no second open by name meets another file there; false for what is not a regular
/// file, as for one that is missing. While open, `file` reads from that descriptor, and its name reads empty, then and
/// after its close: whoever removes, renames or opens that file again goes by its path.
[[nodiscard]] bool OpenForReading(QFile& file, QIODevice::OpenMode extra = {});

/// The file `path` opened as above, in a device of its own: for a reader that takes a device in place of a name
/// (QImageReader, QMovie), which must not outlive it. Null for what is not a regular file, which such a reader takes as
/// no device and reads nothing from.
std::unique_ptr<QFile> OpenForReading(const QString& path, QIODevice::OpenMode extra = {});

} // namespace platform
