/*
 * Encodes a film's pictures, sound and optional cover into one output. Pictures come as drawn RGBA
 * or decoded YUV and pass through two stages, m_converting and then m_encoding, which keep the
 * order of the calls. Where the encoder takes 4:2:0 of even size, drawing is blended and converted
 * on the caller's thread, and the first stage merely hands it on. Sound and the final flushes take
 * the same path behind the pictures. Initialize must succeed before anything is written, and Close
 * waits for both stages before it finishes the output.
 */
#include "playback/export/U7VideoEncodeImpl.h"

#include "Audio/U7Audio.h"
#include "clipmodel/U7Image.h"
#include "foundation/ffmpeg/PictureLayers.h"
#include "media/VideoFramePlanes.h"

#include <algorithm>

extern "C" {
#include <libavutil/imgutils.h>
}

using namespace u7video::av;

namespace {

constexpr int kAudioBitRate = 64000;
constexpr int kPicturesPerGroup = 12;

AVCodecID GetCodeC(ExportEncode encode)
{
    return encode == ExportEncode::HEVC ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
}

/// 29.97 is 2997/100 here, not 30000/1001.
AVRational GetFps(ExportFrameRate rate)
{
    // Rounding absorbs the error of a floating-point rate, so 29.97 * 100 gives exactly 2997. The
    // product is also reduced: 30 becomes 3000/100 and then 30/1.
    return av_mul_q({qRound(U7ExportSetting::GetFrameRate(rate) * 100), 1}, {1, 100});
}

/// Fills an RGBA frame from tightly packed rows; false for a null frame.
bool Fill(AVFrame* frame, const std::uint8_t* pixels, bool bottomRowFirst = false)
{
    if (!frame)
        return false;
    const int rowBytes = 4 * frame->width;
    // The copy reads the rows from the last up, which costs nothing more.
    const std::uint8_t* top = bottomRowFirst ? pixels + std::ptrdiff_t{rowBytes} * (frame->height - 1) : pixels;
    // The frame's rows may be padded, so the two strides differ. For a 4 x 3 picture with the
    // bottom row first, reading starts at byte 32 and steps by -16, which turns it upright.
    av_image_copy_plane(frame->data[0], frame->linesize[0], top, bottomRowFirst ? -rowBytes : rowBytes, rowBytes,
                        frame->height);
    return true;
}

/// A rectangle of a frame's pixels, whole 2 x 2 blocks, as a frame of its own over the same bytes.
FramePtr PartOf(const AVFrame& frame, const QRect& rect)
{
    // No buffer reference is taken, so the part must not outlive the frame whose bytes it points
    // into.
    FramePtr part = MakeFrame();
    if (!part)
        return part;
    part->format = frame.format;
    part->width = rect.width();
    part->height = rect.height();
    part->colorspace = frame.colorspace;
    part->color_range = frame.color_range;
    // A rectangle at left 6, top 4 starts 4 rows and 6 bytes into the luma plane, but 2 rows and 3
    // bytes into each chroma plane. In RGBA it starts 4 rows and 24 bytes in. The line size keeps
    // its sign, so a view that runs from the bottom up works too.
    const int planes = frame.format == AV_PIX_FMT_YUV420P ? 3 : 1;
    const int pixelBytes = frame.format == AV_PIX_FMT_RGBA ? 4 : 1;
    for (int plane = 0; plane < planes; ++plane) {
        const int shift = plane ? 1 : 0;
        part->linesize[plane] = frame.linesize[plane];
        part->data[plane] = frame.data[plane] + std::ptrdiff_t{frame.linesize[plane]} * (rect.top() >> shift) +
                            std::ptrdiff_t{pixelBytes} * (rect.left() >> shift);
    }
    return part;
}

/// Lays premultiplied RGBA over the samples below within a rectangle of whole 2 x 2 blocks alone, where it may be
/// other than transparent black, and takes the samples below as they are elsewhere. `below` may be `yuv` itself.
bool LayDrawnWithin(const AVFrame& rgba, const AVFrame& below, AVFrame& yuv, const QRect& within, RowSlices* slices)
{
    // A chroma sample is shared by 2 x 2 pixels, so an odd edge would cut through one. Left 2 with
    // width 4 passes, left 1 with width 4 does not.
    const bool blocks = within.isEmpty() || (within.left() % 2 == 0 && within.top() % 2 == 0 &&
                                             within.width() % 2 == 0 && within.height() % 2 == 0);
    if (!blocks || !QRect(0, 0, yuv.width, yuv.height).contains(within) || below.width != yuv.width ||
        below.height != yuv.height || below.format != yuv.format)
        return false;
    // The copy is skipped where the picture below has already been laid into `yuv`, as it has
    // after insets.
    if (&below != &yuv) {
        // Copies one band of rows. Luma rows 8 to 16 go with chroma rows 4 to 8, so bands have to
        // begin on even rows.
        const auto copy = [&](int begin, int end) {
            for (int plane = 0; plane < 3; ++plane) {
                const int shift = plane ? 1 : 0;
                av_image_copy_plane(yuv.data[plane] + std::ptrdiff_t{yuv.linesize[plane]} * (begin >> shift),
                                    yuv.linesize[plane],
                                    below.data[plane] + std::ptrdiff_t{below.linesize[plane]} * (begin >> shift),
                                    below.linesize[plane], (yuv.width + shift) >> shift, (end - begin) >> shift);
            }
        };
        if (slices)
            slices->Run(yuv.height, 2, copy);
        else
            copy(0, yuv.height);
    }
    if (within.isEmpty())
        return true;
    // The part serves as both the picture below and the target, so the drawing is blended in
    // place.
    const FramePtr drawn = PartOf(rgba, within);
    const FramePtr part = PartOf(yuv, within);
    return drawn && part && RgbaOverYuv420(*drawn, *part, *part, slices);
}

/// An empty frame of the encoder's size, format and colours.
FramePtr FrameFor(const AVCodecContext& encoder)
{
    FramePtr frame = MakeVideoFrame(encoder.pix_fmt, encoder.width, encoder.height);
    // The converters are handed frames and not the encoder, so matrix and range have to travel
    // with the frame.
    if (frame) {
        frame->colorspace = encoder.colorspace;
        frame->color_range = encoder.color_range;
        frame->color_primaries = encoder.color_primaries;
        frame->color_trc = encoder.color_trc;
    }
    return frame;
}

AVColorSpace ColorSpaceOf(ColorMatrix matrix)
{
    switch (matrix) {
    case ColorMatrix::Bt709: return AVCOL_SPC_BT709;
    case ColorMatrix::Fcc: return AVCOL_SPC_FCC;
    case ColorMatrix::Smpte240m: return AVCOL_SPC_SMPTE240M;
    case ColorMatrix::Bt2020: return AVCOL_SPC_BT2020_NCL;
    case ColorMatrix::Bt601: break;
    }
    // Serves Bt601 and a value outside the enumerators alike.
    return AVCOL_SPC_SMPTE170M;
}

/// FFmpeg's name for the layout of three YUV planes; none for another.
AVPixelFormat YuvFormatOf(const VideoFramePlanes& picture)
{
    if (picture.layout != VideoFramePlanes::Layout::Yuv)
        return AV_PIX_FMT_NONE;
    const VideoFramePlanes::Plane& chroma = picture.planes[1];
    // Half sizes round up: a width of 5 has 3 chroma samples. A width of 1 would be both half and
    // full, and the second test counts it as full.
    const bool halfWide = chroma.width == (picture.width + 1) / 2 && chroma.width != picture.width;
    const bool halfHigh = chroma.height == (picture.height + 1) / 2 && chroma.height != picture.height;
    const bool fullWide = chroma.width == picture.width;
    const bool fullHigh = chroma.height == picture.height;
    constexpr AVPixelFormat kFormats[3][3] = {
        {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P},
        {AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV444P10LE},
        {AV_PIX_FMT_YUV420P12LE, AV_PIX_FMT_YUV422P12LE, AV_PIX_FMT_YUV444P12LE},
    };
    const int depth = picture.bitsPerSample == 8    ? 0
                      : picture.bitsPerSample == 10 ? 1
                      : picture.bitsPerSample == 12 ? 2
                                                    : -1;
    // Chroma of 960 x 540 for a 1920 x 1080 picture gives 0, and with 10 bits the table yields
    // YUV420P10LE. Chroma of full width but half height has no column and ends as none.
    const int sampling = halfWide && halfHigh ? 0 : halfWide && fullHigh ? 1 : fullWide && fullHigh ? 2 : -1;
    return depth < 0 || sampling < 0 ? AV_PIX_FMT_NONE : kFormats[depth][sampling];
}

/// A frame that shares the decoded planes and keeps them alive for as long as the encoder holds it; null for a layout
/// that FFmpeg has no format for.
std::shared_ptr<AVFrame> FrameOfPicture(const VideoFramePlanes& picture)
{
    const AVPixelFormat format = YuvFormatOf(picture);
    FramePtr frame = format == AV_PIX_FMT_NONE ? nullptr : MakeFrame();
    if (!frame)
        return nullptr;
    // A copy of the owner on the heap, which the buffer's free callback deletes once the last
    // reference to the buffer goes. The buffer spans only the luma bytes, yet the owner behind it
    // holds the other planes as well. The read-only flag keeps the frame from counting as
    // writable, since others may still read the decoded picture.
    auto* owner = new std::shared_ptr<const void>(picture.owner);
    const VideoFramePlanes::Plane& luma = picture.planes[0];
    frame->buf[0] = av_buffer_create(
        const_cast<std::uint8_t*>(luma.data), static_cast<std::size_t>(luma.stride) * luma.height,
        [](void* opaque, std::uint8_t*) { delete static_cast<std::shared_ptr<const void>*>(opaque); }, owner,
        AV_BUFFER_FLAG_READONLY);
    // When no buffer is made, its callback never runs, so the owner is deleted by hand.
    if (!frame->buf[0]) {
        delete owner;
        return nullptr;
    }
    for (std::size_t plane = 0; plane < picture.planes.size(); ++plane) {
        frame->data[plane] = const_cast<std::uint8_t*>(picture.planes[plane].data);
        frame->linesize[plane] = picture.planes[plane].stride;
    }
    frame->format = format;
    frame->width = picture.width;
    frame->height = picture.height;
    frame->colorspace = ColorSpaceOf(picture.matrix);
    frame->color_range = picture.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    // The frame goes into jobs held in a std::function, which must be copyable, hence a shared
    // pointer. Freeing the frame drops its buffer and with it the hold on the decoded planes.
    return {frame.release(), [](AVFrame* unused) { av_frame_free(&unused); }};
}

/// The insets as frames that share their planes, kept in `frames`; fewer than the insets where one has no format.
std::vector<PlacedPicture> PlacedOf(const std::vector<PlacedFramePlanes>& insets,
                                    std::vector<std::shared_ptr<AVFrame>>& frames)
{
    std::vector<PlacedPicture> placed;
    // The placed pictures hold raw pointers, so `frames` must live until they have been drawn.
    // Growth of that vector does not move the frames themselves. Callers recognise a failure by
    // comparing the sizes.
    for (const PlacedFramePlanes& inset : insets) {
        frames.push_back(FrameOfPicture(inset.picture));
        if (!frames.back())
            break;
        placed.push_back(
            {frames.back().get(), inset.left, inset.top, inset.right, inset.bottom, inset.opacity, inset.blend});
    }
    return placed;
}

/// The cover of a film: one JPEG, attached as a stream of its own.
class U7CoverEncode {
public:
    /// Before the header is written.
    bool Init(FormatOutput& output, const U7Image& cover)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        m_encoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!m_encoder)
            return false;
        m_encoder->width = cover.Width();
        m_encoder->height = cover.Height();
        m_encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
        m_encoder->colorspace = AVCOL_SPC_BT470BG;
        m_encoder->color_range = AVCOL_RANGE_JPEG;
        m_encoder->time_base = {1, 1};
        // The default bit rate would starve a single picture.
        m_encoder->qmax = 3;
        m_stream = output.OpenEncoder(*m_encoder) ? output.AddStream(*m_encoder) : nullptr;
        if (!m_stream)
            return false;
        // The header records the disposition, so it has to be set before that is written.
        m_stream->disposition |= AV_DISPOSITION_ATTACHED_PIC;

