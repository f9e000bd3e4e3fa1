#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

class QIODevice;

/// Writes a file so that a crash or a full disk leaves either the old contents or the new, never a part:
/// the bytes go to a temporary name in the same folder, are flushed to the disk, and are then renamed.
/// A writer that spans several calls holds a QSaveFile, which is what these functions use. Where the file system has no
/// unnamed temporaries, these functions claim the named one while they write, and each write removes from its folder
/// those that killed writers left.
namespace AtomicFile {

/// `fill` writes the contents and returns false to give up. On false the old file is untouched.
[[nodiscard]] bool Write(const QString& path, const std::function<bool(QIODevice&)>& fill);
[[nodiscard]] bool Write(const QString& path, QByteArrayView contents);
/// Streams `source` to `destination`, replacing what is there. Copying a file onto itself succeeds.
[[nodiscard]] bool Copy(const QString& source, const QString& destination);

} // namespace AtomicFile
