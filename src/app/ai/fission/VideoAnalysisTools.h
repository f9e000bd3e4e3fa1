#pragma once

#include "ai/fission/FissionRecords.h"

#include <QString>

#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

/// Takes a reference product video apart with the ffmpeg program: finds its scene changes, chooses the scenes of a
/// span and writes one keyframe of each as a JPEG file, and reads its first embedded subtitle track. Each call runs one
/// ffmpeg process (an argument list, no shell) and blocks its thread until the process ends or its time runs out,
/// which counts as a failure, or until `stop` is asked for, which kills the process too and starts no further one.
/// Failures are warnings in the log and an empty result. Any thread.
namespace VideoFussionUtil {

/// How long one ffmpeg run may take before it is killed.
constexpr int kDefaultProgramLimitMs = 120000;
/// For tests: a shorter limit; 0 gives back the default.
void SetProgramLimitMs(int limitMs);

/// Every frame whose scene score exceeds `threshold`, in file order, timed from the start of the file.
std::vector<SceneChangePoint> detectSceneChanges(const QString& videoPath, double threshold,
                                                 const std::stop_token& stop = {});

/// Chooses at most `maxScenes` (1 to 30) scene starts within the span `rangeMs` (start, end in milliseconds): the
/// strongest hard cuts, then gradual changes, and evenly spaced sampling points when there are few. A cut just before
/// the span starts the first scene at the span's start, where it is a sampling point, as the span has no cut there.
/// `changes` becomes the chosen points followed by an end marker at the span's end; every time is from the start of
/// the file. A keyframe of `width` pixels is written for each point into a new sub-folder of `folder`, so that the
/// files of an earlier run stay as they were.
std::vector<SceneKeyframeInfo> detectScenesAndExtractKeyframes(std::vector<SceneChangePoint>& changes,
                                                               const QString& videoPath,
                                                               std::pair<quint64, quint64> rangeMs,
                                                               const QString& folder, int maxScenes, int width,
                                                               const std::stop_token& stop = {});

/// The frame at `seconds` scaled to `width`, as a JPEG file; true when the file was written and is not empty.
bool extractKeyframe(const QString& videoPath, double seconds, const QString& outputPath, int width,
                     const std::stop_token& stop = {});

/// The first subtitle track as SRT text, with its cue numbers and times; nothing when the video has none.
std::optional<QString> extractEmbeddedSubtitleSrt(const QString& videoPath, const std::stop_token& stop = {});
/// The same track as one line of plain text.
std::optional<QString> extractEmbeddedSubtitles(const QString& videoPath);

/// The cues of an SRT text that overlap the span `rangeMs` (start, end in milliseconds), cut to it and timed from its
/// start, as SRT text again: what is said in each scene of the span, for the subtitle splitter.
QString SrtOfSpan(const QString& srt, std::pair<quint64, quint64> rangeMs);

/// The spoken lines of an SRT text joined by single spaces: numbers, timings and [bracketed] or {braced} lines go.
QString srtToPlainText(const QString& srt);

} // namespace VideoFussionUtil
