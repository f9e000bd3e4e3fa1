/*
 * Picks the FFmpeg decoder and encoder for the software, CUDA and QSV ways of transcoding, and
 * sets up the two hardware decoders. Software looks codecs up by id; the hardware decoders and the
 * QSV encoder go through one table of FFmpeg names. A codec that the table lacks ends as a null
 * `AVCodec`, so callers must check for it.
 */
#include "convert/U7VideoTranscodeImpl.h"

#include <iostream>

namespace {

constexpr int kCudaSurfaces = 25;

struct HardwareCodecs {
    AVCodecID codec;
    const char* cuda;
    const char* qsv;
};

constexpr HardwareCodecs kHardwareCodecs[] = {
    {AV_CODEC_ID_MPEG1VIDEO, "mpeg1_cuvid", nullptr}, {AV_CODEC_ID_MPEG2VIDEO, "mpeg2_cuvid", "mpeg2_qsv"},
    {AV_CODEC_ID_MJPEG, "mjpeg_cuvid", "mjpeg_qsv"},  {AV_CODEC_ID_MPEG4, "mpeg4_cuvid", nullptr},
    {AV_CODEC_ID_H264, "h264_cuvid", "h264_qsv"},     {AV_CODEC_ID_VC1, "vc1_cuvid", nullptr},
    {AV_CODEC_ID_VP8, "vp8_cuvid", "vp8_qsv"},        {AV_CODEC_ID_VP9, "vp9_cuvid", "vp9_qsv"},
    {AV_CODEC_ID_HEVC, "hevc_cuvid", "hevc_qsv"},     {AV_CODEC_ID_AV1, "av1_cuvid", "av1_qsv"},
};

/// Null when that hardware has no such codec.
const char* NameOf(AVCodecID codec, const char* HardwareCodecs::*hardware)
{
    for (const HardwareCodecs& row : kHardwareCodecs) {
        // A null name counts as no match: MPEG-4 with the `qsv` column finds its row, passes over
        // it and ends in null.
        if (row.codec == codec && row.*hardware)
            return row.*hardware;
    }
    std::cerr << "Codec is not supportted by qsv\n";
    return nullptr;
}

AVPixelFormat PickQsvFormat(AVCodecContext*, const AVPixelFormat* offered)
{
    // FFmpeg ends the list with `AV_PIX_FMT_NONE`, which stops the walk when QSV is not offered
    // and is then returned to say that no format was accepted.
    while (*offered != AV_PIX_FMT_NONE && *offered != AV_PIX_FMT_QSV)
        ++offered;
    if (*offered == AV_PIX_FMT_NONE)
        std::cerr << "The QSV pixel format not offered in get_format()\n";
    return *offered;
}

} // namespace

const AVCodec* U7VideoTranscodeSoftImpl::GetDecoder(AVCodecID codec) const
{
    return avcodec_find_decoder(codec);
}

const AVCodec* U7VideoTranscodeSoftImpl::GetEncoder(AVCodecID codec) const
{
    return avcodec_find_encoder(codec);
}

const AVCodec* U7VideoTranscodeCudaImpl::GetDecoder(AVCodecID codec) const
{
    return avcodec_find_decoder_by_name(NameOf(codec, &HardwareCodecs::cuda));
}

const AVCodec* U7VideoTranscodeCudaImpl::GetEncoder(AVCodecID) const
{
    // The codec asked for is ignored, so an HEVC request is also answered with H.264.
    return avcodec_find_encoder_by_name("h264_nvenc");
}

bool U7VideoTranscodeCudaImpl::DoInit(AVCodecContext& decoder, const AVStream&)
{
    // The option belongs to the decoder's private data, which only a search of the children
    // reaches.
    av_opt_set_int(&decoder, "surfaces", kCudaSurfaces, AV_OPT_SEARCH_CHILDREN);
    return true;
}

const AVCodec* U7VideoTranscodeQsvImpl::GetDecoder(AVCodecID codec) const
{
    return avcodec_find_decoder_by_name(NameOf(codec, &HardwareCodecs::qsv));
}

const AVCodec* U7VideoTranscodeQsvImpl::GetEncoder(AVCodecID codec) const
{
    return avcodec_find_encoder_by_name(NameOf(codec, &HardwareCodecs::qsv));
}

bool U7VideoTranscodeQsvImpl::DoInit(AVCodecContext& decoder, const AVStream& stream)
{
    decoder.get_format = PickQsvFormat;
    decoder.framerate = stream.r_frame_rate;
    return av_hwdevice_ctx_create(&decoder.hw_device_ctx, AV_HWDEVICE_TYPE_QSV, nullptr, nullptr, 0) >= 0;
}
