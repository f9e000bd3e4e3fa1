#pragma once

#include "aimodels/U7FacePrivacyEngine.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

/// What the face tests share: the models put in the user's model folder, and media made of the shared photograph.
namespace test {

/// Copies a model file into the user's model folder under the program's name for it.
void InstallModel(const QString& modelName, const QString& file);
/// The real detector and the stand-in embedder; empty, or the reason why the test is skipped.
QString InstallFaceModels();
/// The shared photograph of one face, 512 x 512; empty when it is absent.
QString Astronaut();

/// One overlaid copy of the photograph: where its top left corner and its width move, in pixels over seconds.
struct FaceOverlay {
    QString x;
    QString y;
    QString width;
};
/// A video of the photograph overlaid on a plain background as the overlays say.
QString MakeFaceVideo(const QString& name, const std::vector<FaceOverlay>& overlays, double seconds = 3,
                      QSize size = {640, 360});

/// RGBA, rows packed.
struct RgbaFrame {
    QImage image;
    const std::uint8_t* Data() const { return image.constBits(); }
    int Width() const { return image.width(); }
    int Height() const { return image.height(); }
};
/// The photograph scaled to `faceWidth` at (x, y) on a grey frame.
RgbaFrame FaceFrame(QSize size, QPoint at, int faceWidth);

} // namespace test

#define VELDRA_INSTALL_FACE_MODELS()                                                                                   \
    do {                                                                                                               \
        if (const QString reason = test::InstallFaceModels(); !reason.isEmpty())                                       \
            GTEST_SKIP() << reason.toStdString();                                                                      \
    } while (false)
