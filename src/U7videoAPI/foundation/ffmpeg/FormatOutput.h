#pragma once

#include "foundation/ffmpeg/Handles.h"

namespace u7video::av {

/// A media file being written: Create, add streams, WriteHeader, Encode or WritePacket, Finish.
/// Destroying it early closes the file and leaves what was written. Move-only; one thread at a time.
class FormatOutput {
public:
    /// The container is `formatName`, or is guessed from the path. Nothing is written yet.
    static FormatOutput Create(const QString& path, const char* formatName = nullptr);

    explicit operator bool() const { return m_context != nullptr; }
    AVFormatContext* get() const { return m_context.get(); }
    AVFormatContext* operator->() const { return m_context.get(); }

    /// Opens a configured encoder (with global headers where the container wants them). May be tried with one
    /// encoder after another: a failure leaves the output as it was.
    bool OpenEncoder(AVCodecContext& encoder, AVDictionary** options = nullptr) const;
    /// A new stream with the parameters and time base of an opened encoder; null on failure.
    AVStream* AddStream(const AVCodecContext& encoder);

    /// Creates the file; `WriteHeader` does so by itself when this was not called.
    bool OpenFile();
    bool WriteHeader(AVDictionary** options = nullptr);

    /// Encodes a frame (null drains the encoder) and writes every packet that is ready. Video packets without a
    /// duration get one period of the encoder's frame rate.
    bool Encode(AVCodecContext& encoder, const AVFrame* frame, const AVStream& stream);
    /// Writes a packet whose times are in `timeBase`, interleaved, and leaves it empty.
    bool WritePacket(AVPacket& packet, AVRational timeBase, const AVStream& stream);

    /// Writes the trailer and closes the file; false when any byte did not reach it.
    bool Finish();

private:
    struct Closer {
        void operator()(AVFormatContext* context) const;
    };

    bool WriteReadyPackets(AVCodecContext& encoder, const AVStream& stream);

    std::unique_ptr<AVFormatContext, Closer> m_context;
    PacketPtr m_packet;
};

} // namespace u7video::av
