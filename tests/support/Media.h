#pragma once

#include <QImage>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <vector>

/// Small real media, made with the ffmpeg program in the scratch folder, and ways to read media back.
namespace test {

/// Runs ffmpeg quietly and returns its standard output. A failure ends the test.
QByteArray Ffmpeg(const QStringList& arguments, const QByteArray& input = {});
/// What ffprobe says of a file: its "format" and its "streams". Empty when it cannot read the file.
QJsonObject Probe(const QString& path);
/// How long a media file lasts, in seconds, as its container says; 0 when it cannot be read.
double ProbedSeconds(const QString& path);

/// The colours of the four quarters of a numbered picture.
constexpr QRgb kTopLeft = qRgb(200, 40, 40);
constexpr QRgb kTopRight = qRgb(40, 180, 60);
constexpr QRgb kBottomLeft = qRgb(50, 70, 210);
constexpr QRgb kBottomRight = qRgb(220, 200, 60);

/// Four coloured quarters, with the number in black and white bars across the top eighth.
QImage NumberedPicture(QSize size, int number);
/// Reads the number back, at any scale.
int NumberOf(const QImage& picture);

struct VideoRecipe {
    QSize size{320, 180};
    int frames = 60;
    /// As ffmpeg takes it: "25" or "30000/1001".
    QString rate = "30";
    /// A lavfi source for the sound, such as "sine=440"; empty for none.
    QString sound = {};
    /// Output options; they come last, so they override the defaults (H.264, 4:2:0).
    QStringList options = {};
};

/// A video whose frame n is NumberedPicture(n). The name's suffix picks the container. Returns its path.
QString MakeVideo(const QString& name, const VideoRecipe& recipe = {});
/// The file `name` in the scratch folder, made by ffmpeg from `arguments` (words apart by single spaces; the file
/// comes last) unless it is there already. Returns its path.
QString MakeWithFfmpeg(const QString& name, const QString& arguments);
/// A sound file from a lavfi source.
QString MakeSound(const QString& name, double seconds, const QString& source = "sine=440",
                  const QStringList& options = {});
/// Empties every sample of an MP4 in place, as a damaged file may hold them: its index stays whole, so the file still
/// opens and states its length and its tracks, but no sample holds anything. Returns the path.
QString EmptySamples(const QString& path);
QString MakePicture(const QString& name, QSize size = {160, 90}, int number = 0);
/// A 64 x 36 picture, clear but for a patch of `colour` at `patch` (empty for none). Returns its path.
QString MakePatchPicture(const QString& name, QRect patch = {}, QColor colour = Qt::transparent);
/// A PNG of one colour, written row by row: a picture far larger than memory takes stays small on disk.
QString MakeFlatPng(const QString& name, QSize size, QRgb colour);
/// A 320 x 180 video at 30 frames a second of three shots from different sources joined by hard cuts, each shot
/// `seconds` long, so that the joins fall on frames `seconds` x 30 and twice that.
QString MakeThreeShotVideo(const QString& name, int seconds = 2);

/// Every frame of a video, scaled to `size`.
std::vector<QImage> DecodeFrames(const QString& path, QSize size = {320, 180});
/// The left channel of a file's sound at 44.1 kHz.
std::vector<std::int16_t> DecodeSound(const QString& path);

} // namespace test
