/*
 * Feeds raw frames to a child ffmpeg through a bounded ring, and runs ffmpeg separately to add
 * sound to a finished picture. After Open, PushFrame copies each picture into m_ring and the
 * WriteFrames thread moves it on into the pipe; m_mutex guards the ring and m_stop. Finish lets
 * the ring drain, while Abort empties it and kills the program. m_failed carries the writer's
 * verdict back to the producer. MuxSourceAudio shares none of this state.
 */
#include "aimodels/FfmpegPipeEncoder.h"

#include "PlatformPaths.h"
#include "foundation/NumberText.h"
#include "foundation/ffmpeg/Scaler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr std::size_t kPipeBytes = 8 * 1024 * 1024;
constexpr std::size_t kLongestWrite = 1024 * 1024;
constexpr auto kSpaceSlice = std::chrono::milliseconds(200);
constexpr int kProgramPatienceMs = 120000;
constexpr int kKillPatienceMs = 5000;
constexpr int kPollMs = 200;
constexpr std::size_t kMuxPipeBytes = 4096;

bool IsSet(const std::atomic<bool>* flag)
{
    return flag && flag->load();
}

} // namespace

FfmpegPipeEncoder::~FfmpegPipeEncoder()
{
    Abort();
}

QStringList FfmpegPipeEncoder::Arguments(const QString& outputFile, double fps, int width, int height)
{
    // The pictures are written in the matrix that a reader takes for their height, and say so; the program's own
    // conversion would otherwise truncate every colour and take the older matrix at any height.
    const bool hd = u7video::av::UntaggedMatrix(height) == ColorMatrix::Bt709;
    const QString matrix = hd ? "bt709" : "bt601";
    // Options count for the next file named, so the first "-pix_fmt" describes the raw input and
    // the second the encoded output.
    return {"-hide_banner",
            "-loglevel",
            "error",
            "-y",
            "-f",
            "rawvideo",
            "-pix_fmt",
            "bgr24",
            "-s",
            QString("%1x%2").arg(width).arg(height),
            "-r",
            QString::fromStdString(NumberText::Fixed(fps, 3)),
            "-i",
            "pipe:0",
            "-an",
            "-vf",
            QString("scale=out_color_matrix=%1:out_range=tv:flags=accurate_rnd+full_chroma_int").arg(matrix),
            "-colorspace",
            hd ? "bt709" : "smpte170m",
            "-color_range",
            "tv",
            "-c:v",
            "libx264",
            "-preset",
            "veryfast",
            "-crf",
            "16",
            "-pix_fmt",
            "yuv420p",
            QDir::toNativeSeparators(QFileInfo(outputFile).absoluteFilePath())};
}

bool FfmpegPipeEncoder::Open(const QString& outputFile, double fps, int width, int height)
{
    // The yuv420p output halves the colour planes both ways, hence the even sides; a joinable
    // writer means that an earlier job has been neither finished nor aborted.
    if (m_writer.joinable() || width < 1 || height < 1 || width % 2 != 0 || height % 2 != 0)
        return false;
    m_width = width;
    m_height = height;
    m_frameBytes = std::size_t(width) * std::size_t(height) * 3;
    if (!m_process.Start(platform::ToolProgram("ffmpeg"), Arguments(outputFile, fps, width, height), kPipeBytes))
        return false;
    m_stop = false;
    m_failed = false;
    m_writer = std::thread([this] { WriteFrames(); });
    return true;
}

bool FfmpegPipeEncoder::PushFrame(const std::uint8_t* bgr, int width, int height, std::size_t stride,
                                  const std::atomic<bool>* cancel)
{
    const std::size_t rowBytes = std::size_t(m_width) * 3;
    if (!bgr || !m_writer.joinable() || width != m_width || height != m_height || stride < rowBytes)
        return false;
    // Raw video has no row padding, so the rows are packed: at width 1918 and stride 5756, 5754
    // bytes of each row are kept. The copy is made before locking, which keeps the writer from
    // waiting on it.
    std::vector<std::uint8_t> frame(m_frameBytes);
    for (int row = 0; row < height; ++row)
        std::memcpy(frame.data() + row * rowBytes, bgr + row * stride, rowBytes);

    std::unique_lock lock(m_mutex);
    // Whoever sets `cancel` need not signal m_space, so the wait is sliced to look at the flag
    // again.
    while (m_ring.size() >= kRingFrames && !m_failed && !m_stop && !IsSet(cancel))
        m_space.wait_for(lock, kSpaceSlice);
    if (m_failed || m_stop || IsSet(cancel))
        return false;
    m_ring.push_back(std::move(frame));
    lock.unlock();
    m_data.notify_one();
    return true;
}

