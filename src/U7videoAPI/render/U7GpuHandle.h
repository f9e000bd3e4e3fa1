#pragma once

#include <cstdint>

/// Names one GPU object of a render device or a shader catalog. A plain value: it owns nothing, and means
/// nothing to any device but the one that issued it.
struct U7GpuHandle {
    enum class Kind : std::uint8_t { None = 0, Texture = 1, RenderTarget = 2, Buffer = 3, Program = 4 };

    std::uint64_t id = 0;
    Kind kind = Kind::None;

    /// False for the empty handle.
    explicit operator bool() const { return id != 0; }
    bool operator==(const U7GpuHandle&) const = default;
};
