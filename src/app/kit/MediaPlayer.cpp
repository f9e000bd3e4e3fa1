#include "kit/MediaPlayer.h"

#include "PlatformOpen.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMovie>
#include <QUrl>

QMediaPlayer* MakeMediaPlayer(QObject* parent)
{
    // The other backend crashes here; the choice is read when the first player is made.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    auto* player = new QMediaPlayer(parent);
    // A player given an output without a device crashes.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        player->setAudioOutput(new QAudioOutput(player));
    return player;
}

void SetLocalSource(QMediaPlayer& player, const QString& path)
{
    // Read through the descriptor that looked at the file, which goes with the player or with the next source: a pipe
    // put in the file's place after a look at its name would hold the player's open for good.
    static constexpr char kSourceName[] = "localSource";
    QFile* const previous = player.findChild<QFile*>(kSourceName, Qt::FindDirectChildrenOnly);
    if (std::unique_ptr<QFile> file = platform::OpenForReading(path)) {
        file->setObjectName(kSourceName);
        file->setParent(&player);
        player.setSourceDevice(file.release(), QUrl::fromLocalFile(path));
    } else {
        player.setSource(QUrl());
    }
    delete previous;
}

QMovie* MakeMovie(const QString& path, QObject* parent)
{
    auto* movie = new QMovie(parent);
    // The movie reads the file again each time it loops; the file goes with it.
    if (std::unique_ptr<QFile> file = platform::OpenForReading(path)) {
        file->setParent(movie);
        movie->setDevice(file.release());
    }
    return movie;
}
