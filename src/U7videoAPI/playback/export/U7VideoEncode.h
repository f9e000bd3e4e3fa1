#pragma once

#include "PartialFile.h"
#include "media/VideoFramePlanes.h"
#include "project/U7ExportSetting.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class U7Audio;
class U7Image;
class U7VideoEncodeImpl;

/// Writes an exported film: H.264 or HEVC, AAC sound and an optional cover, with a hardware encoder where one works.
/// The film gets its name only in a successful `Close`; until then an older file of that name is untouched, and
/// destruction leaves nothing behind. One thread at a time. A write may report the failure of an earlier one.
class U7VideoEncode {
public:
    explicit U7VideoEncode(const QString& path);
    ~U7VideoEncode();
    Q_DISABLE_COPY_MOVE(U7VideoEncode)

    bool Initialize(const U7ExportSetting& settings, const U7Image& cover, int width, int height, std::int64_t bitrate);

    // All pictures come first, then the sound.

    /// `rgba` is a frame of the size given to `Initialize`, top row first unless `bottomRowFirst`. It is copied. With
    /// an `underlay`, one that `TakesUnderlay`, it holds premultiplied colour drawn over transparent black, which goes
    /// over that picture once the `insets`, pictures that each `TakesInset`, have been laid over it bottom up.
    /// With `within`, a rectangle of the frame (top row first), `rgba` holds transparent black outside it, where its
    /// bytes are not read.
    bool WriteVideo(const std::uint8_t* rgba, bool bottomRowFirst = false, const VideoFramePlanes* underlay = nullptr,
                    const std::vector<PlacedFramePlanes>& insets = {},
                    const std::optional<QRect>& within = std::nullopt);
    /// Whether a drawn frame can be laid over this decoded picture in its own samples: a picture of the film's size in
    /// the encoder's format, matrix and range.
    bool TakesUnderlay(const VideoFramePlanes& picture) const;
    /// Whether a decoded picture can be scaled and laid over an underlay in its own samples: one of any size in the
    /// encoder's format, matrix and range.
    bool TakesInset(const VideoFramePlanes& picture) const;
    /// The mix of two decoded pictures that each `TakesUnderlay`, sample by sample: `to` by the share `incoming`, from
    /// 0 to 1, and `from` by the rest. The result `TakesUnderlay` in turn; none where either picture does not.
    VideoFramePlanes MixPictures(const VideoFramePlanes& from, const VideoFramePlanes& to, double incoming);
    /// A decoded YUV picture of that size, kept until it is encoded: as it is where its format, matrix and range are
    /// the encoder's, else converted once. With `insets`, pictures that each `TakesInset`, they are laid over it bottom
    /// up, over a copy, and the picture is one that `TakesUnderlay`.
    bool WriteVideo(const VideoFramePlanes& picture, const std::vector<PlacedFramePlanes>& insets = {});
    bool WriteRemainVideo();
    bool WriteAudio(const U7Audio& block);
    bool WriteRemainAudio();
    bool Close();

private:
    QString m_path;
    PartialFile m_file;
    std::unique_ptr<U7VideoEncodeImpl> m_impl;
};
