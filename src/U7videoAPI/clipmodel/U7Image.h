#pragma once

#include <cstdint>
#include <memory>

class QImage;

/// An RGBA picture: rows top to bottom, no padding. Copies share the pixels, which no lock protects.
class U7Image {
public:
    /// A copy of `image`'s pixels with straight alpha.
    static U7Image FromQImage(const QImage& image);
    /// A copy of the pixels; null for an empty image.
    QImage ToQImage() const;

    /// Sets the size and, when given, copies `pixels`. A buffer that is large enough is written in place, so copies
    /// of this image see the change; a new buffer starts as zeros. A size below 1, or no memory, empties the image.
    void Initialize(int width, int height, const void* pixels = nullptr);

    bool IsEmpty() const { return !m_pixels; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::uint8_t* Data() { return m_pixels.get(); }
    const std::uint8_t* Data() const { return m_pixels.get(); }
    std::int64_t DataLength() const { return std::int64_t{m_width} * m_height * PPB(); }
    /// Bytes per pixel.
    static constexpr int PPB() { return 4; }

private:
    int m_width = 0;
    int m_height = 0;
    std::shared_ptr<std::uint8_t[]> m_pixels;
};
