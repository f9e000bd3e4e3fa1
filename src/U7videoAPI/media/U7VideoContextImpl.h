#pragma once

#include "foundation/ffmpeg/StreamDecoder.h"
#include "media/AheadDecoder.h"
#include "media/DecodedFrame.h"
#include "media/U7VideoContext.h"

/// The open decoder behind a `U7VideoContext`: finds the frame that contains a time. It decodes one frame ahead,
/// because a frame lasts until the next one begins, whatever the nominal rate says; while it plays forward, a thread
/// of its own decodes a few more. One thread at a time.
class U7VideoContextImpl {
public:
    U7VideoContextImpl(const QString& path, const VideoParam& param);

    bool IsOpen() const { return static_cast<bool>(m_decoder); }
    const QString& Path() const { return m_path; }
    const VideoParam& Param() const { return m_param; }

    void Play(std::int64_t ms);
    /// Stops on the key frame at or before the time.
    void GetKeyFrameOrigin(std::int64_t ms);

    /// False when nothing could be decoded.
    const DecodedFrame& Current() const { return m_current; }
    bool PlayEnd() const { return m_pastEnd; }
    /// Whether the last request lay beyond the frames that the file gave before reading it failed.
    bool ReadFailed() const { return m_pastEnd && m_brokeOff; }
    /// The current frame at the output size; empty when there is none.
    U7Image Image();
    /// Whether frames are being decoded ahead of the play position.
    bool IsDecodingAhead() const { return m_ahead.IsRunning(); }

private:
    bool OpenAtBeginning();
    bool SeekAndFlushDecoder(std::int64_t ms);
    bool IsSeekingFaster(std::int64_t ms);
    DecodedFrame GetNextFrame();
    AheadDecoder::Result DecodeFrame();
    std::int64_t SeekTimestamp(std::int64_t ms) const;
    std::int64_t TimeOf(std::int64_t timestamp) const;

    QString m_path;
    VideoParam m_param;
    // While frames are decoded ahead, these belong to the ahead thread: only `DecodeFrame` uses them then, and
    // whoever moves the decoder or reads its index first pauses or flushes `m_ahead`.
    u7video::av::StreamDecoder m_decoder;
    std::int64_t m_firstTimestamp = 0;
    std::int64_t m_expectedTimestamp = AV_NOPTS_VALUE; ///< For a frame that has none of its own.
    bool m_decoderExhausted = false;

    DecodedFrame m_current;
    DecodedFrame m_next;
    bool m_onFirstFrame = false;
    bool m_exhausted = false; ///< The play position has taken the last frame.
    bool m_brokeOff = false;  ///< That frame came before the end of the file.
    bool m_pastEnd = false;
    std::int64_t m_lastPlayMs = -1;
    int m_forwardSteps = 0; ///< Short steps forward in a row.

    RgbaConverter m_converter;
    U7Image m_image;
    std::uint64_t m_imageSerial = 0;

    AheadDecoder m_ahead; ///< Last, so that its thread stops before the decoder goes.
};
