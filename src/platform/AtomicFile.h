#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

/// Writes a file so that a crash or a full disk leaves either the old contents or the new, never a part: the bytes go
/// to a part file beside it (`PartialFile`), are flushed to the disk, and are then renamed over the old file, whose
/// mode the new one keeps. A path that is a symbolic link writes the file that it names. A writer that is killed
/// leaves its part file to the next writer, which removes it through the program's record of such files.
namespace AtomicFile {

/// `fill` writes the contents and returns false to give up. On false the old file is untouched.
[[nodiscard]] bool Write(const QString& path, const std::function<bool(QIODevice&)>& fill);
[[nodiscard]] bool Write(const QString& path, QByteArrayView contents);
/// Streams `source` to `destination`, replacing what is there. Copying a file onto itself succeeds.
[[nodiscard]] bool Copy(const QString& source, const QString& destination);

} // namespace AtomicFile
