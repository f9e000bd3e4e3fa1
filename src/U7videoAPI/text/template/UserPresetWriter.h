#pragma once

#include <QString>

class U7TextClip;

namespace TextTemplate {

/// Writes the clip as a one-text template into the next free numbered folder below `root`, with copies of its media.
/// On failure no folder is left behind.
bool WriteUserPreset(const U7TextClip& clip, const QString& root);

} // namespace TextTemplate
