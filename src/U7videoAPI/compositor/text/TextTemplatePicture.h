#pragma once

#include "compositor/text/TextPicture.h"

#include <map>
#include <vector>

/// The picture of a text template: its texts and images on one canvas, composed again when any of them has changed.
class TextTemplatePicture final : public DrawnPicture {
public:
    U7GpuHandle DrawCacheTexture(const FrameContext& frame, U7TrackClip& clip) override;

private:
    struct Sprite {
        U7GpuHandle texture;
        /// Tells apart the pictures that the texture has held.
        std::uint64_t version;
        /// In pixels from the canvas's top-left corner.
        QRectF area;
        float rotation;
        float opacity;

        bool operator==(const Sprite&) const = default;
    };

    static void DrawCanvasSprite(const FrameContext& frame, const GpuTarget& canvas, const Sprite& sprite);

    /// What the last frame showed: texts by their clip's id, images by their cache key.
    std::map<QString, TextPicture> m_texts;
    std::map<qint64, GpuTexture> m_images;

    TextLayerScratch m_scratch;
    std::vector<Sprite> m_sprites;
    TextLayer m_output;
};
