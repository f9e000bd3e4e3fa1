/*
 * Holds at most one AnimatedImage and passes questions on to it, answering with zero, false or a
 * null image while there is none.
 */
#include "media/U7Moive.h"

#include "media/AnimatedImage.h"

namespace {

constexpr int kFallbackFrameDelayMs = 100;

} // namespace

U7Moive::U7Moive() = default;

// Defined here because deleting the image needs the complete AnimatedImage, which the header only
// declares.
U7Moive::~U7Moive() = default;

bool U7Moive::Load(const QString& path)
{
    m_image = AnimatedImage::Open(path, kFallbackFrameDelayMs);
    return IsLoaded();
}

void U7Moive::Clear()
{
    m_image.reset();
}

bool U7Moive::IsAnimated() const
{
    return m_image && m_image->FrameCount() > 1;
}

int U7Moive::GetWidth() const
{
    return m_image ? m_image->Size().width() : 0;
}

int U7Moive::GetHeight() const
{
    return m_image ? m_image->Size().height() : 0;
}

int U7Moive::FrameIndexAt(std::int64_t ms) const
{
    return m_image ? m_image->FrameIndexAt(ms) : 0;
}

QImage U7Moive::Play(std::int64_t ms)
{
    return m_image ? m_image->Frame(m_image->FrameIndexAt(ms)) : QImage();
}
