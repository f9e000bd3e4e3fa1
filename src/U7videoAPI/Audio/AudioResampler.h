#pragma once

#include "foundation/ffmpeg/Handles.h"

/// Converts sound to one output format. It follows an input whose format changes on the way. One thread at a time.
class AudioResampler {
public:
    /// The output is stereo.
    AudioResampler(AVSampleFormat format, int sampleRate) : m_format(format), m_sampleRate(sampleRate) {}

    /// The converted samples, of which there may be none yet; null when the frame cannot be converted.
    /// A null input gives the samples that the conversion still holds back.
    u7video::av::FramePtr Convert(const AVFrame* input);
    /// Forgets the samples held back.
    void Reset() { m_context.reset(); }
    /// Whether the conversion holds samples back, as one of the sample rate does.
    bool HoldsSamples() const;

private:
    bool EnsureSwrForFrame(const AVFrame& input);

    AVSampleFormat m_format;
    int m_sampleRate;
    u7video::av::SwrPtr m_context;
    std::tuple<int, int, int, std::uint64_t> m_inputFormat;
};

inline constexpr AVChannelLayout kStereoLayout{AV_CHANNEL_ORDER_NATIVE, 2, {AV_CH_LAYOUT_STEREO}, nullptr};
