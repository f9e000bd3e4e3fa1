#pragma once

#include <cstdint>

namespace u7video::av {

/// How a picture's colour meets the colour below it: a clip's blend modes, whose numbers drafts store. Each but
/// `Normal` takes the two colours in RGB, channel by channel, the picture's as `s` and the one below as `b`, all in 0
/// to 1.
enum class PictureBlend : std::int32_t {
    Normal,
    Lighten,
    Screen,
    Darken,
    Overlay,
    HardLight,
    SoftLight,
    ColorBurn,
    LinearBurn,
    ColorDodge,
    Multiply,
};

} // namespace u7video::av
