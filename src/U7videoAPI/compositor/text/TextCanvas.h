#pragma once

#include "compositor/text/TextLayerPasses.h"
#include "render/IU7ShaderCatalog.h"

#include <QColor>
#include <QRectF>

#include <array>
#include <vector>

struct TextCharBackgroundPlate;

using TextQuad = std::array<U7OverlayVertex, 6>;

/// Two triangles over a box with y upward, turned by `angle` radians about the pivot. v is 0 at the upper edge, as an
/// uploaded image needs it, or with `flipVertical` at the lower edge, as a layer needs it.
TextQuad GetTextVertices(bool flipVertical, const QRectF& box, const QPointF& pivot = {}, float angle = 0);

/// How a plate behind or in front of a text looks.
struct PlateLook {
    /// Null for a plate of plain colour.
    QImage image;
    /// The image repeats at its own size instead of being stretched.
    bool tiled = false;
    QColor color = Qt::black;
    /// Both in percent; the radius of half the shorter side.
    int alpha = 100;
    int radius = 0;
};

/// A transparent layer that OpenGL's own text programs paint on, each thing over those before. Pixels count upward
/// from the lower-left corner, so its bottom row comes first. Blending leaves it premultiplied; see Finish.
class TextCanvas {
public:
    explicit TextCanvas(TextLayerPasses& passes);

    /// Readies a program to draw here, projecting pixels if it is of the text vertex stage. False when it cannot.
    bool Begin(U7BuiltinProgram program) const;
    void SetColor(const char* uniform, const QColor& color) const;
    /// These draw with the program of Begin.
    void DrawQuad(const TextQuad& quad, U7GpuHandle texture, U7BlendState blend) const;
    void DrawWhole(const TextLayer& source, U7BlendState blend) const;

    /// Lays another canvas's layer over this one.
    void DrawTextSample(const TextLayer& source, int alphaPercent) const;
    void DrawPerCharTextBackground(const PlateLook& look, const std::vector<TextCharBackgroundPlate>& plates) const;
    void DrawDecoratedLetterBackground(const PlateLook& look, const QRect& area) const;
    /// The foreground plate, which is nothing without an image.
    void DrawDecoratedLetterDecals(const PlateLook& look, const QRect& area) const;

    const TextLayer& Premultiplied() const { return m_layer; }
    /// What has been painted, with straight alpha.
    TextLayer Finish() const { return m_passes.Straightened(m_layer); }

private:
    TextLayerPasses& m_passes;
    IU7RenderDevice& m_device;
    TextLayer m_layer;
};
