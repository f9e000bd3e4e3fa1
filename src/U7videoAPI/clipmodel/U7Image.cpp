#include "clipmodel/U7Image.h"

#include <QImage>

#include <cstdlib>
#include <cstring>

U7Image U7Image::FromQImage(const QImage& image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    U7Image result;
    result.Initialize(rgba.width(), rgba.height());
    // Row by row, because an image over foreign memory may be padded.
    const auto rowBytes = static_cast<std::size_t>(result.Width()) * PPB();
    for (int y = 0; y < result.Height(); ++y)
        std::memcpy(result.Data() + y * rowBytes, rgba.constScanLine(y), rowBytes);
    return result;
}

QImage U7Image::ToQImage() const
{
    return IsEmpty() ? QImage() : QImage(Data(), m_width, m_height, QImage::Format_RGBA8888).copy();
}

void U7Image::Initialize(int width, int height, const void* pixels)
{
    if (width < 1 || height < 1) {
        *this = U7Image();
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * PPB();
    if (!m_pixels || static_cast<std::size_t>(DataLength()) < bytes) {
        // calloc gets large blocks from the system already zeroed, so a frame is not written twice.
        auto* buffer = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
        if (!buffer) {
            *this = U7Image();
            return;
        }
        m_pixels.reset(buffer, std::free);
    }
    m_width = width;
    m_height = height;
    if (pixels)
        std::memmove(m_pixels.get(), pixels, bytes);
}
