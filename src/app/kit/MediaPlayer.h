#pragma once

class QMediaPlayer;
class QMovie;
class QObject;
class QString;

/// A player for a short preview of sound or video, child of `parent`. It plays through the default output when there
/// is one and silently otherwise; the backend that plays here without crashing is chosen before the first player is
/// made. GUI thread.
QMediaPlayer* MakeMediaPlayer(QObject* parent);

/// Gives `player` the local file `path` to play, through the one descriptor that looked at it; what is not a regular
/// file (a pipe, a device, a socket) is given no source, as the player opens its source on the calling thread and a
/// pipe that nobody writes would hold it for good.
void SetLocalSource(QMediaPlayer& player, const QString& path);

/// An animation of the local file `path`, child of `parent`, which reads it through the one descriptor that looked at
/// it: what is not a regular file gives a movie that is not valid and plays nothing. GUI thread.
QMovie* MakeMovie(const QString& path, QObject* parent);
