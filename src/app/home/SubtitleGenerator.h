#pragma once

#include <QObject>

class InitialWidget;

/// Subtitles for a media file in one click from the start window: the file is checked, opened on the timeline of a new
/// draft, and the AI subtitle page transcribes it. GUI thread.
class SubtitleGenerator : public QObject {
    Q_OBJECT

public:
    /// Returns once the subtitle page's run has ended, or at once when the file is refused or no draft opens.
    void Generate(const QString& mediaFile, InitialWidget* startWindow);
};
