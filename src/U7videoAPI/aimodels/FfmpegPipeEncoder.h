#pragma once

#include "PlatformPipeProcess.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

/// Encodes raw BGR frames into an H.264 file with the ffmpeg program, fed through a pipe by a writer thread of its
/// own, so that making the next frame overlaps with encoding the last ones. Owned by one job on one producer thread;
/// no program or thread outlives it.
class FfmpegPipeEncoder {
public:
    /// Frames that may wait for the program; they bound what the encoder holds.
    static constexpr std::size_t kRingFrames = 4;

    FfmpegPipeEncoder() = default;
    ~FfmpegPipeEncoder();
    FfmpegPipeEncoder(const FfmpegPipeEncoder&) = delete;
    FfmpegPipeEncoder& operator=(const FfmpegPipeEncoder&) = delete;

    /// The program's arguments for that output (written over), frame rate and even, positive size.
    static QStringList Arguments(const QString& outputFile, double fps, int width, int height);

    /// Starts the program and the writer; false, with nothing started, for an odd or empty size or when the program
    /// cannot be started.
    bool Open(const QString& outputFile, double fps, int width, int height);
    /// Queues one frame of the opened size: `stride` bytes from one row to the next, 3 bytes a pixel in the order
    /// blue, green, red. Waits while the ring is full; false when the frame does not fit, the program failed, or
    /// `cancel` (may be null) is set, noticed within 200 ms.
    bool PushFrame(const std::uint8_t* bgr, int width, int height, std::size_t stride,
                   const std::atomic<bool>* cancel = nullptr);
    /// Declares the last frame and waits until the program has written the file; true when it wrote it whole.
    bool Finish();
    /// Stops the program at once; the file is incomplete. May be called more than once.
    void Abort();

private:
    void WriteFrames();

    int m_width = 0;
    int m_height = 0;
    std::size_t m_frameBytes = 0;
    platform::PipeProcess m_process;

    std::mutex m_mutex;
    std::condition_variable m_data;
    std::condition_variable m_space;
    std::deque<std::vector<std::uint8_t>> m_ring;
    bool m_stop = false;
    std::atomic<bool> m_failed{false};
    std::thread m_writer;
};

/// Joins the picture of `videoFile` with the first sound of `sourceFile`, if it has one, into `outputFile`. A sound
/// that ends early is padded with silence, so the whole picture stays. Blocks the calling thread; false, with the
/// output removed, when `cancel` (may be null) is set while it runs.
bool MuxSourceAudio(const QString& videoFile, const QString& sourceFile, const QString& outputFile,
                    const std::atomic<bool>* cancel = nullptr);
/// The program's arguments for that mux.
QStringList MuxArguments(const QString& videoFile, const QString& sourceFile, const QString& outputFile);
