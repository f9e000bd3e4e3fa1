#pragma once

#include "media/U7VideoContext.h"

#include <chrono>
#include <optional>

/// What can be learnt about a video file without decoding it. Any thread.
namespace VideoProbe {

/// Nothing when the file has no decodable video. The output size is the upright size.
/// The answer is remembered until the file changes.
std::optional<VideoParam> Describe(const QString& path);

/// Reads through the file unless its index lists every frame.
int CountKeyFrames(const QString& path);

/// For tests, which need a description that takes long, as that of a large file on a slow drive does: from now on each
/// file that `Describe` reads takes this much longer. Zero, the default, ends any such wait at once.
void SetTestDelay(std::chrono::milliseconds delay);
/// Whether a description is spending that delay now.
bool InTestDelay();

/// At least 1; 33 when the rate is unknown.
std::int64_t FrameDurationMs(const VideoParam& param);

/// The clockwise turn that makes the pictures upright: 0, 90, 180 or 270.
int UprightTurn(const VideoParam& param);

} // namespace VideoProbe
