#include "support/EngineFaces.h"

#include "aimodels/U7ModelStore.h"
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
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
}

QString InstallFaceModels()
{
    const QString detector = test::SharedModelAs(U7FacePrivacyEngine::kDetectorFile);
    const QString embedder = test::SharedModelAs(U7FacePrivacyEngine::kEmbedderFile);
    if (detector.isEmpty() || embedder.isEmpty() || Astronaut().isEmpty())
        return "the real face detector, the real face embedder or the photograph is not in the shared models folder "
               "beside the source tree";
    InstallModel(U7FacePrivacyEngine::kDetectorFile, detector);
    InstallModel(U7FacePrivacyEngine::kEmbedderFile, embedder);
    return {};
}

QString Astronaut()
{
    return test::SharedModelFile("astronaut.png");
}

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

QString MakeFaceVideo(const QString& name, const std::vector<FaceOverlay>& overlays, double seconds, QSize size)
{
    QStringList arguments = {
        "-f", "lavfi", "-i",
        QString("color=c=0x507090:s=%1x%2:r=25:d=%3").arg(size.width()).arg(size.height()).arg(seconds)};
    QString graph;
    QString below = "[0]";
    for (std::size_t i = 0; i < overlays.size(); ++i) {
        arguments << "-loop"
                  << "1"
                  << "-i" << (overlays[i].picture.isEmpty() ? Astronaut() : overlays[i].picture);
        const QString face = QString("[f%1]").arg(i);
        const QString out = QString("[v%1]").arg(i);
        graph += QString("[%1]scale=w='%2':h=-2:eval=frame%3;").arg(i + 1).arg(overlays[i].width, face);
        const QString enable = overlays[i].enable.isEmpty() ? QString() : ":enable='" + overlays[i].enable + "'";
        graph += QString("%1%2overlay=x='%3':y='%4':shortest=1:eval=frame%5%6;")
                     .arg(below, face, overlays[i].x, overlays[i].y, enable, out);
        below = out;
    }
    graph.chop(1);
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

RgbaFrame FaceFrame(QSize size, QPoint at, int faceWidth, const QString& picture)
{
    QImage frame(size, QImage::Format_RGBA8888);
    frame.fill(QColor(80, 112, 144));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(at, QSize(faceWidth, faceWidth)), QImage(picture.isEmpty() ? Astronaut() : picture));
    painter.end();
    return {frame};
}

} // namespace test
