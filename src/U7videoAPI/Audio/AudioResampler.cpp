/*
 * Converts audio frames to stereo at one rate and sample format, through a libswresample context
 * that is built at the first frame and again whenever the input format differs.
 */
#include "Audio/AudioResampler.h"

using namespace u7video::av;

bool AudioResampler::EnsureSwrForFrame(const AVFrame& input)
{
    AVChannelLayout layout = input.ch_layout;
    // Only a native layout has a channel mask to compare and pass on, so others get the default
    // layout for their channel count.
    if (layout.order != AV_CHANNEL_ORDER_NATIVE)
        av_channel_layout_default(&layout, input.ch_layout.nb_channels);
    const auto format = std::tuple{input.format, input.sample_rate, layout.nb_channels, layout.u.mask};
    // The context is tested too, so a format whose setup failed is tried again at the next frame.
    if (m_context && format == m_inputFormat)
        return true;

    AVChannelLayout stereo = kStereoLayout;
    SwrContext* context = nullptr;
    swr_alloc_set_opts2(&context, &stereo, m_format, m_sampleRate, &layout, static_cast<AVSampleFormat>(input.format),
                        input.sample_rate, 0, nullptr);
    m_context.reset(context);
    m_inputFormat = format;
    if (!context || swr_init(context) < 0)
        m_context.reset();
    return m_context != nullptr;
}

FramePtr AudioResampler::Convert(const AVFrame* input)
{
    if (input ? !EnsureSwrForFrame(*input) : !m_context)
        return nullptr;
    const int count = input ? input->nb_samples : 0;
    // An upper bound that counts samples held back; at least 1, so that a frame can be allocated
    // when none is due.
    const int room = std::max(swr_get_out_samples(m_context.get(), count), 1);
    FramePtr output = MakeAudioFrame(m_format, kStereoLayout, m_sampleRate, room);
    if (!output)
        return nullptr;
    output->nb_samples = swr_convert(m_context.get(), output->extended_data, room,
                                     input ? const_cast<const std::uint8_t**>(input->extended_data) : nullptr, count);
    return output->nb_samples >= 0 ? std::move(output) : nullptr;
}

bool AudioResampler::HoldsSamples() const
{
    return m_context && swr_get_delay(m_context.get(), m_sampleRate) > 0;
}
