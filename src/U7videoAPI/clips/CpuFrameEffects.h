#pragma once

#include "clipmodel/U7Image.h"

#include <cstdint>
#include <functional>

/// The picture that a video or sticker hands the compositor while effects work on it on the processor (hidden faces),
/// with the last result kept: the same source picture at the same time under the same key is processed once, and the
/// compositor, which knows a picture by its pixels' address, uploads it once. One for each clip, used with the scene
/// locked, on the thread that draws.
class CpuFrameEffects {
public:
    /// `effects` makes the result; it runs only when the picture, its time or the key differ from the last call's.
    U7Image Apply(const U7Image& frame, std::int64_t frameTime, std::uint64_t key,
                  const std::function<U7Image(const U7Image&)>& effects);

private:
    U7Image m_result;
    std::uint64_t m_key = 0;
    const std::uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::int64_t m_frameTime = -1;
    bool m_valid = false;
};