        const FramePtr rgba = MakeVideoFrame(AV_PIX_FMT_RGBA, cover.Width(), cover.Height());
        m_frame = FrameFor(*m_encoder);
        // Fill answers false for a null source, and m_frame is tested next, so the converter never
        // dereferences a null frame.
        return Fill(rgba.get(), cover.Data()) && m_frame && Scaler().Convert(*rgba, *m_frame);
    }

    /// After the header is written.
    bool Write(FormatOutput& output)
    {
        m_frame->pts = 0;
        // The null frame flushes the encoder, which may hold its one picture back until then.
        return output.Encode(*m_encoder, m_frame.get(), *m_stream) && output.Encode(*m_encoder, nullptr, *m_stream);
    }

private:
    CodecContextPtr m_encoder;
    AVStream* m_stream = nullptr;
    FramePtr m_frame;
};

} // namespace

bool U7VideoEncodeImpl::Initialize(const QString& path, const Format& format, const U7Image& cover)
{
    // Streams can be added only until the header is written, so video, sound and cover are opened
    // first. The cover's picture follows the header at once, before any job uses the output. A
    // false result lets U7VideoEncode go on from a hardware encoder to the software one.
    m_output = FormatOutput::Create(path, qPrintable(U7ExportSetting::GetFormatStr(format.settings.format)));
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (!m_output || !aac || !OpenVideo(format))
        return false;
    m_audio = AudioEncoder::Open(m_output, *aac, U7Audio::kSampleRate, kAudioBitRate);
    if (!m_audio)
        return false;
    if (cover.IsEmpty())
        return m_output.WriteHeader();
    U7CoverEncode coverEncode;
    return coverEncode.Init(m_output, cover) && m_output.WriteHeader() && coverEncode.Write(m_output);
}

