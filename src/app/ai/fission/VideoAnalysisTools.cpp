/*
 * Runs ffmpeg to turn a video into scene points, keyframe files and subtitle text. Detection has
 * ffmpeg write scene scores to a metadata file, parses that into points, keeps those that bear on
 * the wanted span, then thins them or fills them up to the number of scenes; each chosen point
 * gets a keyframe. One runner starts the program, bounds its time and listens for a stop. The time
 * limit and the serial number in work file names are shared between threads and therefore atomic.
 * The SRT helpers at the end work on text alone.
 */
#include "ai/fission/VideoAnalysisTools.h"

#include "PlatformOpen.h"

#include "PlatformChildProcess.h"
#include "PlatformPaths.h"
#include "foundation/SrtSubtitle.h"
#include "foundation/U7TempFileManager.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace VideoFussionUtil {
namespace {

// Milliseconds ffmpeg gets to start, and again to disappear after a kill. The limit of the run
// itself is counted separately, from the moment the program has started.
constexpr int kStartLimitMs = 30000;
/// How soon a running program hears that it is to stop.
constexpr int kStopCheckMs = 50;
// Lies below `kHardCutScore`, which is what lets gradual changes through: a score of 0.2 is
// detected and counts as gradual, 0.45 as a hard cut, 0.1 is never reported.
constexpr double kDetectionThreshold = 0.15;
constexpr double kHardCutScore = 0.4;
// Given to points whose metadata holds times but no scores. They all carry this one value, so the
// stable sort by score leaves them in file order and the earliest are chosen first.
constexpr double kMetadataOnlyScore = 0.3;
// In seconds; applies to gradual changes only, so hard cuts may lie closer together than this.
constexpr double kGradualSpacing = 1.0;
constexpr int kMostScenes = 30;

std::atomic<int> g_limitMs{kDefaultProgramLimitMs};
std::atomic<int> g_serial{0};

/// A name part that two calls never share, not even within one millisecond.
QString UniqueStamp()
{
    return QStringLiteral("%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++g_serial);
}

// Outcome of one ffmpeg run. Look at `started` and `finished` first: `exitCode` stays -1 and
// `errorOutput` empty unless both are true. `errorText` tells why a run did not start or finish;
// when ffmpeg ends by itself with an error code it stays empty and the message is in
// `errorOutput`.
struct Run {
    bool started = false;
    bool finished = false; ///< Ended by itself within the time limit.
    int exitCode = -1;
    QString errorText;
    QByteArray errorOutput;
};

/// Runs ffmpeg in `workFolder` (when given) and waits for it within the time limit; a run that overstays, or whose
/// caller asks it to stop, is killed and reaped. Nothing starts once the stop has been asked for.
Run RunFfmpeg(const QStringList& arguments, const QString& workFolder, const std::stop_token& stop)
{
    Run run;
    if (stop.stop_requested()) {
        run.errorText = QStringLiteral("stopped");
        return run;
    }
    QProcess process;
    if (!workFolder.isEmpty())
        process.setWorkingDirectory(workFolder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Together with -nostdin this keeps ffmpeg from reading console keys as commands or waiting
    // for an answer nobody gives.
    process.setStandardInputFile(QProcess::nullDevice());
    platform::EndWithStarter(process);
    process.start(platform::ToolProgram(QStringLiteral("ffmpeg")), QStringList{"-nostdin"} + arguments,
                  QIODevice::ReadWrite);
    run.started = process.waitForStarted(kStartLimitMs);
    if (!run.started) {
        run.errorText = process.errorString();
        return run;
    }
    // Waited for in short slices, so that a stop is heard while the program runs.
    const QDeadlineTimer limit(g_limitMs.load());
    // `waitForFinished` also returns false when the process is no longer running, so without the
    // state check the loop would spin without sleeping until the limit. A stop is noticed after
    // about one slice of 50 ms.
    while (!(run.finished = process.waitForFinished(kStopCheckMs))) {
        if (process.state() == QProcess::NotRunning || stop.stop_requested() || limit.hasExpired())
            break;
    }
    if (!run.finished) {
        process.kill();
        // Callers delete the output file after a failed run, so the killed program has to be gone
        // before this returns.
        process.waitForFinished(kStartLimitMs);
        run.errorText = stop.stop_requested() ? QStringLiteral("stopped") : QStringLiteral("time limit exceeded");
        return run;
    }
    // After a crash `exitCode()` has no meaning; -1 makes callers that test for 0 treat it as a
    // failure.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errorOutput = process.readAllStandardError();
    return run;
}

// Writes seconds as HH:MM:SS.mmm for ffmpeg's -ss. Rounding to whole milliseconds comes first so
// that carries work out: 3661.5 gives 01:01:01.500, and 59.9996 gives 00:01:00.000 instead of a
// seconds field of 60.
QString TimeText(double seconds)
{
    const auto totalMs = static_cast<qint64>(std::llround(seconds * 1000));
    return QStringLiteral("%1:%2:%3.%4")
        .arg(totalMs / 3600000, 2, 10, QChar('0'))
        .arg(totalMs / 60000 % 60, 2, 10, QChar('0'))
        .arg(totalMs / 1000 % 60, 2, 10, QChar('0'))
        .arg(totalMs % 1000, 3, 10, QChar('0'));
}

// Pairs each time line with the score line that follows it. A line with pts_time:1.5 and then
// lavfi.scene_score=0.45 become a hard cut at 1.5 s; a score of 0.2 there would make it gradual.
// `pending` is cleared after use, so a score without a time of its own is skipped rather than tied
// to an older frame.
std::vector<SceneChangePoint> ReadMetadata(const QString& text)
{
    static const QRegularExpression timePattern(QStringLiteral(R"(pts_time:(\s*[\d.]+))"));
    static const QRegularExpression scorePattern(QStringLiteral(R"(lavfi\.scene_score=([\d.]+))"));
    std::vector<SceneChangePoint> points;
    std::optional<double> pending;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
        if (const auto time = timePattern.match(line); time.hasMatch()) {
            bool number = false;
            const double value = time.captured(1).trimmed().toDouble(&number);
            pending = number ? std::optional(value) : std::nullopt;
        } else if (const auto score = scorePattern.match(line); score.hasMatch() && pending) {
            bool number = false;
            const double value = score.captured(1).toDouble(&number);
            if (number)
                points.push_back({*pending, value, value > kHardCutScore ? HardCut : Gradual});
            pending.reset();
        }
    }
    if (!points.empty())
        return points;
    // Reached only when no time could be paired with a score: each time then becomes a hard cut.
    for (auto it = timePattern.globalMatch(text); it.hasNext();) {
        bool number = false;
        const double value = it.next().captured(1).trimmed().toDouble(&number);
        if (number)
            points.push_back({value, kMetadataOnlyScore, HardCut});
    }
    return points;
}

/// The detected points that bear on the span [start, end): those inside it, and the last one before it, which
/// begins the first scene and so is moved to the span's start. A gradual change close after a taken point goes.
std::vector<SceneChangePoint> PointsOfSpan(const std::vector<SceneChangePoint>& detected, double start, double end)
{
    std::vector<SceneChangePoint> taken;
    for (std::size_t i = 0; i < detected.size(); ++i) {
        const SceneChangePoint& point = detected[i];
        // Needs `detected` in file order. With cuts at 2, 5 and 12 s and a span from 6 to 20 s, 2
        // goes because the next cut, 5, is not past the start; 5 stays because 12 is, and it is
        // later moved to 6.
        const bool startsFirstScene = i + 1 < detected.size() && detected[i + 1].time > start;
        if (point.time >= end || (point.time < start && !startsFirstScene))
            continue;
        // Compares with points taken so far, at their detected times; moving early points to the
        // span's start waits until after this loop so that it does not alter the distances.
        const bool crowded = point.cutType == Gradual && std::ranges::any_of(taken, [&](const SceneChangePoint& each) {
                                 return std::abs(point.time - each.time) < kGradualSpacing;
                             });
        if (!crowded)
            taken.push_back(point);
    }
    for (SceneChangePoint& point : taken)
        point.time = std::max(point.time, start);
    return taken;
}

// Picks at most `scenes` points and returns them in time order. Hard cuts are used up, strongest
// first, before any gradual change, so a hard cut of 0.41 beats every gradual one. Sampling points
// fill in where detection found little. `start` and `length` are in seconds.
std::vector<SceneChangePoint> Select(std::vector<SceneChangePoint> taken, int scenes, double start, double length)
{
    std::vector<SceneChangePoint> hard;
    std::vector<SceneChangePoint> gradual;
    for (const SceneChangePoint& point : taken)
        (point.cutType == HardCut ? hard : gradual).push_back(point);
    qInfo().noquote() << QStringLiteral("[VideoFussionUtil] 检测到%1个镜头切换点（硬切%2，渐变%3）")
                             .arg(taken.size())
                             .arg(hard.size())
                             .arg(gradual.size());
    const auto byScore = [](const SceneChangePoint& a, const SceneChangePoint& b) { return a.score > b.score; };
    const auto byTime = [](const SceneChangePoint& a, const SceneChangePoint& b) { return a.time < b.time; };
    std::ranges::stable_sort(hard, byScore);
    std::ranges::stable_sort(gradual, byScore);
    const auto wanted = static_cast<std::size_t>(scenes);
    std::vector<SceneChangePoint> chosen;
    for (const auto* list : {&hard, &gradual}) {
        for (const SceneChangePoint& point : *list) {
            if (chosen.size() < wanted)
                chosen.push_back(point);
        }
    }
    std::ranges::stable_sort(chosen, byTime);
    // Sampling points count from the span's start, as the detected cuts are timed in the file.
    if (chosen.size() < 3 && length > 0) {
        // Dividing by `scenes + 1` keeps the samples off both ends of the span. For a span of 10
        // to 20 s, 4 scenes and one cut at 13, the step is 2: 12, 14 and 16 are added, the count
        // is reached, and the result is 12, 13, 14, 16.
        const double step = length / (scenes + 1);
        for (int j = 1; j <= scenes && chosen.size() < wanted; ++j)
            chosen.push_back({start + j * step, 0, Uniform});
        std::ranges::stable_sort(chosen, byTime);
    }
    // Covers a long stretch before the first point. With 5 wanted, a span of 10 to 20 s and cuts
    // at 14, 16 and 17, a sample goes in at 10.5 here and another at 19.5 below.
    if (chosen.size() < wanted && (chosen.empty() || chosen.front().time > start + 1.0))
        chosen.insert(chosen.begin(), {start + 0.5, 0, Uniform});
    // `back()` has an element here: `scenes` is at least 1, so an empty list was given a point
    // just above.
    if (chosen.size() < wanted && length > 2 && chosen.back().time < start + length - 1)
        chosen.push_back({start + length - 0.5, 0, Uniform});
    return chosen;
}

/// A new folder below `folder` for one run's keyframes.
QString NewRunFolder(const QString& folder)
{
    const QString name = QStringLiteral("keyframes_") + UniqueStamp();
    QDir(folder).mkpath(name);
    return QDir(folder).filePath(name);
}

} // namespace

// Each run reads the limit once, after its program has started, so a new value does not touch a
// run already being waited for. Negative values restore the default as 0 does.
void SetProgramLimitMs(int limitMs)
{
    g_limitMs = limitMs > 0 ? limitMs : kDefaultProgramLimitMs;
}

std::vector<SceneChangePoint> detectSceneChanges(const QString& videoPath, double threshold,
                                                 const std::stop_token& stop)
{
    const QString folder = U7TempFileManager::GetInstance().GetTempDir(QStringLiteral("video_detectScene"));
    if (folder.isEmpty()) {
        qWarning() << "[VideoFussionUtil] detectSceneChanges: no temp directory";
        return {};
    }
    // The filter reads the bare name in the work folder: a path of any other folder would need the filter syntax's
    // escapes for every comma, colon and quote it holds.
    const QString metaName = QStringLiteral("scene_meta_%1.txt").arg(UniqueStamp());
    // The quotes keep the comma inside gt() from being read as the separator between two filters.
    const QString filter = QStringLiteral("select='gt(scene,%1)',metadata=print:file=%2")
                               .arg(QString::number(threshold, 'f', 6), metaName);
    // ffmpeg runs in the temp folder, where a relative video path would point to something else.
    const QString input = QFileInfo(videoPath).absoluteFilePath();
    const Run run =
        RunFfmpeg({"-hide_banner", "-loglevel", "error", "-i", input, "-vf", filter, "-f", "null", "-"}, folder, stop);
    const QString metaPath = QDir(folder).filePath(metaName);
    if (!run.started || !run.finished) {
        qWarning() << (run.started ? "[VideoFussionUtil] detectSceneChanges: ffmpeg did not finish:"
                                   : "[VideoFussionUtil] detectSceneChanges: ffmpeg failed to start:")
                   << run.errorText;
        QFile::remove(metaPath);
        return {};
    }
    QFile file(metaPath);
    // No frame above the threshold gives an empty list, just as a failure does; the caller cannot
    // tell the two apart.
    if (!file.exists() || file.size() == 0)
        return {};
    if (!platform::OpenForReading(file, QIODevice::Text)) {
        qWarning() << "[VideoFussionUtil] detectSceneChanges: cannot read metadata file";
        return {};
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // By its path: a file opened through its checked descriptor has no name of its own to remove.
    QFile::remove(metaPath);
    return ReadMetadata(text);
}

std::vector<SceneKeyframeInfo> detectScenesAndExtractKeyframes(std::vector<SceneChangePoint>& changes,
                                                               const QString& videoPath,
                                                               std::pair<quint64, quint64> rangeMs,
                                                               const QString& folder, int maxScenes, int width,
                                                               const std::stop_token& stop)
{
    const int scenes = std::clamp(maxScenes, 1, kMostScenes);
    const double start = static_cast<double>(rangeMs.first) / 1000;
    const double end = static_cast<double>(rangeMs.second) / 1000;
    const double length = end - start;

    // An empty result does not end the work: when detection fails, `Select` spreads sampling
    // points over the span instead.
    changes = detectSceneChanges(videoPath, kDetectionThreshold, stop);
    changes = Select(PointsOfSpan(changes, start, end), scenes, start, length);
    // A point at the span's start (a cut before it, moved there) begins the first scene: within the span it is no
    // cut, and counted as one it would make an empty scene before the first.
    for (SceneChangePoint& point : changes) {
        if (point.time <= start)
            point.cutType = Uniform;
    }
    // Counted before the end marker is added, so that no keyframe is taken at the span's end.
    const std::size_t selected = changes.size();
    changes.push_back({start + length, 0, Uniform});

    const QString runFolder = NewRunFolder(folder);
    std::vector<SceneKeyframeInfo> keyframes;
    std::size_t position = 0;
    // A stop leaves `changes` complete but `keyframes` short, so the two lists need not match in
    // length. A failed frame is skipped in the same way.
    for (std::size_t j = 0; j < selected && !stop.stop_requested(); ++j) {
        const SceneChangePoint& point = changes[j];
        const QString output = QDir(runFolder).filePath(QStringLiteral("keyframe_%1.jpg").arg(j));
        if (!extractKeyframe(videoPath, point.time, output, width, stop)) {
            qWarning() << "[VideoFussionUtil] 抽帧失败 ts=" << point.time;
            continue;
        }
        // Finds the scene number by time, with a tolerance of a millisecond, not by counting
        // keyframes: if the second frame fails, the third still gets scene 3. `position` never
        // goes back because the points are in time order.
        while (position < changes.size() && !(changes[position].time + 0.001 > point.time))
            ++position;
        const auto scene = position < changes.size() ? static_cast<qint32>(position) + 1 : 1;
        keyframes.push_back({point.time, output, point.score, scene, point.cutType});
    }
    return keyframes;
}

bool extractKeyframe(const QString& videoPath, double seconds, const QString& outputPath, int width,
                     const std::stop_token& stop)
{
    // With -ss before -i ffmpeg seeks in the input instead of decoding everything up to the frame.
    // The height of -1 follows from the width and the picture's proportions.
    const Run run = RunFfmpeg({"-y", "-ss", TimeText(seconds), "-i", videoPath, "-frames:v", "1", "-update", "1",
                               "-q:v", "15", "-vf", QStringLiteral("scale=%1:-1").arg(width), outputPath},
                              {}, stop);
    if (!run.started || !run.finished) {
        qWarning() << (run.started ? "[VideoFussionUtil] extractKeyframe: ffmpeg did not finish:"
                                   : "[VideoFussionUtil] extractKeyframe: ffmpeg failed to start:")
                   << run.errorText;
        return false;
    }
    if (run.exitCode != 0) {
        qWarning() << "[VideoFussionUtil] extractKeyframe: ffmpeg exit" << run.exitCode << run.errorOutput;
        return false;
    }
    // ffmpeg can exit with 0 and write no frame, for instance when the time lies past the last
    // one. A missing file has size 0 here.
    if (QFileInfo(outputPath).size() <= 0) {
        qWarning() << "[VideoFussionUtil] extractKeyframe: output missing or empty:" << outputPath;
        return false;
    }
    return true;
}

std::optional<QString> extractEmbeddedSubtitleSrt(const QString& videoPath, const std::stop_token& stop)
{
    const QString folder = U7TempFileManager::GetInstance().GetTempDir(QStringLiteral("video_extractSubtitle"));
    if (folder.isEmpty())
        return std::nullopt;
    const QString output = QDir(folder).filePath(QStringLiteral("subs_%1.srt").arg(UniqueStamp()));
    const Run run = RunFfmpeg({"-y", "-i", videoPath, "-map", "0:s:0", output}, {}, stop);
    if (!run.started || !run.finished) {
        qWarning() << (run.started ? "[VideoFussionUtil] extractEmbeddedSubtitles: ffmpeg did not finish:"
                                   : "[VideoFussionUtil] extractEmbeddedSubtitles: ffmpeg failed to start:")
                   << run.errorText;
        QFile::remove(output);
        return std::nullopt;
    }
    QFile file(output);
    // A video without a subtitle track ends here, since the -map option makes ffmpeg fail. That is
    // an ordinary case and is not logged.
    if (run.exitCode != 0 || file.size() <= 0 || !platform::OpenForReading(file, QIODevice::Text)) {
        QFile::remove(output);
        return std::nullopt;
    }
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QFile::remove(output);
    return text;
}

std::optional<QString> extractEmbeddedSubtitles(const QString& videoPath)
{
    const auto srt = extractEmbeddedSubtitleSrt(videoPath);
    if (!srt)
        return std::nullopt;
    return srtToPlainText(*srt);
}

// For a span of 10000 to 20000 ms, a cue of 9000 to 11000 becomes 0 to 1000 and one of 19500 to
// 21000 becomes 9500 to 10000. A cue that ends exactly at 10000 or starts exactly at 20000 is left
// out.
QString SrtOfSpan(const QString& srt, std::pair<quint64, quint64> rangeMs)
{
    const auto start = static_cast<std::int64_t>(rangeMs.first);
    const auto end = static_cast<std::int64_t>(rangeMs.second);
    std::vector<Subtitle> cues;
    SrtSubtitle::ParseSrt(srt, cues);
    std::vector<Subtitle> kept;
    for (const Subtitle& cue : cues) {
        const auto cueStart = static_cast<std::int64_t>(cue.start);
        const auto cueEnd = static_cast<std::int64_t>(cue.end);
        if (cueStart >= end || cueEnd <= start)
            continue;
        Subtitle shifted = cue;
        // Renumbered from 0 by place among the kept cues, so that dropped cues leave no gaps.
        shifted.index = static_cast<int>(kept.size());
        shifted.start = U7Time(std::max(cueStart, start) - start, true);
        shifted.end = U7Time(std::min(cueEnd, end) - start, true);
        kept.push_back(shifted);
    }
    return SrtSubtitle::ToSrt(kept);
}

QString srtToPlainText(const QString& srt)
{
    static const QRegularExpression digitsOnly(QStringLiteral(R"(^\d+$)"));
    QStringList kept;
    for (const QString& raw : srt.split('\n')) {
        // Trimming also takes off the carriage return of Windows line ends, which would keep a cue
        // number from matching `digitsOnly`. Each line is judged by itself, so digits alone are
        // dropped wherever they stand.
        const QString line = raw.trimmed();
        if (line.isEmpty() || digitsOnly.match(line).hasMatch() || line.contains(QStringLiteral("-->")) ||
            line.startsWith('{') || line.startsWith('['))
            continue;
        kept << line;
    }
    return kept.join(' ').trimmed();
}

} // namespace VideoFussionUtil
