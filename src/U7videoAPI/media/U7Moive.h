#pragma once

#include <QImage>

#include <cstdint>
#include <memory>

class AnimatedImage;

/// A still or looping animated picture, such as a text plate. Used by one thread at a time.
class U7Moive {
public:
    U7Moive();
    ~U7Moive();

    /// Replaces what was loaded. False, and empty afterwards, when the file cannot be read.
    bool Load(const QString& path);
    void Clear();

    bool IsLoaded() const { return m_image != nullptr; }
    bool IsAnimated() const;
    /// The size of the first frame.
    int GetWidth() const;
    int GetHeight() const;

    int FrameIndexAt(std::int64_t ms) const;
    /// The frame shown at that time, in RGBA8888; null when nothing is loaded.
    QImage Play(std::int64_t ms);

private:
    std::unique_ptr<AnimatedImage> m_image;
};