bool U7VideoEncodeImpl::OpenVideo(const Format& format)
{
    const AVCodecID codecId = GetCodeC(format.settings.encode);
    // The subclass supplies the codec, the pixel format and the options; a null codec means that
    // this machine's FFmpeg lacks it.
    const AVCodec* codec = GetEncode(codecId);
    m_video.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!m_video)
        return false;
    m_video->width = format.width;
    m_video->height = format.height;
    m_video->bit_rate = format.bitrate;
    m_video->framerate = GetFps(format.settings.frameRate);
    // One tick is one picture, so the running frame number serves as the timestamp: at 2997/100,
    // frame 2997 lies at 100 s.
    m_video->time_base = av_inv_q(m_video->framerate);
    m_video->gop_size = kPicturesPerGroup;
    // Without B-frames, pictures leave the encoder in the order they went in.
    m_video->max_b_frames = 0;
    m_video->thread_count = 0;
    m_video->pix_fmt = GetPixFmt();
    // Decoded pictures are held against this matrix and range: those that match can be passed on
    // or blended in their own samples, others are converted.
    m_video->color_primaries = AVCOL_PRI_BT709;
    m_video->color_trc = AVCOL_TRC_BT709;
    m_video->colorspace = AVCOL_SPC_BT709;
    m_video->color_range = AVCOL_RANGE_MPEG;

    Dictionary options;
    FillVideoEncodeOptions(codecId, options);
    m_videoStream = m_output.OpenEncoder(*m_video, options.Address()) ? m_output.AddStream(*m_video) : nullptr;
    if (!m_videoStream)
        return false;
    m_videoStream->avg_frame_rate = m_videoStream->r_frame_rate = m_video->framerate;
    return true;
}

