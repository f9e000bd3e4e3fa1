#pragma once

#include "convert/U7VideoTranscode.h"
#include "foundation/ffmpeg/FormatOutput.h"
#include "foundation/ffmpeg/Scaler.h"
#include "foundation/ffmpeg/StreamDecoder.h"

#include <queue>
#include <random>

/// One attempt at a `U7VideoTranscode` job. Subclasses choose the codecs.
class U7VideoTranscodeImpl {
public:
    virtual ~U7VideoTranscodeImpl() = default;

    /// The job must outlive this object.
    bool Initialize(const U7VideoTranscode& job);
    bool Transcode();
    /// With the container's extension; empty until the source has been opened.
    QString OutputPath() const { return m_outputPath; }

protected:
    virtual const AVCodec* GetDecoder(AVCodecID codec) const = 0;
    virtual const AVCodec* GetEncoder(AVCodecID codec) const = 0;
    /// Sets the decoder up before it is opened.
    virtual bool DoInit(AVCodecContext&, const AVStream&) { return true; }
    /// Whether the encoder takes the decoder's surfaces as they are. It is then opened at the first frame.
    virtual bool UsesHardwareFrames() const { return false; }

private:
    void DescribeOutput();
    bool StartEncode();
    bool ProcessFrame(AVFrame& decoded);
    AVFrame* ScaleToEncoderFrame(const AVFrame& decoded);
    void QueueTimestamp(const AVFrame& decoded);
    bool DropsNextFrame();

    const U7VideoTranscode* m_job = nullptr;
    QString m_outputPath;
    u7video::av::StreamDecoder m_source;
    u7video::av::FormatOutput m_output;
    u7video::av::CodecContextPtr m_encoder;
    AVStream* m_outputStream = nullptr;
    u7video::av::Scaler m_scaler;
    u7video::av::FramePtr m_converted;

    /// A dropped frame leaves its timestamp to the next one, so that the output has no gaps.
    std::queue<std::int64_t> m_timestamps;
    std::int64_t m_lastTimestamp = AV_NOPTS_VALUE;
    std::int64_t m_decoderDelay = 0;
    std::mt19937 m_random{std::random_device()()};
};

/// FFmpeg's default decoder and encoder for the source's codec.
class U7VideoTranscodeSoftImpl : public U7VideoTranscodeImpl {
    const AVCodec* GetDecoder(AVCodecID codec) const override;
    const AVCodec* GetEncoder(AVCodecID codec) const override;
};

/// CUDA decoding into system memory, and H.264 from NVENC.
class U7VideoTranscodeCudaImpl : public U7VideoTranscodeImpl {
    const AVCodec* GetDecoder(AVCodecID codec) const override;
    const AVCodec* GetEncoder(AVCodecID codec) const override;
    bool DoInit(AVCodecContext& decoder, const AVStream& stream) override;
};

/// Quick Sync on both sides, with the surfaces passed through.
class U7VideoTranscodeQsvImpl : public U7VideoTranscodeImpl {
    const AVCodec* GetDecoder(AVCodecID codec) const override;
    const AVCodec* GetEncoder(AVCodecID codec) const override;
    bool DoInit(AVCodecContext& decoder, const AVStream& stream) override;
    bool UsesHardwareFrames() const override { return true; }
};
