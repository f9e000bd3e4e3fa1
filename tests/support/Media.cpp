/*
 * Makes small test media and reads it back, mostly by handing raw pixels or lavfi sources to the
 * ffmpeg program through Run. A picture carries its number as ten black or white bars, so a test
 * can tell which frame it holds after encoding, scaling and decoding; drawing and reading share
 * BarOf for the bars' places. Files go where ScratchPath puts them. A failing ffmpeg ends in a
 * std::runtime_error, while a failing ffprobe only leaves its JSON empty.
 */
#include "support/Media.h"

#include "support/Program.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPainter>
#include <QtEndian>

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace test {
namespace {

// Ten bits hold 0 to 1023; a frame numbered 1024 reads back as 0.
constexpr int kNumberBits = 10;

QRect BarOf(int bit, QSize size)
{
    // Both edges come from the full width, so rounding leaves no gap between bars: at 64 wide, bar
    // 1 covers 6 to 11 and bar 2 covers 12 to 18. A picture needs at least 10 x 8 pixels for each
    // bar to have one.
    const int left = bit * size.width() / kNumberBits;
    return {left, 0, (bit + 1) * size.width() / kNumberBits - left, size.height() / 8};
}

QString SizeText(QSize size)
{
    return QString("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

QByteArray Ffmpeg(const QStringList& arguments, const QByteArray& input)
{
    // With -y ffmpeg replaces an existing output instead of asking, and -v error keeps its error
    // stream short enough for the exception's text.
    const Finished ffmpeg = Run(QStringList{"ffmpeg", "-v", "error", "-y"} + arguments, input);
    if (!ffmpeg.succeeded)
        throw std::runtime_error("ffmpeg failed: " + ffmpeg.errors.toStdString());
    return ffmpeg.output;
}

QJsonObject Probe(const QString& path)
{
    const Finished ffprobe =
        Run({"ffprobe", "-v", "quiet", "-of", "json", "-count_packets", "-show_format", "-show_streams", path}, {});
    // The exit status is not looked at: output that does not parse gives a null document, whose
    // object is empty.
    return QJsonDocument::fromJson(ffprobe.output).object();
}

double ProbedSeconds(const QString& path)
{
    // ffprobe writes the duration as a JSON string, hence toString first; a missing key falls
    // through to 0.
    return Probe(path).value("format").toObject().value("duration").toString().toDouble();
}

QImage NumberedPicture(QSize size, int number)
{
    // Four bytes a pixel leave no padding between rows, so MakeVideo can pass the bits on as one
    // block of rgb0.
    QImage picture(size, QImage::Format_RGBX8888);
    QPainter painter(&picture);
    const QPoint centre(size.width() / 2, size.height() / 2);
    // Each fill covers part of the ones before it and the painter clips what runs outside, so the
    // order decides which colour a quarter keeps.
    painter.fillRect(picture.rect(), kTopLeft);
    painter.fillRect(picture.rect().translated(centre.x(), 0), kTopRight);
    painter.fillRect(picture.rect().translated(0, centre.y()), kBottomLeft);
    painter.fillRect(picture.rect().translated(centre), kBottomRight);
    // Bit 0 is the leftmost bar: number 5 turns bars 0 and 2 white and the other eight black.
    for (int bit = 0; bit < kNumberBits; ++bit)
        painter.fillRect(BarOf(bit, size), (number >> bit) & 1 ? Qt::white : Qt::black);
    painter.end();
    return picture;
}

int NumberOf(const QImage& picture)
{
    int number = 0;
    for (int bit = 0; bit < kNumberBits; ++bit) {
        // The centre of a bar lies farthest from the edges that scaling and lossy coding blur, and
        // the middle grey splits what is left of black and white.
        if (qGray(picture.pixel(BarOf(bit, picture.size()).center())) > 127)
            number |= 1 << bit;
    }
    return number;
}

QString MakeWithFfmpeg(const QString& name, const QString& arguments)
{
    const QString path = ScratchPath(name);
    // Only the name is compared: a second call with other arguments in the same scratch folder
    // returns the first file.
    if (!QFileInfo::exists(path))
        Ffmpeg(arguments.split(' ') << path);
    return path;
}

QString MakeVideo(const QString& name, const VideoRecipe& recipe)
{
    QByteArray pixels;
    for (int frame = 0; frame < recipe.frames; ++frame) {
        const QImage picture = NumberedPicture(recipe.size, frame);
        pixels.append(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
    }
    // Raw video has no header, so format, size and rate must be stated before the input they
    // describe.
    QStringList arguments{"-f", "rawvideo", "-pix_fmt", "rgb0", "-s", SizeText(recipe.size)};
    arguments << "-framerate" << recipe.rate << "-i"
              << "-";
    if (!recipe.sound.isEmpty()) {
        const QStringList rate = recipe.rate.split('/');
        // The sound lasts as long as the frames: 60 frames at "30000/1001" give 60 x 1001 / 30000
        // = 2.002 seconds. A plain "30" has no second part and divides by 1.
        const double seconds = recipe.frames * rate.value(1, "1").toDouble() / rate[0].toDouble();
        arguments << "-f"
                  << "lavfi"
                  << "-t" << QString::number(seconds) << "-i" << recipe.sound;
    }
    const QString path = ScratchPath(name);
    arguments += QString("-c:v libx264 -preset veryfast -pix_fmt yuv420p").split(' ');
    Ffmpeg(arguments << recipe.options << path, pixels);
    return path;
}

QString MakeSound(const QString& name, double seconds, const QString& source, const QStringList& options)
{
    const QString path = ScratchPath(name);
    // Placed before -i, -t ends the input itself; a source such as sine would otherwise run on
    // without end.
    Ffmpeg(QStringList{"-f", "lavfi", "-t", QString::number(seconds), "-i", source} << options << path);
    return path;
}

namespace {

/// Sets the size of every sample that the sample size boxes below `start` list to 0, box by box up to `end`.
void EmptySampleSizes(QByteArray& file, qsizetype start, qsizetype end)
{
    constexpr qsizetype kHeader = 8;
    for (qsizetype at = start; at + kHeader <= end;) {
        const auto size = static_cast<qsizetype>(qFromBigEndian<quint32>(file.constData() + at));
        const QByteArray kind = file.mid(at + 4, 4);
        // Sizes include the 8-byte header. The special MP4 sizes 0 (up to the end of the file) and
        // 1 (a 64-bit size follows) are refused here too, and the loop moves on with each box.
        if (size < kHeader || at + size > end)
            throw std::runtime_error("EmptySamples: not an MP4 that this reads");
        // These boxes lead down to stsz and hold their children right after the header; the rest
        // are stepped over whole.
        if (kind == "moov" || kind == "trak" || kind == "mdia" || kind == "minf" || kind == "stbl")
            EmptySampleSizes(file, at + kHeader, at + size);
        if (kind == "stsz") {
            // Version and flags, one size for every sample, the count, then a size each when that one is 0.
            const qsizetype uniform = at + kHeader + 4;
            if (qFromBigEndian<quint32>(file.constData() + uniform) != 0)
                throw std::runtime_error("EmptySamples: the samples of a track are all of one size");
            const auto count = qFromBigEndian<quint32>(file.constData() + uniform + 4);
            // The table starts 20 bytes into the box (8 + 4 + 4 + 4). A box of 260 bytes with a
            // count of 60 has 240 bytes cleared, and a larger count is cut to the same 240.
            std::memset(file.data() + uniform + 8, 0, std::min<qsizetype>(qsizetype{count} * 4, size - 20));
        }
        at += size;
    }
}

} // namespace

QString EmptySamples(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("EmptySamples: cannot open " + path.toStdString());
    QByteArray bytes = file.readAll();
    EmptySampleSizes(bytes, 0, bytes.size());
    // Reading left the position at the end, where a write would append. The length is unchanged,
    // so the new bytes cover the old ones exactly.
    file.seek(0);
    file.write(bytes);
    return path;
}

QString MakePicture(const QString& name, QSize size, int number)
{
    const QString path = ScratchPath(name);
    if (!NumberedPicture(size, number).save(path))
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QString MakePatchPicture(const QString& name, QRect patch, QColor colour)
{
    const QString path = ScratchPath(name);
    QImage picture(64, 36, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // The temporary painter is gone at the end of the statement, before the picture is saved.
    QPainter(&picture).fillRect(patch, colour);
    if (!picture.save(path))
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

namespace {

void WritePngChunk(QFile& file, const char* type, const QByteArray& data)
{
    // The checksum covers type and data together, but the length field counts the data alone: for
    // the empty IEND it is 0.
    const QByteArray body = QByteArray(type, 4) + data;
    std::array<char, 4> field{};
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), field.data());
    file.write(field.data(), field.size());
    file.write(body);
    qToBigEndian<quint32>(static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                                                     static_cast<uInt>(body.size()))),
                          field.data());
    file.write(field.data(), field.size());
}

} // namespace

QString MakeFlatPng(const QString& name, QSize size, QRgb colour)
{
    const QString path = ScratchPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write("\x89PNG\r\n\x1a\n", 8);
    // Width and height take bytes 0 to 7. The last three bytes stay 0: deflate, the standard
    // filters, no interlacing.
    QByteArray header(13, 0);
    qToBigEndian<quint32>(static_cast<quint32>(size.width()), header.data());
    qToBigEndian<quint32>(static_cast<quint32>(size.height()), header.data() + 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // red, green and blue
    WritePngChunk(file, "IHDR", header);

    // Each row: filter type 0, then the pixels.
    QByteArray row(1 + 3 * qsizetype{size.width()}, 0);
    for (int x = 0; x < size.width(); ++x) {
        // Byte 0 is the filter type, so the pixel at x = 2 fills bytes 7, 8 and 9.
        row[1 + 3 * x] = static_cast<char>(qRed(colour));
        row[2 + 3 * x] = static_cast<char>(qGreen(colour));
        row[3 + 3 * x] = static_cast<char>(qBlue(colour));
    }
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    QByteArray compressed;
    std::vector<Bytef> out(1 << 16);
    // One pass more than there are rows: at height 2, passes 0 and 1 feed the same row again and
    // pass 2 feeds nothing but finishes the stream.
    for (int y = 0; y <= size.height(); ++y) {
        const bool last = y == size.height();
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    WritePngChunk(file, "IDAT", compressed);
    WritePngChunk(file, "IEND", {});
    return path;
}

QString MakeThreeShotVideo(const QString& name, int seconds)
{
    const QString path = ScratchPath(name);
    QStringList arguments;
    for (const char* source : {"testsrc2", "smptebars", "mandelbrot"})
        arguments << "-f"
                  << "lavfi"
                  << "-t" << QString::number(seconds) << "-i" << QString(source) + "=size=320x180:rate=30";
    Ffmpeg(arguments << "-filter_complex"
                     << "[0:v][1:v][2:v]concat=n=3:v=1,format=yuv420p[v]"
                     << "-map"
                     << "[v]"
                     << "-c:v"
                     << "libx264"
                     << "-g"
                     << "30" << path);
    return path;
}

std::vector<QImage> DecodeFrames(const QString& path, QSize size)
{
    // The capital V passes over cover art, and passthrough neither repeats nor drops frames to
    // even out the rate, so an index in the result counts decoded frames.
    const QByteArray pixels = Ffmpeg({"-i", path, "-map", "0:V:0", "-fps_mode", "passthrough", "-s", SizeText(size),
                                      "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    const qsizetype frameBytes = qsizetype{4} * size.width() * size.height();
    std::vector<QImage> frames;
    for (qsizetype at = 0; at + frameBytes <= pixels.size(); at += frameBytes)
        std::memcpy(frames.emplace_back(size, QImage::Format_RGBA8888).bits(), pixels.constData() + at, frameBytes);
    return frames;
}

std::vector<std::int16_t> DecodeSound(const QString& path)
{
    // The pan filter takes the first channel alone instead of mixing them all.
    const QByteArray bytes = Ffmpeg({"-i", path, "-vn", "-af", "pan=mono|c0=c0", "-ar", "44100", "-f", "s16le", "-"});
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
    // Two bytes make a sample, so a second of sound is 44100 samples from 88200 bytes. The vector
    // copies them before `bytes` goes away.
    return {samples, samples + bytes.size() / 2};
}

} // namespace test
