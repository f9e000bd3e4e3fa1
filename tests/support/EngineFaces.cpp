/*
 * Prepares what face tests need: model files copied into place, films put together by ffmpeg,
 * still frames painted in memory, and a hand-written analysis record. The film of two people and
 * the functions that tell where its faces are read the same constants, so a change to one of these
 * moves the picture and the expected position together. A missing photograph or model is reported
 * as an empty result or a reason text, which lets a test be skipped.
 */
#include "support/EngineFaces.h"

#include "aimodels/U7FacePrivacyParams.h"
#include "aimodels/U7ModelStore.h"
#include "clipmodel/StreamIO.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Program.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace test {

void InstallModel(const QString& modelName, const QString& file)
{
    const QString target = U7ModelStore::ModelPath(modelName);
    // QFile::copy refuses to overwrite, so a model left by an earlier call has to go first.
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
}

QString InstallFaceModels()
{
    const QString detector = test::SharedModelAs(U7FacePrivacyModelStore::kYuNetFile);
    const QString embedder = test::SharedModelAs(U7FacePrivacyModelStore::kEmbedFile);
    // Everything is checked before the first copy, so a missing file leaves the model folder as it
    // was.
    if (detector.isEmpty() || embedder.isEmpty() || Astronaut().isEmpty())
        return "the real face detector, the real face embedder or the photograph is not in the shared models folder "
               "beside the source tree";
    InstallModel(U7FacePrivacyModelStore::kYuNetFile, detector);
    InstallModel(U7FacePrivacyModelStore::kEmbedFile, embedder);
    return {};
}

QString Astronaut()
{
    return test::SharedModelFile("astronaut.png");
}

// The search runs Python once per process and keeps its result, an empty one included. The reason
// is written on each call that finds no path, not only on the first.
QString OtherPerson(QString* missing)
{
    // Found where the system's Python finds the package, without importing it.
    static const QString path = [] {
        const Finished found = Run({PythonProgram(), "-c",
                                    "import importlib.util as u; s = u.find_spec('skimage'); "
                                    "print(s.submodule_search_locations[0] if s else '')"});
        const QString folder = QString::fromUtf8(found.output).trimmed();
        const QString file = folder + "/data/camera.png";
        return found.succeeded && !folder.isEmpty() && QFileInfo(file).isFile() ? file : QString();
    }();
    if (path.isEmpty() && missing)
        *missing = "the photograph camera.png of the python3-skimage package is not installed";
    return path;
}

// Builds one ffmpeg filter graph in which each overlay is drawn on the result of the one before,
// so later overlays lie on top. One overlay gives "[1]scale=...[f0];[0][f0]overlay=...[v0];",
// whose last label then becomes "[out]".
QString MakeFaceVideo(const QString& name, const std::vector<FaceOverlay>& overlays, double seconds, QSize size)
{
    QStringList arguments = {
        "-f", "lavfi", "-i",
        QString("color=c=0x507090:s=%1x%2:r=25:d=%3").arg(size.width()).arg(size.height()).arg(seconds)};
    QString graph;
    QString below = "[0]";
    for (std::size_t i = 0; i < overlays.size(); ++i) {
        // A looped still never ends by itself; `shortest=1` on the overlay and the final `-t`
        // bound the film's length.
        arguments << "-loop"
                  << "1"
                  << "-i" << (overlays[i].picture.isEmpty() ? Astronaut() : overlays[i].picture);
        const QString face = QString("[f%1]").arg(i);
        const QString out = QString("[v%1]").arg(i);
        const QString filter = overlays[i].filter.isEmpty() ? QString() : overlays[i].filter + ",";
        // Input 0 is the plain background, so picture i is input i + 1. `eval=frame` works the
        // width out again for each frame, which lets it depend on `t`, and `h=-2` keeps the
        // proportions with an even height.
        graph += QString("[%1]%2scale=w='%3':h=-2:eval=frame%4;").arg(i + 1).arg(filter, overlays[i].width, face);
        const QString enable = overlays[i].enable.isEmpty() ? QString() : ":enable='" + overlays[i].enable + "'";
        graph += QString("%1%2overlay=x='%3':y='%4':shortest=1:eval=frame%5%6;")
                     .arg(below, face, overlays[i].x, overlays[i].y, enable, out);
        below = out;
    }
    graph.chop(1);
    // The last label occurs once in the graph, since no later overlay reads it, and its closing
    // bracket keeps "[v1]" from matching inside "[v10]".
    graph.replace(below, "[out]");
    const QString path = test::ScratchPath(name);
    arguments << "-filter_complex" << graph << "-map"
              << "[out]"
              << "-t" << QString::number(seconds) << "-c:v"
              << "libx264"
              << "-pix_fmt"
              << "yuv420p"
              << "-y" << path;
    test::Ffmpeg(arguments);
    return path;
}

