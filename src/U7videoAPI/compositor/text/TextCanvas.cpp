/*
 * Draws quads, other layers and plates onto one layer of its own. A drawing method first calls
 * Begin, which binds the layer and a program and sets the size uniforms, then sets its own
 * uniforms and ends in DrawQuad. That order matters, because some uniforms set by Begin are
 * replaced afterwards. Without a layer Begin fails, and the methods that call it draw nothing.
 */
#include "compositor/text/TextCanvas.h"

#include "compositor/FrameContext.h"
#include "text/TextPlate.h"

#include <QTransform>

#include <algorithm>

namespace {

float Share(int percent)
{
    return static_cast<float>(std::clamp(percent, 0, 100)) / 100;
}

} // namespace

// Each corner is given as shares of the box, 0 or 1 to the right and up, and is turned about the
// pivot. The same shares serve as texture coordinates, so turning the box does not turn the image
// within it.
TextQuad GetTextVertices(bool flipVertical, const QRectF& box, const QPointF& pivot, float angle)
{
    const QTransform turn = QTransform().rotateRadians(angle);
    const auto corner = [&](float right, float up) {
        const QPointF at = turn.map(box.topLeft() + QPointF(right * box.width(), up * box.height()) - pivot) + pivot;
        return U7OverlayVertex{static_cast<float>(at.x()), static_cast<float>(at.y()), right,
                               flipVertical ? up : 1 - up};
    };
    // Two counter-clockwise triangles that share the diagonal from upper left to lower right.
    return {corner(0, 1), corner(0, 0), corner(1, 0), corner(0, 1), corner(1, 0), corner(1, 1)};
}

TextCanvas::TextCanvas(TextLayerPasses& passes)
    : m_passes(passes), m_device(passes.Frame().device), m_layer(passes.NewLayer())
{
    if (m_layer)
        m_layer->BindAndClear();
}

bool TextCanvas::Begin(U7BuiltinProgram program) const
{
    if (!m_layer || !m_passes.Frame().BeginPass(*m_layer, program, {}))
        return false;
    const auto width = static_cast<float>(m_layer->Size().width());
    const auto height = static_cast<float>(m_layer->Size().height());
    // Listed column by column, with the translation last. It maps 0 to -1 and the full width or
    // height to 1, so x = 960 on a layer 1920 wide lands at 0.
    const U7Matrix4 projection = {2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    m_device.SetUniformValues("projection", projection);
    m_device.SetUniform("aspectRatio", height / width);
    m_device.SetUniform("outputSize", width, height);
    return true;
}

// Sends only red, green and blue; opacity has to go through a uniform of its own.
void TextCanvas::SetColor(const char* uniform, const QColor& color) const
{
    m_device.SetUniform(uniform, color.redF(), color.greenF(), color.blueF());
}

void TextCanvas::DrawQuad(const TextQuad& quad, U7GpuHandle texture, U7BlendState blend) const
{
    m_device.BindTexture2D(0, texture);
    m_device.DrawTriangles(quad, blend);
    // Empties the unit again, so that a later draw cannot read this texture by accident.
    m_device.BindTexture2D(0, {});
}

void TextCanvas::DrawWhole(const TextLayer& source, U7BlendState blend) const
{
    // The box is in device units already, so it suits a program that does not project pixels. With
    // v at 0 on the lower edge, the rows keep their order from layer to layer.
    if (source)
        DrawQuad(GetTextVertices(true, {-1, -1, 2, 2}), source->Texture(), blend);
}

void TextCanvas::DrawTextSample(const TextLayer& source, int alphaPercent) const
{
    if (!Begin(U7BuiltinProgram::Sample))
        return;
    m_device.SetUniform("alpha", Share(alphaPercent));
    // The blend expects premultiplied pixels, so the source should come from Premultiplied() and
    // not from Finish().
    DrawWhole(source, U7BlendState::PremultipliedAlpha);
}

void TextCanvas::DrawPerCharTextBackground(const PlateLook& look,
                                           const std::vector<TextCharBackgroundPlate>& plates) const
{
    const GpuTexture picture(m_device, look.image, !look.tiled);
    if (!Begin(U7BuiltinProgram::TextBackground))
        return;
    // Without a picture the plate falls back to the plain colour.
    m_device.SetUniform("useDecal", static_cast<bool>(picture));
    m_device.SetUniform("isStretch", !look.tiled);
    m_device.SetUniform("radius", Share(look.radius));
    m_device.SetUniform("alpha", Share(look.alpha));
    SetColor("userColor", look.color);

    for (const TextCharBackgroundPlate& plate : plates) {
        if (plate.width < 1 || plate.height < 1)
            continue;
        // Turned in pixels: device units are not square, and would skew it.
        TextQuad quad = GetTextVertices(true, {plate.x, plate.y, plate.width, plate.height},
                                        {plate.centerX, plate.centerY}, plate.angle);
        for (U7OverlayVertex& vertex : quad) {
            // Pixels to device units, after the turn: 480 on a layer 1920 wide becomes 2 * 480 /
            // 1920 - 1 = -0.5.
            vertex.x = 2 * vertex.x / static_cast<float>(m_layer->Size().width()) - 1;
            vertex.y = 2 * vertex.y / static_cast<float>(m_layer->Size().height()) - 1;
        }
        // Replaces the layer's size set by Begin with that of this plate, so it must be set again
        // for each plate before its draw.
        m_device.SetUniform("outputSize", plate.width, plate.height);
        DrawQuad(quad, picture.Handle(), U7BlendState::StraightAlpha);
    }
}

void TextCanvas::DrawDecoratedLetterBackground(const PlateLook& look, const QRect& area) const
{
    DrawPerCharTextBackground(look, {{static_cast<float>(area.x()), static_cast<float>(area.y()),
                                      static_cast<float>(area.width()), static_cast<float>(area.height())}});
}

void TextCanvas::DrawDecoratedLetterDecals(const PlateLook& look, const QRect& area) const
{
    // The program fades all four channels, which is right for premultiplied pixels only. They are uploaded as they are.
    QImage premultiplied = look.image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    // Changes the label and leaves the bytes alone, so a later conversion to RGBA8888 cannot undo
    // the premultiplying. White at alpha 128 stays 128 in all four channels.
    premultiplied.reinterpretAsFormat(QImage::Format_RGBA8888);
    const GpuTexture picture(m_device, premultiplied, !look.tiled);
    if (!picture || area.isEmpty() || !Begin(U7BuiltinProgram::TextDecal))
        return;
    m_device.SetUniform("alpha", Share(look.alpha));
    m_device.SetUniform("cornerRadius", Share(look.radius));
    m_device.SetUniform("roundRect", area.x(), area.y(), area.width(), area.height());

    TextQuad quad = GetTextVertices(false, area);
    if (look.tiled) {
        for (U7OverlayVertex& vertex : quad) {
            // Coordinates beyond 1 make the image repeat: an area 300 wide with an image 100 wide
            // runs u from 0 to 3. The early return for a missing picture comes before these
            // divisions.
            vertex.u *= static_cast<float>(area.width()) / static_cast<float>(look.image.width());
            vertex.v *= static_cast<float>(area.height()) / static_cast<float>(look.image.height());
        }
    }
    DrawQuad(quad, picture.Handle(), U7BlendState::PremultipliedAlpha);
}
