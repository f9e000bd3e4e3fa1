#pragma once

#include "aimodels/U7LocalAi.h"

#include <QImage>
#include <QString>

/// The picture work of one enhancement, on the job's own thread: each frame decoded upright, enhanced and handed to the
/// ffmpeg program (or, when that program cannot be started, to the in-process writer), or one still picture enhanced
/// and saved under a temporary name first. The sound and the cache are the job's owner's.
namespace enhance {

/// The enhanced picture of a video, without its sound; false when it cannot be had or the job is cancelled, with the
/// library's own words in `detail` where it gave any.
bool EnhanceVideo(const U7EnhanceRequest& request, QString* detail);
/// The enhanced still picture, with its transparency, in the format its name ends with.
bool EnhanceStill(const U7EnhanceRequest& request, QString* detail);
/// The first frame of a video, upright; null when it has none.
QImage FirstVideoFrame(const QString& path);

} // namespace enhance
