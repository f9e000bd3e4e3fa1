#pragma once

#include "clipmodel/ResourceType.h"

#include <QImage>

#include <functional>

/// Media files as the panel meets them. Any thread.
namespace MediaFiles {

/// For a file dialog: the files of that kind or, for any other type, of all three kinds.
QString Filter(ResourceType kind);
/// Whether the file holds what its suffix promises.
bool IsPlayable(const QString& path);
/// Whether the file holds a picture (Decal), a video or a sound, whatever its suffix.
bool IsPlayable(const QString& path, ResourceType kind);
/// Told the name of each video or sound on the thread that looks at it, before `IsPlayable` looks; none by default.
/// For a test that makes a look take long.
void SetCheckObserver(std::function<void(const QString& path)> observer);
/// A small picture of a video, a picture or, as a symbol, a sound. Null when the file gives none.
QImage Thumbnail(const QString& path, ResourceType kind);
/// What the user reads of files that an import refused: their names, a line each, the first few only.
QString RefusedText(const QStringList& paths);
/// "01:05" or "01:00:00"; "--:--" when it is not positive.
QString FormatDuration(qint64 ms);

} // namespace MediaFiles
