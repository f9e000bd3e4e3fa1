#pragma once

#include "Audio/AudioReader.h"

#include <memory>

struct sonicStreamStruct;

/// An open sound file played at a tempo, with its pitch kept. Positions are in samples of the media.
/// The open streams of the process are bounded in number: see `Acquire`. One thread at a time.
class AudioStream {
public:
    explicit AudioStream(const QString& path);

    /// The stream behind `handle`, opened anew when it has been closed. Streams that have been idle for a while, or
    /// that are the longest unused of too many, are closed to make room. Any thread.
    static std::shared_ptr<AudioStream> Acquire(std::weak_ptr<AudioStream>& handle, const QString& path);
    static void Release(std::weak_ptr<AudioStream>& handle);

    /// The next `count` samples of output, which are to start at `position`; fewer at the end of the sound.
    /// It seeks when told to, and when `position` is not about where the last call left off.
    U7Audio Play(std::int64_t position, int count, float speed, bool seek);
    /// Whether the sound has ended before the end of the file, as it does when the file was cut short.
    bool BrokeOff() const { return m_reader.BrokeOff(); }

private:
    struct SonicDeleter {
        void operator()(sonicStreamStruct* stream) const;
    };

    double PlayedPosition(float speed) const;
    void Stretch(int count, float speed);

    AudioReader m_reader;
    /// Null while the sound has run at its own tempo since the last seek.
    std::unique_ptr<sonicStreamStruct, SonicDeleter> m_stretcher;
    U7Audio m_pending;
    bool m_positioned = false;
};
