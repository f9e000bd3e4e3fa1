#include "media/AnimatedImage.h"

#include "PlatformOpen.h"

#include "foundation/U7ImageUtility.h"

#include <QImageReader>

#include <algorithm>

namespace {

constexpr qsizetype kMaxKeptBytes = qsizetype{64} << 20;

} // namespace

AnimatedImage::AnimatedImage(QString path) : m_path(std::move(path)) {}

AnimatedImage::~AnimatedImage() = default;

std::unique_ptr<AnimatedImage> AnimatedImage::Open(const QString& path, int fallbackDelayMs)
{
    std::unique_ptr<AnimatedImage> image(new AnimatedImage(path));
    if (path.isEmpty() || !image->Scan(fallbackDelayMs))
        return nullptr;
    return image;
}

// A frame's delay is known only once the frame is decoded, so this goes through the whole file.
bool AnimatedImage::Scan(int fallbackDelayMs)
{
    Rewind();
    m_still = !m_reader->supportsAnimation();
    const int count = m_still ? 1 : std::max(m_reader->imageCount(), 1);

    qsizetype bytes = 0;
    std::int64_t end = 0;
    for (int i = 0; i < count; ++i) {
        QImage frame = ReadNext();
        if (frame.isNull())
            break;
        if (i == 0)
            m_size = frame.size();
        const int delay = m_still ? 0 : m_reader->nextImageDelay();
        end += delay > 0 ? delay : fallbackDelayMs;
        m_frameEnds.push_back(end);

        bytes += frame.sizeInBytes();
        if (count == 1 || bytes <= kMaxKeptBytes)
            m_frames.push_back(std::move(frame));
        else
            m_frames.clear();
    }
    m_reader.reset();
    m_file.reset();
    return !m_frameEnds.empty();
}

void AnimatedImage::Rewind()
{
    // Opened again each time, through a descriptor that looks at what it opened: what is not a regular file (a pipe
    // that nobody writes) is not read at all.
    m_reader.reset();
    m_file = platform::OpenForReading(m_path);
    m_reader = std::make_unique<QImageReader>(m_file.get());
    m_reader->setAutoTransform(true);
    U7ImageUtility::FitLargePicture(*m_reader);
    m_lastReadIndex = -1;
}

QImage AnimatedImage::ReadNext()
{
    ++m_lastReadIndex;
    return m_reader->read().convertToFormat(QImage::Format_RGBA8888);
}

int AnimatedImage::FrameIndexAt(std::int64_t ms) const
{
    if (ms < 0 || Length() <= 0)
        return 0;
    return static_cast<int>(std::ranges::upper_bound(m_frameEnds, ms % Length()) - m_frameEnds.begin());
}

QImage AnimatedImage::Frame(int index)
{
    index = std::clamp(index, 0, FrameCount() - 1);
    if (!m_frames.empty())
        return m_frames[static_cast<std::size_t>(index)];

    // Each frame is painted over the ones before it, so the only way back is from the start.
    if (!m_reader || index < m_lastReadIndex)
        Rewind();
    while (m_lastReadIndex < index)
        m_lastRead = ReadNext();
    return m_lastRead;
}
