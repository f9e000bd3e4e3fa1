#pragma once

#include "foundation/ColorMatrix.h"
#include "foundation/ffmpeg/PictureBlend.h"

#include <array>
#include <cstdint>
#include <memory>

/// A decoded frame as the decoder left it, ready for upload. The pixels never change and stay valid for as long as
/// any copy of this value lives, on any thread.
struct VideoFramePlanes {
    enum class Layout {
        None, ///< No frame, or one that only the CPU can convert: draw the decoder's RGBA image instead.
        Yuv,  ///< Three planes of one channel.
        Rgba, ///< One plane of four channels, not premultiplied.
    };

    struct Plane {
        const std::uint8_t* data = nullptr; ///< The top row.
        int stride = 0;                     ///< In bytes; positive, and a whole number of pixels.
        int width = 0;
        int height = 0;
    };

    Layout layout = Layout::None;
    std::array<Plane, 3> planes{};
    /// The frame's own size before it is turned. It may change in the middle of a stream.
    int width = 0;
    int height = 0;
    /// 8, 10 or 12 for YUV; 8 or 16 for RGBA. Above 8 a sample is the low bits of a little-endian 16-bit word.
    int bitsPerSample = 8;
    ColorMatrix matrix = ColorMatrix::Bt601;
    bool fullRange = false;
    /// How far to turn the picture clockwise to show it upright: 0, 90, 180 or 270.
    int rotation = 0;
    /// Differs for every decoded frame of the process: the same serial needs no new upload.
    std::uint64_t serial = 0;
    std::shared_ptr<const void> owner;

    explicit operator bool() const { return layout != Layout::None; }
    int BytesPerSample() const { return bitsPerSample > 8 ? 2 : 1; }
};

/// A decoded picture stretched over a rectangle of a frame. The edges are in the frame's pixels, x to the right and the
/// top row first; they may fall within pixels, and beyond the frame. Below an `opacity` of 1 it is mixed with what lies
/// below it by that share; in a `blend` other than the normal one, the two colours blended are what is mixed in.
struct PlacedFramePlanes {
    VideoFramePlanes picture;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double opacity = 1;
    u7video::av::PictureBlend blend = u7video::av::PictureBlend::Normal;
};
