#include "resources/ai/SpeechRecognition.h"

#include "api/PictureDownloads.h"

#include <QUrl>

namespace speechrecognition {
namespace {

/// A subtitle file is small: one that stalls this long will not come.
constexpr std::chrono::seconds kDownloadSilence(60);

} // namespace

void Download(PictureDownloads& files, const QString& url, const Tag& tag, const QObject* context,
              std::function<void(const Tag& tag, const std::optional<QString>& text)> read)
{
    files.File(
        QUrl(url), context,
        [tag, read = std::move(read)](const std::optional<QByteArray>& body) {
            read(tag, body ? std::optional(QString::fromUtf8(*body)) : std::nullopt);
        },
        // A transcription goes wherever the network layer by itself lets a redirection go, not only to https or to
        // this machine.
        kDownloadSilence, PictureDownloads::Redirects::NetworkDefault);
}

} // namespace speechrecognition