void FfmpegPipeEncoder::WriteFrames()
{
    bool broken = false;
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_data.wait(lock, [this] { return !m_ring.empty() || m_stop; });
        // Empty here means that m_stop is set, as the wait ends for nothing else; frames queued
        // before Finish are still written first.
        if (m_ring.empty())
            break;
        std::vector<std::uint8_t> frame = std::move(m_ring.front());
        m_ring.pop_front();
        lock.unlock();
        m_space.notify_all();

        // Runs unlocked, so the producer can queue meanwhile. A 1920x1080 frame of 6,220,800 bytes
        // goes out as five pieces of 1,048,576 and one of 977,920.
        for (std::size_t done = 0; done < frame.size() && !broken; done += kLongestWrite)
            broken = !m_process.Write(frame.data() + done, std::min(kLongestWrite, frame.size() - done));
        if (broken)
            break;
    }
    // The end of its input is what tells ffmpeg to complete the file, so this must come before the
    // wait.
    m_process.CloseInput();
    if (broken)
        m_process.Terminate();
    const int exitCode = m_process.Wait(kProgramPatienceMs);
    if (broken || exitCode != 0)
        m_failed = true;
    // Producers waiting for room learn of the failure now rather than at their next slice.
    m_space.notify_all();
}

bool FfmpegPipeEncoder::Finish()
{
    if (!m_writer.joinable())
        return false;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_data.notify_all();
    m_writer.join();
    return !m_failed;
}

void FfmpegPipeEncoder::Abort()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        m_ring.clear();
        // Ends a write that is blocked on a full pipe; otherwise the join below could hang.
        m_process.Terminate();
    }
    m_data.notify_all();
    m_space.notify_all();
    if (m_writer.joinable() && m_writer.get_id() != std::this_thread::get_id())
        m_writer.join();
    if (m_process.Running())
        m_process.Wait(-1);
}

// The picture is copied as encoded, while the sound is encoded anew because a filter needs decoded
// samples. The question mark in "1:a?" lets a source without sound pass.
QStringList MuxArguments(const QString& videoFile, const QString& sourceFile, const QString& outputFile)
{
    // "apad" lengthens a sound that ends early with silence, so "-shortest" ends the file with the picture.
    return {"-hide_banner",
            "-nostdin",
            "-y",
            "-i",
            QFileInfo(videoFile).absoluteFilePath(),
            "-i",
            QFileInfo(sourceFile).absoluteFilePath(),
            "-map",
            "0:v:0",
            "-map",
            "1:a?",
            "-c:v",
            "copy",
            "-c:a",
            "aac",
            "-af",
            "apad",
            "-shortest",
            "-movflags",
            "+faststart",
            outputFile};
}

bool MuxSourceAudio(const QString& videoFile, const QString& sourceFile, const QString& outputFile,
                    const std::atomic<bool>* cancel)
{
    // Started like the encoder, without a copy of this process, and with nothing to say on its input.
    platform::PipeProcess ffmpeg;
    if (!ffmpeg.Start(platform::ToolProgram("ffmpeg"), MuxArguments(videoFile, sourceFile, outputFile), kMuxPipeBytes))
        return false;
    ffmpeg.CloseInput();
    int code = 1;
    for (;;) {
        code = ffmpeg.Wait(kPollMs);
        if (!ffmpeg.Running())
            break;
        if (IsSet(cancel)) {
            ffmpeg.Terminate();
            // The program should be gone before the removal, since Windows can refuse to delete a
            // file held open.
            ffmpeg.Wait(kKillPatienceMs);
            QFile::remove(outputFile);
            return false;
        }
    }
    // Catches a cancel that came during the last slice, when the file may already be complete.
    if (IsSet(cancel)) {
        QFile::remove(outputFile);
        return false;
    }
    return code == 0 && QFileInfo(outputFile).size() > 0;
}
