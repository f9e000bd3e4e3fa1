#pragma once

#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/hwcontext.h>
}

/// What FFmpeg offers of hardware codecs. The `check` calls print their findings to standard output, for diagnosis.
/// This header pulls in FFmpeg: include it from source files only.
class HWDeviceChecker {
public:
    static void checkAvailableHWDevices();
    static void checkHWAccelForCodec(AVCodecID codecId);
    static bool checkIntelQSVSupport();
    static bool checkNVIDIASupport();

    /// The first type, up to a "none" entry, that FFmpeg was built with. The machine may still lack such a device.
    static AVHWDeviceType getBestHWDeviceType(const std::vector<AVHWDeviceType>& preferred);
    /// The first of the types that FFmpeg was built with and of which a device can be created here; "none" when the
    /// machine has none of them. Debian's FFmpeg is built with devices that few machines have, so the first type it
    /// was built with may be missing where a later one is there.
    static AVHWDeviceType FirstUsableType(const std::vector<AVHWDeviceType>& preferred);
    /// Whether a device of the type can be created here. Tried once per type, without a word in FFmpeg's log.
    static bool IsDeviceUsable(AVHWDeviceType type);
};
