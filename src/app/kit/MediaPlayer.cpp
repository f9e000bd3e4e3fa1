#include "kit/MediaPlayer.h"

#include "PlatformOpen.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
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
    player.setSource(platform::IsRegularFile(path) ? QUrl::fromLocalFile(path) : QUrl());
}
