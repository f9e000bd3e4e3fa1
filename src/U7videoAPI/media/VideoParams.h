#pragma once

#include <QCoreApplication>
#include <QString>

#include <array>
#include <cstdint>

/// The type of one channel of a pixel.
enum class PixelFormat : std::int32_t { Invalid = 0, Unsigned8 = 1, Unsigned16 = 2, Float16 = 3, Float32 = 4 };

/// The shape of a picture's pixels, and the divider at which it is worked on.
struct VideoParams {
    static constexpr std::array kSupportedDividers{1, 2, 3, 4, 6, 8, 12, 16};

    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Invalid;
    int channelCount = 0;
    int divider = 1;

    bool operator==(const VideoParams&) const = default;
    bool is_valid() const;

    static int GetBytesPerChannel(PixelFormat format);
    static int GetBytesPerPixel(PixelFormat format, int channels);
    static QString GetFormatName(PixelFormat format);
    static QString GetNameForDivider(int divider);
    /// The supported divider that brings a picture nearest to 1280 x 720.
    static int generate_auto_divider(std::int64_t width, std::int64_t height);

    Q_DECLARE_TR_FUNCTIONS(VideoParams)
};
