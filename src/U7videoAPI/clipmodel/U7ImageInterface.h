#pragma once

#include "clipmodel/ImageParam.h"
#include "clipmodel/ParamMap.h"
#include "clipmodel/U7Image.h"
#include "foundation/U7Time.h"

#include <utility>

class QDataStream;

/// What every clip with a picture offers, and the crop, mirror and ratio lock that all of them carry.
class U7ImageInterface {
public:
    /// The crop as the crop dialog sets it, in pixels of a picture of `imageWidth` by `imageHeight`.
    struct CropConfig {
        bool enabled = false;
        int imageWidth = 0;
        int imageHeight = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        /// Degrees.
        int rotation = 0;
        /// The dialog's aspect preset; 0 is free.
        int rectType = 0;
        /// The zoom that goes with the rotation.
        float scale = 1.0f;

        /// The largest part of the box that has the crop's shape.
        ImageParam FitInto(ImageParam box) const;
        bool operator==(const CropConfig&) const = default;
    };

    /// Decodes and returns the picture at a timeline time; empty outside the clip.
    virtual U7Image GetKeyFrame(const U7Time& time) = 0;
    /// Makes the picture at a timeline time the current one.
    virtual void Preview(const U7Time& time) = 0;
    /// The current picture. It may share its pixels with a decoder: copy them to keep it.
    virtual U7Image GetPlayFrame() = 0;
    virtual U7Image GetFirstFrame() = 0;
    /// True for the kinds that the compositor draws from glyphs instead of from a picture.
    virtual bool IsGlRender() const = 0;
    /// The size the picture takes, before scaling, on a canvas of that size.
    virtual std::pair<int, int> GetImageSize(int canvasWidth, int canvasHeight) = 0;
    virtual ImageParam GetDefaultParam(int canvasWidth, int canvasHeight) = 0;

    /// Centred; a landscape medium takes the canvas's width, a portrait one its height.
    static ImageParam GetDefaultImageParam(int canvasWidth, int canvasHeight, int mediumWidth, int mediumHeight);

    /// Whether scale y follows scale x. Each clip kind stores it in its own records.
    bool IsScaleSameRatio() const { return m_scaleSameRatio; }
    void SetScaleSameRatio(bool locked) { m_scaleSameRatio = locked; }

    bool IsMirror() const { return m_mirror; }
    void SetMirror(bool mirror) { m_mirror = mirror; }

    const CropConfig& GetCrop() const { return m_crop; }
    void SetCrop(const CropConfig& crop) { m_crop = crop; }

    /// The placement from before the first crop, to which removing the crop returns.
    bool HasPreCropImageParam() const { return m_hasPreCrop; }
    const ImageParam& GetPreCropImageParam() const { return m_preCrop; }
    void SetPreCropImageParam(const ImageParam& param);
    void ClearPreCropImageParam();

    /// Mirror, crop and pre-crop placement as parameter keys. A missing key keeps the current value.
    void SaveScene(ParamMap& params, bool onlyIfChanged) const;
    bool LoadScene(const ParamMap& params);
    /// The ratio lock as the key kScaleSameRatioKey.
    static constexpr const char* kScaleSameRatioKey = "scale_same_ratio";
    void SaveScaleSameRatio(ParamMap& params, bool onlyIfChanged) const;
    void LoadScaleSameRatio(const ParamMap& params);
    /// The text of the key, found by the caller; null leaves the lock alone.
    void LoadScaleSameRatio(const std::string* text);

    void serialize(QDataStream& stream) const;
    void deserialize(QDataStream& stream);

protected:
    ~U7ImageInterface() = default;

    bool m_scaleSameRatio = true;

private:
    bool m_mirror = false;
    CropConfig m_crop;
    bool m_hasPreCrop = false;
    ImageParam m_preCrop;
};