namespace {

// The film of two people. Where the faces lie in their photographs (512 x 512), as the detector finds them: the
// astronaut's centre at (223, 119.5), the other person's at (226, 155.5).
constexpr double kAstronautWidth = 240;
constexpr double kAstronautFaceX = 223;
constexpr double kAstronautFaceY = 119.5;
constexpr double kHiddenFrom = 2.4;
constexpr double kHiddenUntil = 3.4;
/// Left edges in pixels, and how fast they move in pixels a second.
constexpr double kAstronautLeft = 130;
constexpr double kAstronautSpeed = 50;
constexpr double kAstronautTop = 20;
constexpr double kOtherFaceX = 226;
constexpr double kOtherFaceY = 155.5;
constexpr double kOtherLeft = -140;
constexpr double kOtherSpeed = 8;
constexpr double kOtherTop = -90;

// Gives ffmpeg an expression in `t`, its time in seconds: 130 and 50 become "130+50*t".
QString Moving(double left, double speed)
{
    return QString("%1+%2*t").arg(left).arg(speed);
}

} // namespace

// The other person comes first in the list and so lies behind the astronaut. The astronaut takes
// two overlays on one path, enabled before 2.4 s and from 3.4 s on, the second mirrored and at
// half brightness; in between neither is drawn. If both photographs are absent, the reason for the
// astronaut replaces the other one.
QString MakeTwoPeopleVideo(const QString& name, QString* missing)
{
    const QString other = OtherPerson(missing);
    if (Astronaut().isEmpty()) {
        if (missing)
            *missing = "the photograph astronaut.png is not in the shared models folder beside the source tree";
        return {};
    }
    if (other.isEmpty())
        return {};
    const QString top = QString::number(kAstronautTop);
    const QString width = QString::number(kAstronautWidth);
    const QString astronautX = Moving(kAstronautLeft, kAstronautSpeed);
    return MakeFaceVideo(name,
                         {{Moving(kOtherLeft, kOtherSpeed), QString::number(kOtherTop), "512", other},
                          {astronautX, top, width, {}, QString("lt(t,%1)").arg(kHiddenFrom)},
                          {astronautX,
                           top,
                           width,
                           {},
                           QString("gte(t,%1)").arg(kHiddenUntil),
                           "hflip,colorchannelmixer=rr=0.5:gg=0.5:bb=0.5"}},
                         6);
}

// Follows the overlay's own arithmetic, with the face's place scaled by 240 / 512 = 0.46875. At 0
// s, x is 130 + 223 * 0.46875, about 234.5, and y is 20 + 119.5 * 0.46875, about 76. At 4 s the
// mirrored face gives 130 + 200 + 289 * 0.46875, about 465.5.
QPointF AstronautFaceInTwoPeopleVideo(double seconds)
{
    // The bounds match the overlays' `lt` and `gte`: hidden at 2.4 s exactly, seen again at 3.4 s
    // exactly.
    if (seconds >= kHiddenFrom && seconds < kHiddenUntil)
        return {};
    const double scale = kAstronautWidth / 512;
    // Turned the other way, the face lies as far from the photograph's right edge as it lay from its left.
    const double faceX = seconds < kHiddenFrom ? kAstronautFaceX : 512 - kAstronautFaceX;
    return {kAstronautLeft + kAstronautSpeed * seconds + faceX * scale, kAstronautTop + kAstronautFaceY * scale};
}

// No scale is needed, because this photograph is drawn at its full width of 512. At 0 s the centre
// is at (86, 65.5).
QPointF OtherFaceInTwoPeopleVideo(double seconds)
{
    return {kOtherLeft + kOtherSpeed * seconds + kOtherFaceX, kOtherTop + kOtherFaceY};
}

RgbaFrame FaceFrame(QSize size, QPoint at, int faceWidth, const QString& picture)
{
    QImage frame(size, QImage::Format_RGBA8888);
    frame.fill(QColor(80, 112, 144));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is a square, so a picture of other proportions would be stretched.
    painter.drawImage(QRect(at, QSize(faceWidth, faceWidth)), QImage(picture.isEmpty() ? Astronaut() : picture));
    painter.end();
    return {frame};
}

// Writes the record field by field, so the order and the type of each value are the format: the
// casts to float and the `qint64` literal must stay as the reader expects them. The bytes become
// base64 because the map holds text.
ParamMap OneFaceAnalysed(qint64 time, QRectF box)
{
    QByteArray bytes;
    RecordStream out(&bytes);
    out << 2 << true << QString() << qint64{80} << 1 << 7 << QSize(2, 1) << QByteArray("RGBArgba") << 1;
    out << time << static_cast<float>(box.x()) << static_cast<float>(box.y()) << static_cast<float>(box.width())
        << static_cast<float>(box.height());
    return {{U7FacePrivacyParams::kAnalysis, bytes.toBase64().toStdString()}};
}

} // namespace test
