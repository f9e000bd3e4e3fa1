#include "media/U7VideoContext.h"

#include "foundation/SceneLock.h"
#include "media/DecoderPool.h"
#include "media/U7VideoContextImpl.h"
#include "media/VideoProbe.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

void ScaleOutput(VideoParam& param, int targetSize)
{
    const auto scaled = [](int value, int numerator, int denominator) {
        return static_cast<int>(static_cast<float>(value) * static_cast<float>(numerator) /
                                static_cast<float>(denominator));
    };
    const bool landscape = param.width > param.height;
    const int width = landscape ? scaled(targetSize, param.width, param.height) : scaled(targetSize, 16, 9);
    const int height = landscape ? targetSize : scaled(width, param.height, param.width);
    if (width >= 1 && height >= 1) {
        param.outputWidth = width;
        param.outputHeight = height;
    }
}

} // namespace

/// Where the context stands in its file. It outlasts the decoder, which belongs to the pool.
class U7VideoContext::Playhead {
public:
    Playhead(const QString& path, const VideoParam& param) : m_path(path), m_param(param) {}
    ~Playhead()
    {
        if (const auto decoder = m_decoder.lock())
            DecoderPool::Shared().Remove(decoder);
    }
    Q_DISABLE_COPY_MOVE(Playhead)

    bool IsSet() const { return m_positionMs.has_value(); }
    std::optional<std::int64_t> Position() const { return m_positionMs; }
    bool Holds() const { return m_reached && !m_decoder.expired(); }
    bool StandsAt(std::int64_t ms) const { return m_positionMs == ms && (Holds() || m_unreachable); }
    /// The decoder as it stands, if it is open.
    DecoderPool::Decoder Open() const { return m_decoder.lock(); }
    /// Whether the last open failed on a file that is there: one changed since it was described, such as one cut short
    /// before its index. A file that is gone is a lost clip's, and is not read at all.
    bool FailedOnFile() const { return m_failedOnFile; }

    void Set(std::int64_t ms)
    {
        if (m_positionMs && ms != *m_positionMs) {
            const bool playing = ms > *m_positionMs && ms - kLongestPlayStepMs <= *m_positionMs;
            m_lossesWhilePlaying = playing ? m_lossesWhilePlaying + m_decoder.expired() : 0;
        }
        m_positionMs = ms;
        m_reached = false;
        m_unreachable = false;
    }

    bool SetToKeyFrame(std::int64_t ms)
    {
        const auto decoder = Acquire();
        if (!decoder)
            return false;
        decoder->GetKeyFrameOrigin(ms);
        m_positionMs = decoder->Current().timeMs;
        m_reached = true;
        return !decoder->PlayEnd();
    }

    /// The decoder, standing on the frame at the position; null without a position or when the file is gone.
    DecoderPool::Decoder Reach()
    {
        auto decoder = m_positionMs ? Acquire() : nullptr;
        m_unreachable = m_positionMs && !decoder;
        if (decoder && !std::exchange(m_reached, true))
            decoder->Play(*m_positionMs);
        return decoder;
    }

private:
    static constexpr std::int64_t kLongestPlayStepMs = 250;
    static constexpr int kLossesInACrowd = 2;

    DecoderPool::Decoder Acquire()
    {
        if (auto open = m_decoder.lock()) {
            DecoderPool::Shared().MarkUsed(open);
            return open;
        }
        auto decoder = DecoderPool::Shared().Claim(m_path, m_param);
        if (!decoder) {
            decoder = std::make_shared<U7VideoContextImpl>(m_path, m_param);
            m_failedOnFile = !decoder->IsOpen() && FileStamp::Of(m_path).isFile;
            if (!decoder->IsOpen())
                return nullptr;
            const bool crowded = m_lossesWhilePlaying >= kLossesInACrowd;
            DecoderPool::Shared().Add(decoder, crowded ? DecoderPool::kCrowdedLimit : DecoderPool::kUsualLimit);
        }
        // Open again, whichever way: a failure before says nothing once this decoder closes for being idle.
        m_failedOnFile = false;
        m_decoder = decoder;
        m_reached = false;
        return decoder;
    }

