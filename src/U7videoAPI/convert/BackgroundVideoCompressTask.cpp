/*
 * Runs one video through U7VideoCompress for a background task: the destination must be chosen
 * before the task runs, since the run only reads that path, and the outcome goes out through
 * Report.
 */
#include "convert/BackgroundVideoCompressTask.h"

#include "convert/U7VideoCompress.h"
#include "foundation/U7FileUtility.h"

#include <QFileInfo>

namespace {

constexpr int kKeyFrameInterval = 100;

} // namespace

BackgroundVideoCompressTask::BackgroundVideoCompressTask(const QString& source) : m_source(source) {}

void BackgroundVideoCompressTask::SetDestDir(const QString& folder)
{
    m_destFile = folder + '/' + U7FileUtility::EnsureNoDuplicatedFile(folder, QFileInfo(m_source).fileName()) +
                 U7FileUtility::GetFileExtension(m_source);
}

void BackgroundVideoCompressTask::SetCompressRatio(int ratio)
{
    m_ratio = ratio;
}

void BackgroundVideoCompressTask::runTask()
{
    U7VideoCompress compressor(m_source, m_destFile);
    compressor.keyFrameInterval = kKeyFrameInterval;
    compressor.bitrateDivisor = m_ratio;
    // Gives the compressor a way to learn of abandonment while Compress is busy.
    compressor.isCancelled = [this] { return IsAbandoned(); };
    Report(compressor.Compress(), tr("视频压缩失败"));
}
