#pragma once

#include <QString>

#include <functional>

class QWidget;

/// Saving a remote image or video where the user chooses, through the service's download queue. GUI thread.
namespace U7FileUtility {

/// Asks where to save an image, then copies it from `localPath` or, without one, downloads it in the background.
void DownloadFile(QWidget* parent, const QString& localPath, const QString& url);
/// Asks where to save a video and downloads it behind a progress display, which the user may cancel. Returns once the
/// download has begun; `ended` runs when it has ended and the user has been told of any failure (at once when the user
/// chose no file).
void DownloadVideoFile(QWidget* parent, const QString& url, std::function<void()> ended = {});

} // namespace U7FileUtility
