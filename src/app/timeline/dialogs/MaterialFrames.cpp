/*
 * Fetches single frames of a clip's material from whichever decoder Open() set up for the clip's
 * type. At most one of the two decoders exists at a time, and At() and VideoDurationMs() go by
 * which one it is.
 */
#include "timeline/dialogs/MaterialFrames.h"

#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/U7TrackClip.h"
#include "media/AnimatedImage.h"
#include "media/U7VideoContext.h"

MaterialFrames::MaterialFrames() = default;
MaterialFrames::~MaterialFrames() = default;

bool MaterialFrames::Open(const U7TrackClip& clip)
{
    // Both go first, so a failed open or another kind of clip leaves no frames of the previous
    // one.
    m_video.reset();
    m_sticker.reset();
    const QString path = CloudMediaManager::GetInstance().TryGetLocalFilePath(&clip.GetMaterial(), false);
    if (clip.GetType() == ResourceType::Decal) {
        m_sticker = AnimatedImage::Open(path);
    } else if (clip.GetType() == ResourceType::Video) {
        m_video = std::make_unique<U7VideoContext>();
        m_video->SetFormatConvertByOpenGL(false);
        if (!m_video->Initialize(path))
            m_video.reset();
    }
    return m_video || m_sticker;
}

QImage MaterialFrames::At(const U7Time& time)
{
    if (m_sticker)
        return m_sticker->Frame(m_sticker->FrameIndexAt(time.toNormalTime()));
    if (!m_video)
        return {};
    m_video->SetPlayPos(time.toNormalTime());
    return m_video->CopyPlayFrame();
}

std::int64_t MaterialFrames::VideoDurationMs() const
{
    return m_video ? m_video->GetDuration() : 0;
}