bool U7VideoEncodeImpl::WriteVideo(const std::uint8_t* rgba, bool bottomRowFirst, const VideoFramePlanes* underlay,
                                   const std::vector<PlacedFramePlanes>& insets, const std::optional<QRect>& within)
{
    if (ConvertDrawn(rgba, bottomRowFirst, underlay, insets, within))
        return true;
    // There is no second way with an underlay: the drawing alone would lose the picture beneath
    // it.
    if (underlay)
        return false;
    // Bytes outside `within` may hold anything, while the conversion below reads the whole frame.
    if (within)
        rgba = WholeFrame(rgba, bottomRowFirst, *within);
    AVFrame* frame =
        m_rgbaFrames.Next([this] { return MakeVideoFrame(AV_PIX_FMT_RGBA, m_video->width, m_video->height); });
    // The pixels are copied first, so the caller may reuse `rgba` on return. The frame number is
    // taken here, on the caller's thread, and only once the copy has succeeded. The job borrows
    // the ring's frame, which must not come round again before the job is done.
    return Fill(frame, rgba, bottomRowFirst) &&
           m_converting.Post([this, frame, index = m_frameCount++] { return Convert(m_scaler, *frame, index); });
}

const std::uint8_t* U7VideoEncodeImpl::WholeFrame(const std::uint8_t* rgba, bool bottomRowFirst, const QRect& within)
{
    const int width = m_video->width;
    const int height = m_video->height;
    const std::size_t rowBytes = std::size_t{4} * width;
    // Zero bytes are transparent black, and clearing the whole buffer also removes the previous
    // frame's drawing.
    m_wholeFrame.assign(rowBytes * height, 0);
    // A rectangle wholly off the frame becomes empty, and the loop then copies nothing.
    const QRect rect = within.intersected({0, 0, width, height});
    for (int row = rect.top(); row <= rect.bottom(); ++row) {
        // Rows keep the order of the source, so the caller passes `bottomRowFirst` on unchanged.
        // In a frame of 1080 rows stored from the bottom up, row 10 lies at stored row 1069.
        const std::size_t at = rowBytes * (bottomRowFirst ? height - 1 - row : row) + std::size_t{4} * rect.left();
        std::copy_n(rgba + at, std::size_t{4} * rect.width(), m_wholeFrame.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return m_wholeFrame.data();
}

bool U7VideoEncodeImpl::TakesUnderlay(const VideoFramePlanes& picture) const
{
    // The size must be even because blending works on whole 2 x 2 blocks. Like the other tests
    // here, this needs m_video and so a successful OpenVideo.
    return m_video->pix_fmt == AV_PIX_FMT_YUV420P && YuvFormatOf(picture) == AV_PIX_FMT_YUV420P &&
           ColorSpaceOf(picture.matrix) == m_video->colorspace && !picture.fullRange &&
           m_video->color_range == AVCOL_RANGE_MPEG && picture.width == m_video->width &&
           picture.height == m_video->height && m_video->width % 2 == 0 && m_video->height % 2 == 0;
}

bool U7VideoEncodeImpl::TakesInset(const VideoFramePlanes& picture) const
{
    // The size is free, as an inset is scaled into its place, but a picture that still needs
    // turning is refused.
    return m_video->pix_fmt == AV_PIX_FMT_YUV420P && YuvFormatOf(picture) == AV_PIX_FMT_YUV420P &&
           ColorSpaceOf(picture.matrix) == m_video->colorspace && !picture.fullRange &&
           m_video->color_range == AVCOL_RANGE_MPEG && picture.rotation == 0 && picture.width > 0 && picture.height > 0;
}

// A drawn frame is converted where it lies, on the caller's thread and the slices' together, which spares copying it
// and leaves the conversion stage only to keep the order of the frames.
bool U7VideoEncodeImpl::ConvertDrawn(const std::uint8_t* rgba, bool bottomRowFirst, const VideoFramePlanes* underlay,
                                     const std::vector<PlacedFramePlanes>& insets, const std::optional<QRect>& within)
{
    // Insets need an underlay to lie on. A refusal here has not used up a frame number, so
    // WriteVideo can still take the slower way for a drawing without an underlay.
    if (m_video->pix_fmt != AV_PIX_FMT_YUV420P || m_video->width % 2 != 0 || m_video->height % 2 != 0 ||
        (underlay && !TakesUnderlay(*underlay)) || (!insets.empty() && !underlay) ||
        !std::ranges::all_of(insets, [this](const PlacedFramePlanes& inset) { return TakesInset(inset.picture); }))
        return false;
    const FramePtr view = MakeFrame();
    const std::shared_ptr<AVFrame> under = underlay ? FrameOfPicture(*underlay) : nullptr;
    AVFrame* frame = m_drawnFrames.Next([this] { return FrameFor(*m_video); });
    if (!view || !frame || (underlay && !under))
        return false;
    std::vector<std::shared_ptr<AVFrame>> insetFrames;
    const std::vector<PlacedPicture> placed = PlacedOf(insets, insetFrames);
    if (placed.size() != insets.size())
        return false;
    const int rowBytes = 4 * m_video->width;
    view->format = AV_PIX_FMT_RGBA;
    view->width = m_video->width;
    view->height = m_video->height;
    // The view borrows the caller's pixels and only reads them; the cast is needed because AVFrame
    // has no const planes. The drawing must therefore be converted before this method returns.
    view->data[0] =
        const_cast<std::uint8_t*>(bottomRowFirst ? rgba + std::ptrdiff_t{rowBytes} * (view->height - 1) : rgba);
    view->linesize[0] = bottomRowFirst ? -rowBytes : rowBytes;
    if (!m_slices)
        m_slices = std::make_unique<RowSlices>(RowSlices::HelpersForFrames());
    // The insets are laid into the frame over a copy of the video below, and the drawing over that where it lies.
    if (!placed.empty() && !LayPictures(*under, placed, *frame, m_slices.get()))
        return false;
    // With insets, the ring's frame already holds the video and the insets, so the drawing goes
    // over it in place. Without them it is the decoded picture, or null when there is none.
    const AVFrame* below = placed.empty() ? under.get() : frame;
    // With nothing below, the samples outside the rectangle would stay those of an earlier use of
    // the frame. WriteVideo fills up the whole frame instead.
    if (within && !below)
        return false;
    const bool laid = within  ? LayDrawnWithin(*view, *below, *frame, *within, m_slices.get())
                      : below ? RgbaOverYuv420(*view, *below, *frame, m_slices.get())
                              : RgbaToYuv420(*view, *frame, m_slices.get());
    if (!laid)
        return false;
    frame->pts = m_frameCount++;
    // Nothing is left to convert, but going straight to m_encoding could overtake earlier frames
    // that still wait in m_converting.
    return m_converting.Post([this, frame] {
        return m_encoding.Post([this, frame] { return m_output.Encode(*m_video, frame, *m_videoStream); });
    });
}

bool U7VideoEncodeImpl::LayInsets(const VideoFramePlanes& picture, const std::vector<PlacedFramePlanes>& insets)
{
    if (m_video->pix_fmt != AV_PIX_FMT_YUV420P || !TakesUnderlay(picture) ||
        !std::ranges::all_of(insets, [this](const PlacedFramePlanes& inset) { return TakesInset(inset.picture); }))
        return false;
    const std::shared_ptr<AVFrame> under = FrameOfPicture(picture);
    std::vector<std::shared_ptr<AVFrame>> insetFrames;
    const std::vector<PlacedPicture> placed = PlacedOf(insets, insetFrames);
    AVFrame* frame = m_drawnFrames.Next([this] { return FrameFor(*m_video); });
    // Tested before anything is drawn, so a picture is never encoded with some of its insets left
    // out.
    if (!under || !frame || placed.size() != insets.size())
        return false;
    if (!m_slices)
        m_slices = std::make_unique<RowSlices>(RowSlices::HelpersForFrames());
    // The result goes into a frame of the ring, as the decoded picture is shared and must stay
    // unchanged. The inset frames are needed only until this call returns.
    if (!LayPictures(*under, placed, *frame, m_slices.get()))
        return false;
    frame->pts = m_frameCount++;
    return m_converting.Post([this, frame] {
        return m_encoding.Post([this, frame] { return m_output.Encode(*m_video, frame, *m_videoStream); });
    });
}

// Mixed on the caller's thread and the slices' together, into a frame of its own that lives as long as the picture.
VideoFramePlanes U7VideoEncodeImpl::MixPictures(const VideoFramePlanes& from, const VideoFramePlanes& to,
                                                double incoming)
{
    if (!TakesUnderlay(from) || !TakesUnderlay(to))
        return {};
    const std::shared_ptr<AVFrame> outgoing = FrameOfPicture(from);
    const std::shared_ptr<AVFrame> coming = FrameOfPicture(to);
    const std::shared_ptr<AVFrame> mixed(FrameFor(*m_video).release(), [](AVFrame* unused) { av_frame_free(&unused); });
    if (!outgoing || !coming || !mixed)
        return {};
    if (!m_slices)
        m_slices = std::make_unique<RowSlices>(RowSlices::HelpersForFrames());
    // The qualified name is needed because the method of the same name hides the function.
    if (!u7video::av::MixPictures(*outgoing, *coming, incoming, *mixed, m_slices.get()))
        return {};
    // Both pictures passed TakesUnderlay, so they agree in size, layout, matrix and range. A copy
    // of `from` describes the mix once its planes and owner are replaced.
    VideoFramePlanes picture = from;
    for (std::size_t plane = 0; plane < picture.planes.size(); ++plane) {
        picture.planes[plane].data = mixed->data[plane];
        picture.planes[plane].stride = mixed->linesize[plane];
    }
    picture.serial = 0;
    // Takes the place of the hold on `from`, and frees the mixed samples when the last copy of the
    // picture goes.
    picture.owner = mixed;
    return picture;
}

bool U7VideoEncodeImpl::WriteVideo(const VideoFramePlanes& picture, const std::vector<PlacedFramePlanes>& insets)
{
    if (!insets.empty())
        return LayInsets(picture, insets);
    const std::shared_ptr<AVFrame> frame = FrameOfPicture(picture);
    // The captured frame keeps the decoded planes alive while it waits in the queues. A picture of
    // the wrong size takes no frame number.
    return frame && frame->width == m_video->width && frame->height == m_video->height &&
           m_converting.Post([this, frame, index = m_frameCount++] { return ConvertOrPass(frame, index); });
}

bool U7VideoEncodeImpl::ConvertOrPass(const std::shared_ptr<AVFrame>& picture, std::int64_t index)
{
    // Runs on the converting stage, as does Convert, so the scalers and m_pictureRgba are used by
    // one thread and need no lock. A picture that matches in all three is encoded from the
    // decoder's own samples, without a copy.
    if (picture->format == m_video->pix_fmt && picture->colorspace == m_video->colorspace &&
        picture->color_range == m_video->color_range) {
        picture->pts = index;
        return m_encoding.Post([this, picture] { return m_output.Encode(*m_video, picture.get(), *m_videoStream); });
    }
    // Here only the format or the range differs, as with 10-bit BT.709 for an 8-bit encoder, and
    // one conversion will do.
    if (picture->colorspace == m_video->colorspace)
        return Convert(m_pictureScaler, *picture, index);
    // Between two YUV formats the converter keeps the samples' matrix, so another matrix goes through RGB.
    if (!m_pictureRgba)
        m_pictureRgba = MakeVideoFrame(AV_PIX_FMT_RGBA, m_video->width, m_video->height);
    return m_pictureRgba && m_pictureToRgba.Convert(*picture, *m_pictureRgba) &&
           Convert(m_pictureScaler, *m_pictureRgba, index);
}

bool U7VideoEncodeImpl::Convert(u7video::av::Scaler& scaler, const AVFrame& picture, std::int64_t index)
{
    AVFrame* frame = m_convertedFrames.Next([this] { return FrameFor(*m_video); });
    // A drawn frame's own conversion gives back the samples that a picture filling it pixel for pixel was drawn from.
    if (!frame || !(RgbaToYuv420(picture, *frame) || scaler.Convert(picture, *frame)))
        return false;
    frame->pts = index;
    // When the encoding queue is full, this holds up the converting stage, whose own queue then
    // fills and holds up the caller.
    return m_encoding.Post([this, frame] { return m_output.Encode(*m_video, frame, *m_videoStream); });
}

// The encoder's last pictures are finished on the encoding stage, after the frames before them, while the caller
// goes on with the sound.
bool U7VideoEncodeImpl::WriteRemainVideo()
{
    // The null frame tells the encoder that no more pictures follow, so it must come after the
    // last of them.
    return AfterTheFramesBefore([this] { return m_output.Encode(*m_video, nullptr, *m_videoStream); });
}

// The sound is encoded where the pictures are, as they are written into the same file.
bool U7VideoEncodeImpl::WriteAudio(const U7Audio& block)
{
    // The block is captured by value, since the job runs after the caller has moved on.
    return AfterTheFramesBefore([this, block] { return m_audio->Write(block, U7Audio::kSampleRate); });
}

bool U7VideoEncodeImpl::WriteRemainAudio()
{
    return AfterTheFramesBefore([this] { return m_audio->Finish(); });
}

bool U7VideoEncodeImpl::AfterTheFramesBefore(PipelineStage::Job job)
{
    // Taking both queues keeps the job behind frames still being converted. True means only that
    // it was queued; if it fails later, a following call or Close reports it.
    return m_converting.Post([this, job = std::move(job)] { return m_encoding.Post(job); });
}

bool U7VideoEncodeImpl::Close()
{
    // Converting is drained first because its jobs feed the encoding stage, whose queue could
    // otherwise look empty too early. Once both are idle, the output can be finished on this
    // thread.
    return m_converting.Drain() && m_encoding.Drain() && m_output.Finish();
}

const AVCodec* U7VideoEncodeSoftImpl::GetEncode(AVCodecID codec) const
{
    const AVCodec* preferred = avcodec_find_encoder_by_name(codec == AV_CODEC_ID_HEVC ? "libx265" : "libx264");
    // Without the preferred library, any encoder that FFmpeg has registered for the codec will do.
    return preferred ? preferred : avcodec_find_encoder(codec);
}

void U7VideoEncodeSoftImpl::FillVideoEncodeOptions(AVCodecID codec, Dictionary& options) const
{
    options.Set("bf", "0");
    if (codec == AV_CODEC_ID_HEVC)
        options.Set("x265-params", "bframes=0:log-level=error");
    else
        options.Set("x264-params", "bframes=0");
}

const AVCodec* U7VideoEncodeCudaImpl::GetEncode(AVCodecID codec) const
{
    // There is no substitute here: null fails Initialize, and the software encoder is tried next.
    return avcodec_find_encoder_by_name(codec == AV_CODEC_ID_HEVC ? "hevc_nvenc" : "h264_nvenc");
}

const AVCodec* U7VideoEncodeQsvImpl::GetEncode(AVCodecID codec) const
{
    return avcodec_find_encoder_by_name(codec == AV_CODEC_ID_HEVC ? "hevc_qsv" : "h264_qsv");
}
