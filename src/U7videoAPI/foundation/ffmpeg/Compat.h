#pragma once

// Every call that differs between FFmpeg 5, 6 and 7.

#include "foundation/ffmpeg/Handles.h"

namespace u7video::av {

/// How long a decoded frame lasts, in its stream's time base; 0 when unknown.
std::int64_t FrameDuration(const AVFrame& frame);

/// The angle of the stream's display matrix in whole degrees (negative is clockwise); 0 without one.
int StreamRotation(const AVStream& stream);

/// Copies side data, the orientation among it. False for a null stream or when memory runs out.
bool CopyStreamSideData(AVStream* out, const AVStream* in);

} // namespace u7video::av
