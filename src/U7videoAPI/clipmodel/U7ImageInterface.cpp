/*
 * Keeps a picture's crop, pre-crop placement and mirroring, stores them, and computes sizes that
 * fit a box or a canvas. Each group's fields are listed once in a table that serves both the
 * parameter map and the binary stream. In the map a group depends on its switch key; in the stream
 * the order of the writes decides, so both stream methods must change together. The same-ratio
 * setting has its own save and load methods and is part of neither form.
 */
#include "clipmodel/U7ImageInterface.h"

#include "clipmodel/ParamTable.h"
#include "clipmodel/StreamIO.h"

#include <cmath>

namespace {

using Crop = U7ImageInterface::CropConfig;

// Saved drafts hold these exact spellings; with a changed one, their entries would no longer be
// found.
constexpr const char* kCropKey = "crop_enabled";
constexpr const char* kMirrorKey = "is_morror";
constexpr const char* kPreCropKey = "pre_crop_image_param_enabled";

const ParamTable<Crop>& CropTable()
{
    static const ParamTable<Crop> table = {
        Param(kCropKey, &Crop::enabled, false),
        Param("crop_image_w", &Crop::imageWidth, 0),
        Param("crop_image_h", &Crop::imageHeight, 0),
        Param("crop_x", &Crop::x, 0),
        Param("crop_y", &Crop::y, 0),
        Param("crop_w", &Crop::width, 0),
        Param("crop_h", &Crop::height, 0),
        Param("crop_r", &Crop::rotation, 0),
        Param("crop_s", &Crop::scale, 1.0f),
        Param("crop_rect_type", &Crop::rectType, 0),
    };
    return table;
}

const ParamTable<ImageParam>& PreCropTable()
{
    // Taking the defaults from ImageParam itself keeps the table in step with the struct.
    static constexpr ImageParam defaults;
    static const ParamTable<ImageParam> table = {
        Param("pre_crop_image_x", &ImageParam::x, defaults.x),
        Param("pre_crop_image_y", &ImageParam::y, defaults.y),
        Param("pre_crop_image_w", &ImageParam::width, defaults.width),
        Param("pre_crop_image_h", &ImageParam::height, defaults.height),
        Param("pre_crop_image_r", &ImageParam::rotation, defaults.rotation),
        Param("pre_crop_image_sx", &ImageParam::scaleX, defaults.scaleX),
        Param("pre_crop_image_sy", &ImageParam::scaleY, defaults.scaleY),
    };
    return table;
}

} // namespace

// Shrinks one side of the box to the crop's ratio; its position and rotation stay. A 400x300 crop
// in a 1000x1000 box gives 1000x750, a 300x400 crop 750x1000. Without a positive size on both, the
// box comes back unchanged.
ImageParam U7ImageInterface::CropConfig::FitInto(ImageParam box) const
{
    if (width <= 0 || height <= 0 || box.width <= 0 || box.height <= 0)
        return box;
    // Compares the two ratios by cross-multiplying, in 64 bits so that large sizes do not
    // overflow.
    if (std::int64_t{width} * box.height > std::int64_t{height} * box.width)
        box.height = static_cast<int>(std::lround(static_cast<double>(box.width) * height / width));
    else
        box.width = static_cast<int>(std::lround(static_cast<double>(box.height) * width / height));
    return box;
}

// The medium's shape alone picks the side that fills the canvas: on 1920x1080, a 1000x500 medium
// gets 1920x960 and a 1080x1920 one 607x1080. A square medium, or one of unknown size, gets a
// square of the canvas's shorter side.
ImageParam U7ImageInterface::GetDefaultImageParam(int canvasWidth, int canvasHeight, int mediumWidth, int mediumHeight)
{
    ImageParam param;
    param.width = param.height = std::min(canvasWidth, canvasHeight);
    if (mediumWidth == mediumHeight || mediumWidth <= 0 || mediumHeight <= 0)
        return param;

    // In whole numbers: a rounded ratio would leave some exact fits one pixel short.
    if (mediumWidth > mediumHeight) {
        param.width = canvasWidth;
        param.height = static_cast<int>(std::int64_t{canvasWidth} * mediumHeight / mediumWidth);
    } else {
        param.width = static_cast<int>(std::int64_t{canvasHeight} * mediumWidth / mediumHeight);
        param.height = canvasHeight;
    }
    return param;
}

// The flag, not the values, marks a pre-crop as present, so one equal to the defaults is saved
// too.
void U7ImageInterface::SetPreCropImageParam(const ImageParam& param)
{
    m_preCrop = param;
    m_hasPreCrop = true;
}

void U7ImageInterface::ClearPreCropImageParam()
{
    m_preCrop = {};
    m_hasPreCrop = false;
}

void U7ImageInterface::SaveScene(ParamMap& params, bool onlyIfChanged) const
{
    // Each group is written whole or not at all, and leaves entries that the caller has made.
    ParamMap groups;
    if (!onlyIfChanged || m_crop.enabled)
        CropTable().Write(m_crop, groups, false);
    U7DraftParam::PutBool(groups, onlyIfChanged, kPreCropKey, m_hasPreCrop, false);
    if (m_hasPreCrop)
        PreCropTable().Write(m_preCrop, groups, false);
    // merge adds only the keys that `params` lacks. The mirror entry below is put in directly and
    // does replace an existing one.
    params.merge(groups);
    U7DraftParam::PutBool(params, onlyIfChanged, kMirrorKey, m_mirror, false);
}

bool U7ImageInterface::LoadScene(const ParamMap& params)
{
    // Without its switch key the crop keeps its present values, so loading does not reset an
    // object already in use.
    if (params.contains(kCropKey))
        CropTable().Read(m_crop, params);
    U7DraftParam::Get(params, kMirrorKey, m_mirror);
    // A missing key leaves the flag alone; a stored "0" clears it but does not touch m_preCrop.
    if (U7DraftParam::Get(params, kPreCropKey, m_hasPreCrop) && m_hasPreCrop)
        PreCropTable().Read(m_preCrop, params);
    return true;
}

void U7ImageInterface::SaveScaleSameRatio(ParamMap& params, bool onlyIfChanged) const
{
    // The default is true, so with `onlyIfChanged` only a false is written.
    U7DraftParam::PutBool(params, onlyIfChanged, kScaleSameRatioKey, m_scaleSameRatio, true);
}

void U7ImageInterface::LoadScaleSameRatio(const ParamMap& params)
{
    LoadScaleSameRatio(U7DraftParam::Find(params, kScaleSameRatioKey));
}

void U7ImageInterface::LoadScaleSameRatio(const std::string* text)
{
    if (text)
        m_scaleSameRatio = U7DraftParam::FromText<bool>(*text);
}

void U7ImageInterface::serialize(QDataStream& stream) const
{
    StreamWriter write(stream);
    write(m_mirror);
    CropTable().Stream(m_crop, write);
    write(m_hasPreCrop);
    // The flag goes first, because the reader needs it to know whether values follow.
    if (m_hasPreCrop)
        PreCropTable().Stream(m_preCrop, write);
}

void U7ImageInterface::deserialize(QDataStream& stream)
{
    StreamReader read(stream);
    read(m_mirror);
    CropTable().Stream(m_crop, read);
    // A record may end after the crop; the pre-crop members then stay as they were.
    if (read.HasMore() && read(m_hasPreCrop) && m_hasPreCrop)
        PreCropTable().Stream(m_preCrop, read);
}
