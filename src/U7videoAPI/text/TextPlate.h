#pragma once

#include "clipmodel/U7IntAnimProperty.h"
#include "media/U7Moive.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

/// A frame offset inside a clip, at which keyframed values are read. Without one the static values are read.
using OptionalFrame = std::optional<int>;

template <class T>
T ValueAt(const U7AnimPropertyBase<T>& property, OptionalFrame frame)
{
    return frame ? property.GetValueAtTime(*frame) : property.GetValue();
}

enum class TextBackgroundSource : std::int8_t { Color = 0, Image = 1, Video = 2 };
/// Loop: the video repeats at its own speed. Stretch: it plays once over the whole clip.
enum class TextBackgroundVideoPlayMode : std::int8_t { Loop = 0, Stretch = 1 };
enum class TextureTileType : std::int32_t { Stretch = 0, Tile = 1, KeepAspect = 2 };

/// A plate behind one line or character, in layout pixels with y upward. `x` and `y` are its lower-left corner before
/// it is turned by `angle` (radians) about the centre.
struct TextCharBackgroundPlate {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float angle = 0;
    float centerX = 0;
    float centerY = 0;
};

/// The plate behind or in front of a text: its settings and its loaded media. Part of a text clip.
class TextPlate {
public:
    struct PropertyIds {
        int alpha, radius, width, height, offsetX, offsetY;
    };
    /// A moment of the clip: its own time (-1 outside the clip) and its length, in milliseconds.
    struct Moment {
        std::int64_t clipTimeMs;
        std::int64_t clipDurationMs;
    };

    TextPlate(const PropertyIds& ids, TextBackgroundSource initialSource);

    /// A file that cannot be used leaves the path empty. Neither changes the source.
    bool SetImage(const QString& path);
    bool SetVideo(const QString& path);
    /// After `texture` or `video` was written directly: loads what has changed.
    void LoadChangedMedia();
    /// The source for a record that names none: the video if there is one, else the picture, else the colour.
    TextBackgroundSource InferredSource() const;

    bool ShowsImage() const { return source == TextBackgroundSource::Image && m_image.IsLoaded(); }
    bool ShowsVideo() const { return source == TextBackgroundSource::Video && !video.isEmpty(); }
    U7Moive& Image() const { return m_image; }
    /// Empty when the plate shows no media.
    QSize MediaSize() const;
    /// Height over width, for a plate that keeps the shape of its media.
    std::optional<float> KeptAspect() const;
    /// RGBA8888; null when the plate shows no media.
    QImage ImageAt(const Moment& moment) const;
    /// Which frame ImageAt() shows; nothing for a plate that never moves.
    std::optional<int> FrameIndexAt(const Moment& moment) const;

    /// The plate's size as a multiple of what it covers.
    float WidthFactor(OptionalFrame frame) const;
    float HeightFactor(OptionalFrame frame) const;

    bool enabled = false;
    TextBackgroundSource source;
    QString texture;
    QString video;
    bool lumaAlpha = false; ///< The video's brightness is its opacity.
    TextBackgroundVideoPlayMode playMode = TextBackgroundVideoPlayMode::Loop;
    TextureTileType tileType = TextureTileType::Stretch;
    U7IntAnimProperty alpha; ///< Percent.
    U7IntAnimProperty radius;
    U7IntAnimProperty width; ///< Percent added to the size of what the plate covers.
    U7IntAnimProperty height;
    U7IntAnimProperty offsetX; ///< Percent of the plate's own size.
    U7IntAnimProperty offsetY;

private:
    float VideoProgress(const Moment& moment) const;

    mutable U7Moive m_image; // Showing a frame moves its reader on.
    QString m_loadedTexture;
};
