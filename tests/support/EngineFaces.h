#pragma once

#include "aimodels/U7ModelStore.h"
#include "clipmodel/ParamMap.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <gtest/gtest.h>

/// What the face tests share: the models put in the user's model folder, and media made of the shared photograph.
namespace test {

/// Copies a model file into the user's model folder under the program's name for it.
void InstallModel(const QString& modelName, const QString& file);
/// The real detector and embedder; empty, or the reason why the test is skipped.
QString InstallFaceModels();
/// The shared photograph of one face, 512 x 512; empty when it is absent.
QString Astronaut();
/// A photograph of another person, 512 x 512 in grey, from the image library's sample data of the system's Python;
/// empty, with the reason in `missing`, when that package is not installed.
QString OtherPerson(QString* missing = nullptr);

/// One overlaid copy of a photograph: where its top left corner and its width move, in pixels over seconds, and
/// from when to when it is seen (ffmpeg's `enable` expression; always when empty).
struct FaceOverlay {
    QString x;
    QString y;
    QString width;
    /// The astronaut when empty.
    QString picture = {};
    QString enable = {};
    /// ffmpeg filters applied to the picture before it is scaled, such as "hflip".
    QString filter = {};
};
/// A video of the photograph overlaid on a plain background as the overlays say.
QString MakeFaceVideo(const QString& name, const std::vector<FaceOverlay>& overlays, double seconds = 3,
                      QSize size = {640, 360});

/// A film of two people, 6 s of 640 x 360 at 25 frames a second: the astronaut walks across from the left, is hidden
/// from 2.4 s to 3.4 s and comes back turned the other way and in the shade; the other person stands at the left,
/// moving a little, the whole time. Empty, with the reason in `missing`, when a photograph is absent.
QString MakeTwoPeopleVideo(const QString& name, QString* missing);
/// Where the centre of each face of that film is at a time, in its pixels; the astronaut's is null while hidden.
QPointF AstronautFaceInTwoPeopleVideo(double seconds);
QPointF OtherFaceInTwoPeopleVideo(double seconds);

/// A finished face analysis of one face, in the middle of the picture unless told where, seen at `time`, as a draft
/// stores it among a clip's settings.
ParamMap OneFaceAnalysed(qint64 time = 0, QRectF box = {0.25, 0.25, 0.5, 0.5});

/// RGBA, rows packed.
struct RgbaFrame {
    QImage image;
    const std::uint8_t* Data() const { return image.constBits(); }
    int Width() const { return image.width(); }
    int Height() const { return image.height(); }
};
/// The photograph (the astronaut when empty) scaled to `faceWidth` at (x, y) on a grey frame.
RgbaFrame FaceFrame(QSize size, QPoint at, int faceWidth, const QString& picture = {});

} // namespace test

#define VELDRA_INSTALL_FACE_MODELS()                                                                                   \
    do {                                                                                                               \
        if (const QString reason = test::InstallFaceModels(); !reason.isEmpty())                                       \
            GTEST_SKIP() << reason.toStdString();                                                                      \
    } while (false)
