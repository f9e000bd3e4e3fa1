#pragma once

#include "Audio/AudioReader.h"

#include <functional>
#include <memory>

struct sonicStreamStruct;

/// An open sound file played at a tempo, with its pitch kept. Positions are in samples of the media.
/// The open streams of the process are bounded in number: see `Acquire`. One thread at a time.
class AudioStream {
public:
    explicit AudioStream(const QString& path);

    /// The stream behind `handle`, opened anew when it has been closed. Streams that have been idle for a while, or
    /// that are the longest unused of too many, are closed to make room; but not one that is `playingOn` from where it
    /// left off, step after step, as long as it keeps being played: a mix of more sounds than that would otherwise open
    /// every one of them again at each step. Any thread.
    static std::shared_ptr<AudioStream> Acquire(std::weak_ptr<AudioStream>& handle, const QString& path,
                                                bool playingOn = false);
    static void Release(std::weak_ptr<AudioStream>& handle);
    /// How many streams the process has opened so far.
    static std::int64_t OpenedCount();
    /// Told the file's name on the thread that opens a stream, before it opens the file; none by default. For a test
    /// that makes an open take long.
    static void SetOpenObserver(std::function<void(const QString& path)> observer);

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
