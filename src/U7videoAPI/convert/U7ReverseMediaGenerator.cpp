/*
 * Runs the ffmpeg program to write a range of a video backwards, and turns its progress report
 * into a percentage. `Generate` checks its input, reuses a file already at the output path, and
 * otherwise hands over to a `Reversal`, which may run twice: with sound, then without. Each run
 * writes to a partial file that is committed only after ffmpeg has ended well.
 */
#include "convert/U7ReverseMediaGenerator.h"

#include "PartialFile.h"
#include "PlatformChildProcess.h"
#include "PlatformPaths.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/U7TempFileManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace {

using Result = U7ReverseMediaGenerator::Result;

constexpr int kStartPatienceMs = 15000;
constexpr int kKillPatienceMs = 5000;
// Bounds how long a cancellation or a new progress report can go unnoticed while ffmpeg runs.
constexpr int kPollMs = 200;
constexpr int kLongestError = 400;

/// How much of the output a piece of ffmpeg's progress report says is done.
double WrittenMs(const QString& report)
{
    // Despite its name, "out_time_ms" counts microseconds too.
    static const QRegularExpression kTime(R"(out_time_[um]s=(\d+)|out_time=(\d+):(\d+):(\d+(?:\.\d+)?))");
    double ms = 0;
    for (const QRegularExpressionMatch& match : kTime.globalMatch(report)) {
        const auto field = [&match](int index) { return match.captured(index).toDouble(); };
        // Groups of the alternative that did not match are empty and read as 0, so both formulas
        // can be taken for every match: `out_time_us=2500000` and `out_time=00:00:02.5` both give
        // 2500. One piece may hold several reports, and the furthest counts.
        ms = std::max({ms, field(1) / 1000, (field(2) * 3600 + field(3) * 60 + field(4)) * 1000});
    }
    return ms;
}

/// One reversal, which may take two runs of ffmpeg.
class Reversal {
public:
    QString source;
    std::int64_t startMs;
    // Must be positive, as progress is divided by it; `Generate` refuses anything else before a
    // run.
    std::int64_t durationMs;
    QString outputPath;
    // Null means that the reversal cannot be cancelled.
    const std::atomic<bool>* cancel;
    const U7ReverseMediaGenerator::ProgressCallback& progress;
    int percent = 0;

    bool IsCancelled() const { return cancel && *cancel; }
    Result Cancelled() const { return {false, true, outputPath, {}}; }
    Result Failed(const QString& error) const { return {false, false, outputPath, error}; }

    Result Succeeded() const
    {
        if (progress)
            progress(100);
        return {true, false, outputPath, {}};
    }

    Result RunFfmpeg(bool withAudio)
    {
        const QFileInfo output(outputPath);
        DirectoryUtility::createDirectory(output.absolutePath());
        PartialFile file(output.absoluteFilePath());
        QProcess ffmpeg;
        platform::EndWithStarter(ffmpeg);
        ffmpeg.start(platform::ToolProgram("ffmpeg"), Arguments(withAudio, file.Path()));
        if (!ffmpeg.waitForStarted(kStartPatienceMs))
            return Failed("ffmpeg failed to start: " + ffmpeg.errorString());

        while (ffmpeg.state() != QProcess::NotRunning && !IsCancelled()) {
            // The wait paces the loop and ends early when ffmpeg does; the read after it still
            // collects what was written last.
            ffmpeg.waitForFinished(kPollMs);
            ReportProgress(QString::fromUtf8(ffmpeg.readAllStandardOutput()));
        }
        // Looked at before the exit code, so a run that ends just as it is cancelled counts as
        // cancelled.
        if (IsCancelled()) {
            ffmpeg.kill();
            // Gives the killed process time to let go of the partial file before that object is
            // destroyed.
            ffmpeg.waitForFinished(kKillPatienceMs);
            return Cancelled();
        }
        // The order matters: `Commit` comes last, so a crash, an error code or an empty file never
        // reaches the output path.
        if (ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0 &&
            U7ReverseMediaGenerator::IsValidOutput(file.Path()) && file.Commit())
            return Succeeded();
        const QString error = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed().left(kLongestError);
        return Failed(error.isEmpty() ? "ffmpeg reverse failed" : error);
    }

private:
    QStringList Arguments(bool withAudio, const QString& target) const
    {
        const auto seconds = [](std::int64_t ms) { return QString::number(static_cast<double>(ms) / 1000, 'f', 3); };
        // Standing before `-i`, the start and length limit what is read. The `reverse` filter
        // holds all its pictures in memory, so it should get no more than the range. Times are in
        // seconds: 1500 ms becomes "1.500".
        return QStringList{"-hide_banner", "-y", "-ss", seconds(startMs), "-t", seconds(durationMs)} +
               QStringList{"-i", QFileInfo(source).absoluteFilePath(), "-vf", "reverse"} +
               (withAudio ? QStringList{"-af", "areverse", "-c:a", "aac"} : QStringList{"-an"}) +
               QStringList{"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-movflags", "+faststart"} +
               QStringList{"-progress", "pipe:1", "-nostats", target};
    }

