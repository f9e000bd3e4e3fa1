#pragma once

class QMediaPlayer;
class QObject;

/// A player for a short preview of sound or video, child of `parent`. It plays through the default output when there
/// is one and silently otherwise; the backend that plays here without crashing is chosen before the first player is
/// made. GUI thread.
QMediaPlayer* MakeMediaPlayer(QObject* parent);
