#pragma once

#include <QByteArray>

namespace platform {

/// Encrypts a secret so that only this user on this machine can read it again. Empty on failure.
/// The key is made on first use and kept, readable by its owner alone, in the user's configuration folder.
QByteArray SealSecret(const QByteArray& secret);

/// Empty when the bytes were changed, or sealed by someone else.
QByteArray UnsealSecret(const QByteArray& sealed);

} // namespace platform
