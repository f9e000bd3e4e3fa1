#pragma once

#include "clipmodel/U7Material.h"

class QDataStream;

/// A material as the stream form of a scene and the clipboard carry it: type, path, label, sub-type and
/// resource id.
namespace MaterialRecord {

void Write(QDataStream& stream, const U7Material& material);
/// Means nothing when the stream has failed.
U7Material Read(QDataStream& stream);

} // namespace MaterialRecord
