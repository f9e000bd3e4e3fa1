#pragma once

#include <QString>

#include <opencv2/core/mat.hpp>

#include <memory>

/// Writes 8-bit BGR pictures into an MP4 file through FFmpeg's own encoders, inside the process: the road for an
/// enhanced picture when the ffmpeg program cannot be started. Owned by one job and used on its thread.
class VideoFileWriter {
public:
    VideoFileWriter();
    ~VideoFileWriter();
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    /// Opens the file (written over) for pictures of an even, positive size, with the encoder of that name, or with
    /// FFmpeg's first encoder of `codecName` when no encoder has that name. False, with the writer closed, when the
    /// encoder is missing or refuses the size.
    bool Open(const QString& path, const char* encoderName, const char* codecName, double fps, cv::Size size);
    bool IsOpen() const;
    /// One picture of the opened size; false when it has another size or type, or the file cannot take it.
    bool Write(const cv::Mat& bgr);
    /// Drains the encoder and closes the file; true when every picture reached it.
    bool Finish();
    /// Closes whatever is open; the file may be incomplete.
    void Release();

private:
    struct Output;
    std::unique_ptr<Output> m_output;
};
