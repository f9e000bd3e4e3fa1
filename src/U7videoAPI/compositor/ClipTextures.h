#pragma once

#include "clipmodel/U7ImageInterface.h"
#include "compositor/ClipPicture.h"
#include "render/GpuResources.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class VisualClip;
struct VideoFramePlanes;

/// The picture of one video or sticker clip on the GPU. It is uploaded, and cropped, only when it has changed.
class ClipTextures {
public:
    /// The clip's current picture with its crop applied; empty when it has none.
    ClipPicture ResolveClipColorTexture(const FrameContext& frame, VisualClip& clip);

private:
    void Refresh(IU7RenderDevice& device, VisualClip& clip);
    ClipPicture UploadPlanes(IU7RenderDevice& device, const VideoFramePlanes& frame);
    bool UploadChroma(IU7RenderDevice& device, const VideoFramePlanes& frame);
    ClipPicture UploadImage(IU7RenderDevice& device, const U7Image& image);
    void Crop(const FrameContext& frame, const U7ImageInterface::CropConfig& crop);

    /// Luma, or the RGBA picture, and both chroma planes in one texture of two channels.
    std::array<GpuTexture, 2> m_planes;
    /// The chroma planes side by side, sample by sample.
    std::vector<std::uint8_t> m_chroma;
    ClipPicture m_picture;
    /// Identifies what was uploaded, where the clip can tell.
    std::optional<std::uint64_t> m_version;
    /// A sticker's version counts only its own pictures; the pixels tell it from one of another draft with the same id.
    U7Image m_image;
    GpuTarget m_cropped;
    /// The crop that `m_cropped` holds of the current picture.
    std::optional<U7ImageInterface::CropConfig> m_appliedCrop;
};
