#pragma once

#include "foundation/ffmpeg/Handles.h"

namespace u7video::av {

/// An open media file or network address with its stream information read. Move-only; one thread at a time.
class FormatInput {
public:
    /// On failure the result is false and `Error` says why.
    static FormatInput Open(const QString& path);

    explicit operator bool() const { return m_context != nullptr; }
    AVFormatContext* get() const { return m_context.get(); }
    AVFormatContext* operator->() const { return m_context.get(); }

    enum class Failure { None, CannotOpen, NoStreamInfo };
    Failure Error() const { return m_failure; }

    /// Null when there is no such stream.
    AVStream* BestStream(AVMediaType type) const;
    AVStream* FirstStream(AVMediaType type) const;

    /// The stream's own length, else the container's, else 0.
    std::int64_t DurationMs(const AVStream& stream) const;

private:
    struct Closer {
        void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
    };

    std::unique_ptr<AVFormatContext, Closer> m_context;
    Failure m_failure = Failure::None;
};

/// The timestamp at which a stream begins, in its own time base; 0 when it does not say.
std::int64_t StartTimestamp(const AVStream& stream);

} // namespace u7video::av
