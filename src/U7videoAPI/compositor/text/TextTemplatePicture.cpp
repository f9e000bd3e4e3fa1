#include "compositor/text/TextTemplatePicture.h"

#include "compositor/DrawParams.h"
#include "compositor/FrameContext.h"
#include "text/U7TextTemplateClip.h"

#include <cmath>

namespace {

/// The entry of `current` for a key, taken over from `previous` if it is there.
template <typename Map>
auto& CarriedOver(Map& previous, Map& current, const typename Map::key_type& key)
{
    current.insert(previous.extract(key));
    return current[key];
}

} // namespace

U7GpuHandle TextTemplatePicture::DrawCacheTexture(const FrameContext& frame, U7TrackClip& trackClip)
{
    auto& clip = dynamic_cast<U7TextTemplateClip&>(trackClip);
    // The texts were laid out and, where the processor paints them, painted while the frame gathered: this only brings
    // the sprites to the frame's time, which finds the layout as it was left.
    clip.PrepareFrame(frame.timeMs);

    auto previousTexts = std::exchange(m_texts, {});
    auto previousImages = std::exchange(m_images, {});
    std::vector<Sprite> sprites;
    for (const U7TextTemplateClip::ComposeSprite& part : clip.ComposeSprites()) {
        Sprite sprite{{}, 0, {part.x, part.y, part.width, part.height}, part.rotation, part.opacity};
        if (part.textClip) {
            TextPicture& text = CarriedOver(previousTexts, m_texts, part.textClip->GetIDString());
            sprite.texture = text.DrawCacheTexture(frame, *part.textClip);
            sprite.version = text.Version();
        } else {
            GpuTexture& image = CarriedOver(previousImages, m_images, part.image.cacheKey());
            if (!image)
                image = GpuTexture(frame.device, part.image);
            sprite.texture = image.Handle();
        }
        if (sprite.texture)
            sprites.push_back(sprite);
    }

    const QSize size(clip.ComposeWidth(), clip.ComposeHeight());
    if (m_output && m_output->Size() == size && sprites == m_sprites)
        return m_output->Texture();

    m_output.reset();
    m_sprites = std::move(sprites);
    TextLayerPasses passes(frame, m_scratch, size);
    if (const TextLayer canvas = passes.NewLayer()) {
        canvas->BindAndClear();
        for (const Sprite& sprite : m_sprites)
            DrawCanvasSprite(frame, *canvas, sprite);
        m_output = passes.Straightened(canvas);
    }
    return TextureOf(m_output);
}

void TextTemplatePicture::DrawCanvasSprite(const FrameContext& frame, const GpuTarget& canvas, const Sprite& sprite)
{
    constexpr int kColorTimesTexture = 1;
    const QSizeF size = canvas.Size();
    const auto degrees = static_cast<int>(std::lround(sprite.rotation));

    // The canvas gets its top row first, which on some devices means drawing upside down.
    U7ImageDrawParams params{.vf = frame.targetFlip,
                             .f = frame.targetFlip,
                             .useTexture = kColorTimesTexture,
                             .aux = {1, 1, 1, sprite.opacity}};
    params.scalar = {static_cast<float>(sprite.area.width() / size.width()),
                     static_cast<float>(sprite.area.height() / size.height())};
    params.rotation = u7_vout_detail::SwitchRotationMatrix(frame.targetFlip ? degrees : -degrees,
                                                           static_cast<float>(size.width() / size.height()));
    u7_vout_detail::MoveBy(params, sprite.area.topLeft(), canvas.Size());
    if (frame.BeginPass(canvas, U7BuiltinProgram::MaterialLostOverlay, params))
        frame.Draw({sprite.texture}, true);
}
