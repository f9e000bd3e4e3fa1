/*
 * Tells which hardware device types FFmpeg was built with, and which of them this machine can
 * really create. The first question is answered by listing types, the second by creating a device
 * and freeing it. IsDeviceUsable remembers its answers for the life of the process, and the vendor
 * checks and FirstUsableType rely on it, while checkAvailableHWDevices tries every built-in type
 * afresh.
 */
#include "media/HWDeviceChecker.h"

#include "foundation/ffmpeg/Handles.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <mutex>

namespace av = u7video::av;

namespace {

std::vector<AVHWDeviceType> BuiltInTypes()
{
    std::vector<AVHWDeviceType> types;
    // The "none" type both starts FFmpeg's iteration and marks its end.
    for (AVHWDeviceType type = AV_HWDEVICE_TYPE_NONE;
         (type = av_hwdevice_iterate_types(type)) != AV_HWDEVICE_TYPE_NONE;)
        types.push_back(type);
    return types;
}

/// FFmpeg's result for creating a device, which is freed again.
int TryDevice(AVHWDeviceType type)
{
    AVBufferRef* device = nullptr;
    const int result = av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0);
    // Does nothing when creation failed and the pointer is still null, so both outcomes share this
    // path.
    av_buffer_unref(&device);
    return result;
}

bool ReportSupport(const char* label, AVHWDeviceType type)
{
    const bool available = HWDeviceChecker::IsDeviceUsable(type);
    std::cout << label << " support: " << (available ? "Available" : "Not available") << '\n';
    return available;
}

const char* MethodOf(const AVCodecHWConfig& config)
{
    // The methods are bit flags and several can be set. The first match wins, so a configuration
    // with both flags is reported as "via hw device".
    if (config.methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX)
        return "Supported via hw device";
    if (config.methods & AV_CODEC_HW_CONFIG_METHOD_HW_FRAMES_CTX)
        return "Supported via hw frames";
    return "Supported via other methods";
}

} // namespace

void HWDeviceChecker::checkAvailableHWDevices()
{
    std::cout << "Available Hardware Devices:\n";
    for (const AVHWDeviceType type : BuiltInTypes()) {
        // Goes past the remembered answers because the error code is needed for the text.
        const int result = TryDevice(type);
        std::cout << "- " << av_hwdevice_get_type_name(type) << ": "
                  << (result >= 0 ? "Available" : "Not available (" + av::ErrorText(result).toStdString() + ")")
                  << '\n';
    }
}

void HWDeviceChecker::checkHWAccelForCodec(AVCodecID codecId)
{
    const AVCodec* decoder = avcodec_find_decoder(codecId);
    if (!decoder) {
        std::cout << "Codec not found\n";
        return;
    }
    std::cout << "\nHardware acceleration support for " << decoder->name << ":\n";
    for (int index = 0; const AVCodecHWConfig* config = avcodec_get_hw_config(decoder, index); ++index) {
        // Null for a configuration without a device type, and a null pointer must not be streamed.
        const char* name = av_hwdevice_get_type_name(config->device_type);
        std::cout << "- " << (name ? name : "none") << ": " << MethodOf(*config) << '\n';
    }
}

bool HWDeviceChecker::checkIntelQSVSupport()
{
    return ReportSupport("Intel QSV", AV_HWDEVICE_TYPE_QSV);
}

bool HWDeviceChecker::checkNVIDIASupport()
{
    return ReportSupport("NVIDIA GPU", AV_HWDEVICE_TYPE_CUDA);
}

AVHWDeviceType HWDeviceChecker::getBestHWDeviceType(const std::vector<AVHWDeviceType>& preferred)
{
    // Entries from the first "none" onwards are ignored: of CUDA, none, QSV only CUDA counts.
    // Without a "none" the whole list does.
    const auto end = std::ranges::find(preferred, AV_HWDEVICE_TYPE_NONE);
    const std::vector<AVHWDeviceType> builtIn = BuiltInTypes();
    // Follows the caller's order of preference, not FFmpeg's, and returns `end` when nothing
    // matches.
    const auto best = std::find_first_of(preferred.begin(), end, builtIn.begin(), builtIn.end());
    return best == end ? AV_HWDEVICE_TYPE_NONE : *best;
}

AVHWDeviceType HWDeviceChecker::FirstUsableType(const std::vector<AVHWDeviceType>& preferred)
{
    for (const AVHWDeviceType type : preferred) {
        if (type == AV_HWDEVICE_TYPE_NONE)
            break;
        // The one-element list merely asks whether the type is built in, which spares the attempt
        // to create a device. If QSV and CUDA are both built in but only a CUDA device can be
        // created, getBestHWDeviceType picks QSV from that list and this picks CUDA.
        if (getBestHWDeviceType({type}) == type && IsDeviceUsable(type))
            return type;
    }
    return AV_HWDEVICE_TYPE_NONE;
}

bool HWDeviceChecker::IsDeviceUsable(AVHWDeviceType type)
{
    static std::mutex mutex;
    static std::map<AVHWDeviceType, bool> answers;
    const std::lock_guard lock(mutex);
    // A new entry starts as false. The lock is held throughout the attempt, so that no other
    // thread takes this for the answer.
    const auto [answer, firstTime] = answers.try_emplace(type);
    if (firstTime) {
        // The log level is global to FFmpeg, so the earlier one is put back after the attempt.
        const int level = av_log_get_level();
        av_log_set_level(AV_LOG_QUIET);
        answer->second = TryDevice(type) >= 0;
        av_log_set_level(level);
    }
    return answer->second;
}