    /// The percentage never goes back, and stays below 100 until the file is in place.
    void ReportProgress(const QString& report)
    {
        if (report.isEmpty() || !progress)
            return;
        const double share = WrittenMs(report) / static_cast<double>(durationMs);
        // The last percentage is the lower bound: after 40, a share of 0.35 still reports 40, and
        // 1.2 reports 99. A second run goes on from where the first one stopped.
        percent = static_cast<int>(std::clamp<double>(share * 100, percent, 99));
        progress(percent);
    }
};

} // namespace

QString U7ReverseMediaGenerator::DefaultOutputPath(const QString& source, std::int64_t startMs, std::int64_t durationMs,
                                                   bool withAudio)
{
    // The cleaned absolute path gives different spellings of one path the same name, and the last
    // two letters keep copies with and without sound apart.
    const QString identity = QDir::cleanPath(QFileInfo(source).absoluteFilePath()) + QString::number(startMs) +
                             QString::number(durationMs) + (withAudio ? "a1" : "a0");
    const QString medias = U7DraftResourceMgr::GetInstance().GetDraftResourceDir();
    const QString folder =
        medias.isEmpty() ? U7TempFileManager::GetInstance().GetTempDir("reverse") : medias + "/reverse";
    DirectoryUtility::createDirectory(folder);
    return QDir(folder).filePath(QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex() +
                                 ".mp4");
}

bool U7ReverseMediaGenerator::IsValidOutput(const QString& path)
{
    const QFileInfo file(path);
    return file.isFile() && file.size() > 0;
}

Result U7ReverseMediaGenerator::Generate(const QString& source, std::int64_t startMs, std::int64_t durationMs,
                                         bool withAudio, const QString& outputPath, const std::atomic<bool>* cancel,
                                         const ProgressCallback& progress)
{
    Reversal reversal{source, startMs, durationMs, outputPath, cancel, progress};
    if (!QFileInfo::exists(source))
        return reversal.Failed("source video not found");
    if (durationMs <= 0)
        return reversal.Failed("invalid clip duration");
    if (outputPath.isEmpty())
        return reversal.Failed("invalid output path");
    if (reversal.IsCancelled())
        return reversal.Cancelled();
    // Only existence and size are checked, so a caller that picks its own path must not use one
    // path for different ranges.
    if (IsValidOutput(outputPath))
        return reversal.Succeeded();

    const Result result = reversal.RunFfmpeg(withAudio);
    // The cause of the failure is not examined: any failed run with sound is repeated without it,
    // so a success may be a silent file.
    const bool soundMayBeAtFault = withAudio && !result.success && !result.cancelled;
    return soundMayBeAtFault ? reversal.RunFfmpeg(false) : result;
}
