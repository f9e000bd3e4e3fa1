#pragma once

#include "foundation/ffmpeg/FormatInput.h"

#include <functional>

namespace u7video::av {

/// Departures from the default decoder with an automatic thread count.
struct DecoderSetup {
    /// Chooses the decoder; null fails the opening.
    std::function<const AVCodec*(const AVStream&)> findDecoder;
    /// Runs just before the decoder is opened; false fails the opening.
    std::function<bool(AVCodecContext&, AVStream&)> configure;
};

/// An opened decoder for one stream, or null.
CodecContextPtr OpenDecoder(AVStream& stream, const DecoderSetup& setup = {});

/// The best video or audio stream of a file with its decoder: frames come out in presentation order.
/// Move-only; one thread at a time.
class StreamDecoder {
public:
    /// False when the file does not open or has no decodable stream of that type.
    static StreamDecoder Open(const QString& path, AVMediaType type, const DecoderSetup& setup = {});

    explicit operator bool() const { return m_codec != nullptr; }
    const FormatInput& Input() const { return m_input; }
    AVStream* Stream() const { return m_stream; }
    AVCodecContext* Codec() const { return m_codec.get(); }
    std::int64_t DurationMs() const { return m_input.DurationMs(*m_stream); }

    /// False for video whose container only numbers its packets. Frames then carry the time of the packet that
    /// pushed them out of the decoder, which is late by a constant, and the last ones carry none.
    bool StatesPresentationTimes() const;
    /// The nominal length of one video frame in the stream's time base; at least 1.
    std::int64_t FramePeriod() const;

    /// Replaces `frame` by the next one, whose time is its `best_effort_timestamp`. False after the last frame, or
    /// when reading cannot go on. Packets that the decoder refuses are passed over.
    bool Receive(AVFrame* frame);

    /// Whether anything was passed over or reading broke off since the file was opened.
    bool HadErrors() const { return m_hadErrors; }
    /// Whether the last frame came before the end of the stream: reading failed, the decoder refused packet after
    /// packet, or the file ended well before the length that the stream states, or gave no data at all for it. A file
    /// cut short ends so, while one that is merely short ends cleanly. Cleared by a seek.
    bool BrokeOff() const { return m_brokeOff; }

    /// Gives up the file's input, for `FormatInput::Keep`, and the decoder with it; a false input once a packet was
    /// read or a seek made.
    FormatInput TakeInput() &&;

    /// Goes to the key frame at or before a timestamp of the stream (its start timestamp included); failing that to
    /// any frame there, failing that to the beginning. Some containers land late: check the next frame's time.
    bool Seek(std::int64_t timestamp);

private:
    bool ReadPacket();
    bool EndsEarly() const;
    void Feed();

    FormatInput m_input;
    AVStream* m_stream = nullptr;
    CodecContextPtr m_codec;
    PacketPtr m_packet;
    bool m_packetPending = false;
    bool m_draining = false;
    bool m_hadErrors = false;
    bool m_brokeOff = false;
    std::int64_t m_readUpTo = AV_NOPTS_VALUE; ///< The latest end of a packet read since the last seek.
    bool m_readData = false;                  ///< Whether a packet read since the last seek held anything.
    bool m_moved = false;                     ///< Whether a packet was read or a seek made since the file opened.
    int m_leadingPacketsToDrop = 0;
};

} // namespace u7video::av
