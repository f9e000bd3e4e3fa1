/*
 * Keeps one clip's picture on the GPU and redoes work only where something changed. Refresh
 * uploads the clip's planes or image unless its version and pixels are those of the last upload;
 * Crop then draws the crop rectangle into a target of its own. Each new upload resets
 * `m_appliedCrop`, which is what makes the cropped copy follow the picture. A failed upload leaves
 * `m_picture` empty, so the next call tries again.
 */
#include "compositor/ClipTextures.h"

#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "compositor/DrawParams.h"
#include "compositor/FrameContext.h"

#include <cstring>

namespace {

bool IsOpaque(const U7Image& image)
{
    const std::uint8_t* const pixels = image.Data();
    std::uint8_t lowest = 0xFF;
    // Alpha bytes are combined by AND, so the result stays 0xFF only if each of them is 0xFF: 0xFF
    // with 0xFE gives 0xFE.
    for (std::int64_t alpha = 3; alpha < image.DataLength(); alpha += U7Image::PPB())
        lowest &= pixels[alpha];
    return lowest == 0xFF;
}

U7YuvDrawParams YuvParamsOf(const VideoFramePlanes& frame)
{
    const YuvCoefficients matrix = CoefficientsOf(frame.matrix);
    return {frame.bitsPerSample, frame.fullRange, matrix.crv, matrix.cbu, matrix.cgu, matrix.cgv};
}

} // namespace

ClipPicture ClipTextures::ResolveClipColorTexture(const FrameContext& frame, VisualClip& clip)
{
    // An empty picture is refreshed even when the frame allows reuse.
    if (!frame.reusePictures || !m_picture)
        Refresh(frame.device, clip);

    const U7ImageInterface::CropConfig& crop = clip.GetCrop();
    if (!m_picture || !crop.enabled || crop.imageWidth < 1 || crop.imageHeight < 1 ||
        !m_cropped.Ensure(frame.device, {crop.width, crop.height})) {
        // Without a usable crop the uploaded picture goes out as it came, perhaps in planes or
        // still to be turned, so callers must heed its other fields.
        m_cropped = {};
        m_appliedCrop.reset();
        return m_picture;
    }
    // The comparison includes width and height, so a target that Ensure had to remake at another
    // size is also drawn again.
    if (m_appliedCrop != crop)
        Crop(frame, crop);
    // Crop has already converted and turned the picture, so the defaults of the other fields are
    // right; `opaque` stays false because the crop may leave parts of the target clear.
    return {m_cropped.Texture()};
}

void ClipTextures::Refresh(IU7RenderDevice& device, VisualClip& clip)
{
    const auto* video = dynamic_cast<const U7VideoClip*>(&clip);
    const VideoFramePlanes planes = video ? video->GetFramePlanes() : VideoFramePlanes();
    const U7Image image = planes ? U7Image() : clip.GetPlayFrame();
    // Stays empty for a clip that is neither a sticker nor a video with planes; its picture is
    // uploaded at each refresh.
    std::optional<std::uint64_t> version;
    if (planes)
        version = planes.serial;
    else if (const auto* sticker = dynamic_cast<const U7DecalClip*>(&clip))
        version = sticker->GetFrameGeneration();
    if (m_picture && version && version == m_version && image.Data() == m_image.Data())
        return;

    m_picture = planes ? UploadPlanes(device, planes) : UploadImage(device, image);
    m_version = version;
    m_image = image;
    m_appliedCrop.reset();
}

ClipPicture ClipTextures::UploadPlanes(IU7RenderDevice& device, const VideoFramePlanes& frame)
{
    const bool isYuv = frame.layout == VideoFramePlanes::Layout::Yuv;
    const VideoFramePlanes::Plane& first = frame.planes[0];
    // YUV starts with a luma plane of one channel; the other layout is a single plane of four.
    const U7PlaneDesc desc{first.width, first.height, isYuv ? 1 : 4, frame.BytesPerSample(), first.stride};
    if (!m_planes[0].Update(device, desc, first.data))
        return {};
    if (!isYuv)
        return {.texture = m_planes[0].Handle(), .rotation = frame.rotation};
    if (!UploadChroma(device, frame))
        return {};
    return {.texture = m_planes[0].Handle(),
            .yuv = YuvParamsOf(frame),
            .chroma = m_planes[1].Handle(),
            .lumaSize = {first.width, first.height},
            .chromaSize = {frame.planes[1].width, frame.planes[1].height},
            .rotation = frame.rotation,
            .opaque = true};
}

