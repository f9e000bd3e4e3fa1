#pragma once

#include "foundation/FileStamp.h"
#include "foundation/ffmpeg/FileInput.h"
#include "foundation/ffmpeg/Handles.h"

#include <QDeadlineTimer>

#include <memory>
#include <vector>

namespace u7video::av {

/// An open media file or network address with its stream information read. Move-only; one thread at a time.
class FormatInput {
public:
    /// On failure the result is false and `Error` says why. Reading a file's stream information decodes some of its
    /// frames, and a draft's open asks it of each file several times in a row: its picture, its sound and its length
    /// are looked at, then its decoder opens. So a local file's input that was given back (`Keep`), of the same version
    /// of the file, serves instead, once.
    static FormatInput Open(const QString& path);
    /// Gives an input that no packet was read from to the next `Open` of its file; a network address's is closed.
    /// The few given back last are kept. Any thread.
    static void Keep(FormatInput input);
    /// Closes the inputs given back: a closed draft holds none of its files open, which the user may then move, delete
    /// or take away with their drive. Any thread.
    static void CloseKept();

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

    /// What bounds the open of a network address: the bytes that it reads and, for a server that sends too slowly to
    /// reach that bound, a deadline.
    struct OpenLimit {
        const AVFormatContext* context = nullptr;
        QDeadlineTimer deadline;
        /// Once open, the reader reads on as long as it is used.
        bool opened = false;
    };

private:
    struct Closer {
        void operator()(AVFormatContext* context) const
        {
            avformat_close_input(&context);
            file.reset();
        }

        /// A local file's reading end, which FFmpeg leaves to its owner; it goes with the input.
        mutable FileInput::Pointer file;
        /// For a network address, when its open gives up: a server that sends without end never lets the open end by
        /// itself. The reader asks it at every read, up to its close, so it goes with the reader; it lets the reader
        /// read on once open.
        std::unique_ptr<OpenLimit> openLimit;
    };

    std::unique_ptr<AVFormatContext, Closer> m_context;
    Failure m_failure = Failure::None;
    QString m_path;
    /// The version of the file that was opened; not a file for a network address.
    FileStamp m_stamp;
    int m_openedFlags = 0;
    /// Each stream's, as the file's reader set them: some tracks, such as an MP4's chapters, are passed over from the
    /// start.
    std::vector<AVDiscard> m_openedDiscards;
};

/// The timestamp at which a stream begins, in its own time base; 0 when it does not say.
std::int64_t StartTimestamp(const AVStream& stream);

} // namespace u7video::av
