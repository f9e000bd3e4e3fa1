#pragma once

#include "foundation/ffmpeg/Scaler.h"
#include "media/VideoFramePlanes.h"

#include <QSize>

#include <vector>

class U7Image;

/// One frame as it came out of the decoder. Copies share it; nobody changes it.
struct DecodedFrame {
    std::shared_ptr<const AVFrame> pixels;
    std::int64_t timeMs = -1;
    std::uint64_t serial = 0;
    int clockwiseTurn = 0;

    explicit operator bool() const { return pixels != nullptr; }

    /// False unless the GPU can convert the pixel format.
    VideoFramePlanes Planes() const;
};

/// Turns decoded frames into upright RGBA images on the CPU.
class RgbaConverter {
public:
    /// `size` is that of the upright image.
    bool Convert(const DecodedFrame& frame, QSize size, U7Image& image);

private:
    u7video::av::Scaler m_scaler;
    std::vector<std::uint32_t> m_unturned;
};
