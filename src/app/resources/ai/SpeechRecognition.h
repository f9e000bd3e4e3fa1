#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class PictureDownloads;

/// What the subtitle page and the subtitle generator share of the cloud's speech recognition: the answer to one
/// submission and the download of a transcription tagged with its clip and run. GUI thread.
namespace speechrecognition {

/// The service's answer to one submission, which names the pair it was sent with.
struct Answer {
    int code = 0;
    QString taskId;
    int trackIndex = 0;
    int clipIndex = 0;

    bool Accepted() const { return code == 0 && !taskId.isEmpty(); }
};

/// Which clip and which run a transcription download belongs to.
struct Tag {
    int trackIndex = 0;
    int clipIndex = 0;
    int run = 0;
};

/// Fetches a finished transcription on `files`, bounded in time and size. `read` gets the tag and the text, or no
/// text when the download failed, was cut off or was too long; on `context`'s thread, never once `context` is gone
/// or the downloads were dropped.
void Download(PictureDownloads& files, const QString& url, const Tag& tag, const QObject* context,
              std::function<void(const Tag& tag, const std::optional<QString>& text)> read);

} // namespace speechrecognition
