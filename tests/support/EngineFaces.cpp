#include "support/EngineFaces.h"

#include "aimodels/U7ModelStore.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"

#include <QFile>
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
    if (detector.isEmpty() || Astronaut().isEmpty())
        return "the real face detector or the photograph is not in the shared models folder beside the source tree";
    InstallModel(U7FacePrivacyEngine::kDetectorFile, detector);
    InstallModel(U7FacePrivacyEngine::kEmbedderFile, test::MakeStandInModel(U7FacePrivacyEngine::kEmbedderFile));
    return {};
}

QString Astronaut()
{
    return test::SharedModelFile("astronaut.png");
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
                  << "-i" << Astronaut();
        const QString face = QString("[f%1]").arg(i);
        const QString out = QString("[v%1]").arg(i);
        graph += QString("[%1]scale=w='%2':h=-2:eval=frame%3;").arg(i + 1).arg(overlays[i].width, face);
        graph += QString("%1%2overlay=x='%3':y='%4':shortest=1:eval=frame%5;")
                     .arg(below, face, overlays[i].x, overlays[i].y, out);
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

RgbaFrame FaceFrame(QSize size, QPoint at, int faceWidth)
{
    QImage frame(size, QImage::Format_RGBA8888);
    frame.fill(QColor(80, 112, 144));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(at, QSize(faceWidth, faceWidth)), QImage(Astronaut()));
    painter.end();
    return {frame};
}

} // namespace test