    QString m_path;
    VideoParam m_param;
    std::weak_ptr<U7VideoContextImpl> m_decoder;
    std::optional<std::int64_t> m_positionMs;
    bool m_reached = false;
    /// The position was tried and no decoder could be had for it.
    bool m_unreachable = false;
    int m_lossesWhilePlaying = 0; ///< How often the decoder was closed between one frame and the next.
    bool m_failedOnFile = false;
};

void U7VideoContext::DecodeAhead(const QString& path, std::int64_t ms)
{
    // Before the open: a file changed meanwhile is then another version than the one taken.
    const FileStamp stamp = FileStamp::Of(path);
    const std::optional<VideoParam> param = VideoProbe::Describe(path);
    if (!param)
        return;
    auto decoder = std::make_shared<U7VideoContextImpl>(path, *param);
    if (!decoder->IsOpen())
        return;
    decoder->Play(ms);
    DecoderPool::Shared().Offer(decoder, stamp);
}

void U7VideoContext::CloseDecodedAhead()
{
    DecoderPool::Shared().CloseOffered();
}

U7VideoContext::U7VideoContext() = default;
U7VideoContext::~U7VideoContext() = default;

bool U7VideoContext::Initialize(const QString& path, int targetSize, bool /*forceSoftware*/)
{
    Unitialize();
    // Before the description: a file changed meanwhile is then another version than the one described.
    m_stamp = FileStamp::Of(path);
    m_recordedMs = 0;
    m_versionCheckedAtMs.reset();
    m_unsteadyLooks = 0;
    const std::optional<VideoParam> param = VideoProbe::Describe(path);
    m_path = path;
    m_param = param.value_or(VideoParam{});
    if (!param)
        return false;
    ScaleOutput(m_param, targetSize);
    m_playhead = std::make_unique<Playhead>(m_path, m_param);
    return true;
}

void U7VideoContext::Unitialize()
{
    m_playhead.reset();
}

bool U7VideoContext::Initialized() const
{
    return m_playhead != nullptr;
}

void U7VideoContext::SetFormatConvertByOpenGL(bool enabled)
{
    m_gpuConversion = enabled;
}

QString U7VideoContext::GetFilePath() const
{
    return m_path;
}

const VideoParam& U7VideoContext::GetVideoParam() const
{
    return m_param;
}

std::int64_t U7VideoContext::GetDuration() const
{
    return m_param.durationMs;
}

std::int64_t U7VideoContext::GetFrameDurationMs() const
{
    return VideoProbe::FrameDurationMs(m_param);
}

int U7VideoContext::GetKeyFrameNum() const
{
    return Initialized() ? VideoProbe::CountKeyFrames(m_path) : 0;
}

void U7VideoContext::Play(std::int64_t ms)
{
    if (!m_playhead)
        return;
    m_playhead->Set(ms);
    m_playhead->Reach();
}

void U7VideoContext::SetPlayPos(std::int64_t ms)
{
    if (m_playhead)
        m_playhead->Set(m_param.durationMs > 0 ? std::min(ms, m_param.durationMs - 1) : ms);
}

bool U7VideoContext::StandsAt(std::int64_t ms) const
{
    return m_playhead && m_playhead->StandsAt(ms);
}

bool U7VideoContext::HoldsFrame() const
{
    return m_playhead && m_playhead->Holds();
}

bool U7VideoContext::GetKeyFrame(std::int64_t ms, bool convert)
{
    return m_playhead && m_playhead->SetToKeyFrame(ms) && (!convert || EnsureCpuPlayFrame());
}

std::shared_ptr<U7VideoContextImpl> U7VideoContext::Decoder() const
{
    return m_playhead ? m_playhead->Reach() : nullptr;
}

bool U7VideoContext::PlayEnd() const
{
    if (m_playhead && !m_playhead->IsSet())
        return false;
    const auto decoder = Decoder();
    return !decoder || decoder->PlayEnd();
}

bool U7VideoContext::ReadFailed() const
{
    std::optional<VersionLook> look = VersionLookDue();
    if (look)
        look->Make();
    return ReadFailed(look);
}

