#include "playback/export/U7VideoEncode.h"

#include "media/HWDeviceChecker.h"
#include "playback/export/U7VideoEncodeImpl.h"

#include <QFileInfo>

namespace {

/// NVENC on an NVIDIA card, else Intel's encoder; null on a machine with neither.
std::unique_ptr<U7VideoEncodeImpl> HardwareEncoder()
{
    switch (HWDeviceChecker::FirstUsableType({AV_HWDEVICE_TYPE_CUDA, AV_HWDEVICE_TYPE_QSV})) {
    case AV_HWDEVICE_TYPE_CUDA: return std::make_unique<U7VideoEncodeCudaImpl>();
    case AV_HWDEVICE_TYPE_QSV: return std::make_unique<U7VideoEncodeQsvImpl>();
    default: return nullptr;
    }
}

} // namespace

// A film may go into any folder, which nothing else may ever write into again to clear what a killed export left.
U7VideoEncode::U7VideoEncode(const QString& path) : m_path(path), m_file(path) {}

U7VideoEncode::~U7VideoEncode() = default;

bool U7VideoEncode::Initialize(const U7ExportSetting& settings, const U7Image& cover, int width, int height,
                               std::int64_t bitrate)
{
    // Renaming would put the film in the place of a folder, a device or a file that is protected.
    const QFileInfo target(m_path);
    if (target.fileName().isEmpty() || (target.exists() && !(target.isFile() && target.isWritable())))
        return false;

    const auto open = [&](std::unique_ptr<U7VideoEncodeImpl> impl) {
        if (impl && impl->Initialize(m_file.Path(), {settings, width, height, bitrate}, cover))
            m_impl = std::move(impl);
        return m_impl != nullptr;
    };
    return open(HardwareEncoder()) || open(std::make_unique<U7VideoEncodeSoftImpl>());
}

bool U7VideoEncode::WriteVideo(const std::uint8_t* rgba, bool bottomRowFirst, const VideoFramePlanes* underlay,
                               const std::vector<PlacedFramePlanes>& insets, const std::optional<QRect>& within)
{
    return m_impl && rgba && m_impl->WriteVideo(rgba, bottomRowFirst, underlay, insets, within);
}

bool U7VideoEncode::TakesUnderlay(const VideoFramePlanes& picture) const
{
    return m_impl && m_impl->TakesUnderlay(picture);
}

bool U7VideoEncode::TakesInset(const VideoFramePlanes& picture) const
{
    return m_impl && m_impl->TakesInset(picture);
}

VideoFramePlanes U7VideoEncode::MixPictures(const VideoFramePlanes& from, const VideoFramePlanes& to, double incoming)
{
    return m_impl ? m_impl->MixPictures(from, to, incoming) : VideoFramePlanes();
}

bool U7VideoEncode::WriteVideo(const VideoFramePlanes& picture, const std::vector<PlacedFramePlanes>& insets)
{
    return m_impl && m_impl->WriteVideo(picture, insets);
}

bool U7VideoEncode::WriteRemainVideo()
{
    return m_impl && m_impl->WriteRemainVideo();
}

bool U7VideoEncode::WriteAudio(const U7Audio& block)
{
    return m_impl && m_impl->WriteAudio(block);
}

bool U7VideoEncode::WriteRemainAudio()
{
    return m_impl && m_impl->WriteRemainAudio();
}

bool U7VideoEncode::Close()
{
    return m_impl && std::exchange(m_impl, nullptr)->Close() && m_file.Commit();
}
