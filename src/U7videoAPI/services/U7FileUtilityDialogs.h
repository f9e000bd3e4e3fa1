#pragma once

#include <QString>

class QWidget;

/// Saving a remote image or video where the user chooses, through the service's download queue. GUI thread.
namespace U7FileUtility {

/// Asks where to save an image, then copies it from `localPath` or, without one, downloads it in the background.
void DownloadFile(QWidget* parent, const QString& localPath, const QString& url);
/// Asks where to save a video and downloads it behind a progress dialog, waiting in an event loop of its own: expect
/// other slots to run meanwhile.
void DownloadVideoFile(QWidget* parent, const QString& url);

} // namespace U7FileUtility
