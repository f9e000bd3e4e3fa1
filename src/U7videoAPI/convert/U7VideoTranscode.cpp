/*
 * Tries a job on usable CUDA or Quick Sync hardware first and on FFmpeg's software codecs
 * otherwise, with this object itself serving as the settings that the attempt reads.
 */
#include "convert/U7VideoTranscode.h"

#include "convert/U7VideoTranscodeImpl.h"
#include "media/HWDeviceChecker.h"

namespace {

/// Null on a machine without such hardware.
std::unique_ptr<U7VideoTranscodeImpl> MakeHardwareImpl()
{
    const AVHWDeviceType type = HWDeviceChecker::FirstUsableType({AV_HWDEVICE_TYPE_CUDA, AV_HWDEVICE_TYPE_QSV});
    if (type == AV_HWDEVICE_TYPE_NONE)
        return nullptr;
    if (type == AV_HWDEVICE_TYPE_CUDA)
        return std::make_unique<U7VideoTranscodeCudaImpl>();
    return std::make_unique<U7VideoTranscodeQsvImpl>();
}

} // namespace

U7VideoTranscode::U7VideoTranscode(const QString& source, const QString& destination)
    : sourcePath(source), destinationPath(destination)
{
}

bool U7VideoTranscode::Transcode()
{
    std::unique_ptr<U7VideoTranscodeImpl> impl = MakeHardwareImpl();
    // Only a failed Initialize leads to the software attempt; a failure later, in Transcode, is
    // final.
    if (!impl || !impl->Initialize(*this)) {
        impl = std::make_unique<U7VideoTranscodeSoftImpl>();
        if (!impl->Initialize(*this))
            return false;
    }
    // Stored before encoding, so the extension is there even after a failed run.
    destinationPath = impl->OutputPath();
    return impl->Transcode();
}
