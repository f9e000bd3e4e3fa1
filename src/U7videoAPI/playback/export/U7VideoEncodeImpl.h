#pragma once

#include "Audio/AudioEncoder.h"
#include "foundation/RowSlices.h"
#include "foundation/ffmpeg/FormatOutput.h"
#include "foundation/ffmpeg/Scaler.h"
#include "playback/export/FrameRing.h"
#include "playback/export/PipelineStage.h"
#include "project/U7ExportSetting.h"

#include <QRect>

#include <optional>
#include <vector>

class U7Image;
struct PlacedFramePlanes;
struct VideoFramePlanes;

/// The streams of an exported film. A subclass chooses the video encoder. Pictures are converted on one thread and
/// encoded on another while the caller draws the next; the sound is encoded on that other thread too, between them.
class U7VideoEncodeImpl {
public:
    struct Format {
        U7ExportSetting settings;
        int width = 0;
        int height = 0;
        std::int64_t bitrate = 0;
    };

    virtual ~U7VideoEncodeImpl() = default;

    bool Initialize(const QString& path, const Format& format, const U7Image& cover);
    bool WriteVideo(const std::uint8_t* rgba, bool bottomRowFirst, const VideoFramePlanes* underlay,
                    const std::vector<PlacedFramePlanes>& insets, const std::optional<QRect>& within);
    bool TakesUnderlay(const VideoFramePlanes& picture) const;
    bool TakesInset(const VideoFramePlanes& picture) const;
    bool WriteVideo(const VideoFramePlanes& picture, const std::vector<PlacedFramePlanes>& insets);
    VideoFramePlanes MixPictures(const VideoFramePlanes& from, const VideoFramePlanes& to, double incoming);
    bool WriteRemainVideo();
    bool WriteAudio(const U7Audio& block);
    bool WriteRemainAudio();
    /// False when any part of the film did not reach the file.
    bool Close();

protected:
    /// Null when FFmpeg has no such encoder.
    virtual const AVCodec* GetEncode(AVCodecID codec) const = 0;
    virtual AVPixelFormat GetPixFmt() const { return AV_PIX_FMT_YUV420P; }
    virtual void FillVideoEncodeOptions(AVCodecID /*codec*/, u7video::av::Dictionary& /*options*/) const {}

private:
    /// Enough to keep the stages overlapped: the encoder takes each frame into threads of its own as it is given, and
    /// a decoded picture that waits here holds one of its decoder's frames.
    static constexpr std::size_t kQueuedFrames = 2;

    bool OpenVideo(const Format& format);
    /// Converts a drawn frame at once and queues it; false, with nothing queued, where the encoder wants another
    /// conversion.
    bool ConvertDrawn(const std::uint8_t* rgba, bool bottomRowFirst, const VideoFramePlanes* underlay,
                      const std::vector<PlacedFramePlanes>& insets, const std::optional<QRect>& within);
    /// A frame drawn only within a rectangle (top row first) with transparent black about it, in storage of its own
    /// that lasts until the next call.
    const std::uint8_t* WholeFrame(const std::uint8_t* rgba, bool bottomRowFirst, const QRect& within);
    /// Lays the insets over a copy of the picture at once and queues it.
    bool LayInsets(const VideoFramePlanes& picture, const std::vector<PlacedFramePlanes>& insets);
    bool Convert(u7video::av::Scaler& scaler, const AVFrame& picture, std::int64_t index);
    /// Runs the job on the encoding stage after whatever was given before it, the frames being converted included.
    bool AfterTheFramesBefore(PipelineStage::Job job);
    /// Encodes a decoded picture itself when the encoder takes it as it is.
    bool ConvertOrPass(const std::shared_ptr<AVFrame>& picture, std::int64_t index);

    u7video::av::FormatOutput m_output;
    u7video::av::CodecContextPtr m_video;
    AVStream* m_videoStream = nullptr;
    std::unique_ptr<AudioEncoder> m_audio;
    u7video::av::Scaler m_scaler{SWS_FAST_BILINEAR};
    /// Decoded pictures have scalers of their own, so that films that mix them with drawn frames rebuild none.
    u7video::av::Scaler m_pictureScaler{SWS_FAST_BILINEAR};
    u7video::av::Scaler m_pictureToRgba{SWS_FAST_BILINEAR};
    u7video::av::FramePtr m_pictureRgba;
    std::int64_t m_frameCount = 0;
    FrameRing m_rgbaFrames{kQueuedFrames + 1};
    FrameRing m_convertedFrames{kQueuedFrames + 1};
    /// Drawn frames converted ahead of both stages: each stage may hold as many as it queues.
    FrameRing m_drawnFrames{2 * kQueuedFrames + 1};
    std::unique_ptr<RowSlices> m_slices;
    std::vector<std::uint8_t> m_wholeFrame;

    // Last, and in this order: each stage ends before what it uses.
    PipelineStage m_encoding{kQueuedFrames};
    PipelineStage m_converting{kQueuedFrames};
};

class U7VideoEncodeSoftImpl final : public U7VideoEncodeImpl {
protected:
    const AVCodec* GetEncode(AVCodecID codec) const override;
    void FillVideoEncodeOptions(AVCodecID codec, u7video::av::Dictionary& options) const override;
};

class U7VideoEncodeCudaImpl final : public U7VideoEncodeImpl {
protected:
    const AVCodec* GetEncode(AVCodecID codec) const override;
};

class U7VideoEncodeQsvImpl final : public U7VideoEncodeImpl {
protected:
    const AVCodec* GetEncode(AVCodecID codec) const override;
    AVPixelFormat GetPixFmt() const override { return AV_PIX_FMT_NV12; }
};