std::optional<U7VideoContext::VersionLook> U7VideoContext::VersionLookDue() const
{
    const auto decoder = m_playhead ? m_playhead->Open() : nullptr;
    if (!decoder || decoder->ReadFailed())
        return std::nullopt;
    // A file replaced by a shorter one would otherwise hold its last frame for the rest of the clip, or, read through
    // a decoder opened on the version before, give what lies where that one's frames were. It is looked at when the
    // frames end and every so often on the way, not at every frame.
    // Describing the file again opens it, which is not done under a scene's lock, as the sound's plan asks there: the
    // frame's own asking, without the lock, looks.
    const std::optional<std::int64_t> position = m_playhead->Position();
    if (!position || !scene_waits::SlowWorkAllowedHere())
        return std::nullopt;
    const std::optional<std::int64_t> checked = std::exchange(m_versionCheckedAtMs, *position);
    const bool due =
        decoder->PlayEnd() || !checked || *position < *checked || *position - *checked >= kVersionCheckEveryMs;
    if (!due) {
        m_versionCheckedAtMs = checked;
        return std::nullopt;
    }
    return VersionLook{.path = m_path, .described = m_stamp};
}

void U7VideoContext::VersionLook::Make()
{
    found = FileStamp::Of(path);
    // A file that is gone is a lost clip's, which is not read at all.
    if (found == described || !found.isFile) {
        steady = true;
        return;
    }
    now = VideoProbe::Describe(path);
    steady = FileStamp::Of(path) == found;
}

bool U7VideoContext::ReadFailed(const std::optional<VersionLook>& look) const
{
    if (!m_playhead)
        return false;
    const auto decoder = m_playhead->Open();
    if (!decoder)
        return m_playhead->FailedOnFile();
    if (decoder->ReadFailed())
        return true;
    const std::optional<std::int64_t> position = m_playhead->Position();
    if (!look || !position || look->path != m_path || look->described != m_stamp)
        return false;
    // A file that changed during the look may have been described half written; it is looked at again at once. One
    // that something goes on changing never holds still, though, and would pass for good to the film's end: after a
    // few such looks in a row, the latest is taken as it stands.
    if (!look->steady && ++m_unsteadyLooks < kUnsteadyLooksAtMost) {
        m_versionCheckedAtMs.reset();
        return false;
    }
    m_unsteadyLooks = 0;
    return EndsBefore(*look, *position);
}

bool U7VideoContext::EndsBefore(const VersionLook& look, std::int64_t ms) const
{
    if (!look.found.isFile)
        return false;
    // An unchanged file is the version described at the open, which may be shorter already than the length recorded
    // before it.
    const std::optional<VideoParam> now = look.found == m_stamp ? std::optional<VideoParam>(m_param) : look.now;
    if (!now)
        return true;
    // As short as before, give or take the rounding of a length to its frames: a clip may hold its last frame that
    // long.
    constexpr std::int64_t kFramesOfRounding = 2;
    const std::int64_t tolerance = kFramesOfRounding * VideoProbe::FrameDurationMs(*now);
    const std::int64_t described = std::max(m_param.durationMs, m_recordedMs);
    return now->durationMs + tolerance < std::min(described, ms + 1);
}

VideoFramePlanes U7VideoContext::GetFramePlanes() const
{
    const auto decoder = m_gpuConversion ? Decoder() : nullptr;
    return decoder ? decoder->Current().Planes() : VideoFramePlanes{};
}

U7Image U7VideoContext::GetPlayFrame() const
{
    const auto decoder = Decoder();
    return decoder ? decoder->Image() : U7Image{};
}

QImage U7VideoContext::CopyPlayFrame() const
{
    return GetPlayFrame().ToQImage();
}

bool U7VideoContext::EnsureCpuPlayFrame(std::int64_t /*ms*/)
{
    return !GetPlayFrame().IsEmpty();
}

std::int64_t U7VideoContext::GetPlayFrameTime() const
{
    const std::int64_t imageTime = GetPlayImageTime();
    return imageTime >= 0 && PlayEnd() ? std::max(imageTime, m_param.durationMs) : imageTime;
}

std::int64_t U7VideoContext::GetPlayImageTime() const
{
    const auto decoder = Decoder();
    return decoder ? decoder->Current().timeMs : -1;
}

std::vector<QImage> U7VideoContext::GetPreview(std::int64_t ms, int /*count*/, int width, int height)
{
    if (ms > m_param.durationMs || !GetKeyFrame(ms, true))
        return {};
    return {CopyPlayFrame().scaled(width, height)};
}

int U7VideoContext::OpenDecoderCount()
{
    return static_cast<int>(DecoderPool::Shared().Size());
}