// Software GL filters one texture of two channels in about the time it takes for one of one channel, and the
// picture comes out the same.
bool ClipTextures::UploadChroma(IU7RenderDevice& device, const VideoFramePlanes& frame)
{
    const VideoFramePlanes::Plane& u = frame.planes[1];
    const VideoFramePlanes::Plane& v = frame.planes[2];
    // Both planes go into one texture and are walked with the same indices, so their sizes must
    // agree.
    if (!u.data || !v.data || u.width != v.width || u.height != v.height)
        return false;
    const int sampleBytes = frame.BytesPerSample();
    // Rows are packed without padding: 960 samples of one byte make 1920 bytes, of two bytes 3840.
    const std::size_t rowBytes = static_cast<std::size_t>(u.width) * 2 * sampleBytes;
    m_chroma.resize(rowBytes * u.height);
    for (int row = 0; row < u.height; ++row) {
        std::uint8_t* out = m_chroma.data() + rowBytes * row;
        // The stride is widened before it is multiplied, so the offset of a late row is not
        // computed in int.
        const std::uint8_t* fromU = u.data + static_cast<std::ptrdiff_t>(u.stride) * row;
        const std::uint8_t* fromV = v.data + static_cast<std::ptrdiff_t>(v.stride) * row;
        if (sampleBytes == 1) {
            for (int x = 0; x < u.width; ++x) {
                out[2 * x] = fromU[x];
                out[2 * x + 1] = fromV[x];
            }
        } else {
            for (int x = 0; x < u.width; ++x) {
                // Two-byte samples take four bytes per pixel, U then V; memcpy asks no alignment
                // of the source rows.
                std::memcpy(out + 4 * x, fromU + 2 * x, 2);
                std::memcpy(out + 4 * x + 2, fromV + 2 * x, 2);
            }
        }
    }
    return m_planes[1].Update(device, {u.width, u.height, 2, sampleBytes, static_cast<int>(rowBytes)}, m_chroma.data());
}

ClipPicture ClipTextures::UploadImage(IU7RenderDevice& device, const U7Image& image)
{
    if (!m_planes[0].UpdateRgba(device, {image.Width(), image.Height()}, image.Data()))
        return {};
    return {.texture = m_planes[0].Handle(), .opaque = IsOpaque(image)};
}

// The whole picture is turned and zoomed about its centre, and placed so that the crop rectangle fills the target.
void ClipTextures::Crop(const FrameContext& frame, const U7ImageInterface::CropConfig& crop)
{
    const QSize size = m_cropped.Size();
    // The result has its top row first, which on some devices means drawing upside down.
    U7ImageDrawParams params{.vf = frame.targetFlip, .f = frame.targetFlip};
    // Sized against the crop, not the picture: 1920 pixels of picture in a crop 960 wide give 2, a
    // quad twice as wide as the target.
    params.scalar = {static_cast<float>(crop.imageWidth) / size.width(),
                     static_cast<float>(crop.imageHeight) / size.height()};
    params.scale = {crop.scale, crop.scale};
    params.rotation = u7_vout_detail::SwitchRotationMatrix(frame.targetFlip ? -crop.rotation : crop.rotation,
                                                           static_cast<float>(size.width()) / size.height());
    // Moves the crop's top left corner onto the target's. With x = 480 in that example the offset
    // changes by -1 and the quad runs from -2 to 2, so 480 pixels lie beyond the left edge.
    u7_vout_detail::MoveBy(params, QPointF(-crop.x, -crop.y), size);

    // The target is reused, so pixels outside the quad would otherwise keep an earlier picture.
    if (!u7_vout_detail::CoversTarget(params))
        m_cropped.BindAndClear();
    DrawPicture(frame, m_cropped, m_picture, params);
    m_appliedCrop = crop;
}
