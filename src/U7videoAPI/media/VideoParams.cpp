/*
 * Works out pixel sizes, display names and the working divider for a picture. The byte count of a
 * channel is the base of the others: it is 0 for an unknown format, which makes the bytes per
 * pixel 0 and the parameters invalid.
 */
#include "media/VideoParams.h"

#include <cmath>

bool VideoParams::is_valid() const
{
    return width >= 1 && height >= 1 && channelCount >= 1 && GetBytesPerChannel(format) > 0;
}

int VideoParams::GetBytesPerChannel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Unsigned8: return 1;
    case PixelFormat::Unsigned16:
    case PixelFormat::Float16: return 2;
    case PixelFormat::Float32: return 4;
    default: return 0;
    }
}

int VideoParams::GetBytesPerPixel(PixelFormat format, int channels)
{
    return GetBytesPerChannel(format) * channels;
}

QString VideoParams::GetFormatName(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Unsigned8: return tr("8-bit");
    case PixelFormat::Unsigned16: return tr("16-bit Integer");
    case PixelFormat::Float16: return tr("Half-Float (16-bit)");
    case PixelFormat::Float32: return tr("Full-Float (32-bit)");
    default: return tr("Unknown (0x%1)").arg(static_cast<int>(format), 0, 16);
    }
}

QString VideoParams::GetNameForDivider(int divider)
{
    return divider == 1 ? tr("Full") : tr("1/%1").arg(divider);
}

int VideoParams::generate_auto_divider(std::int64_t width, std::int64_t height)
{
    // Widths and heights shrink by the divider, the area by its square, hence the root: 3840 x
    // 2160 has 9 times the pixels of 1280 x 720 and gets 3. The factors become doubles first, so
    // the product cannot overflow.
    const double wanted = std::sqrt(static_cast<double>(width) * static_cast<double>(height) / (1280 * 720));
    int best = kSupportedDividers.front();
    for (const int divider : kSupportedDividers) {
        // On a tie the larger divider wins: 1920 x 1080 wants 1.5, as near to 1 as to 2, and gets
        // 2.
        if (std::abs(divider - wanted) <= std::abs(best - wanted))
            best = divider;
    }
    return best;
}
