/*
 * Converts one video on a background task, choosing between the GIF converter and the general
 * video converter by the format given to SetParam. That call must come before the run, which takes
 * both the format and the destination path from it; the GIF settings matter in the GIF case alone.
 */
#include "convert/BackgroundVideoTranscodeTask.h"

#include "convert/VideoConverter.h"
#include "foundation/U7FileUtility.h"

#include <QFileInfo>

namespace {

constexpr char kGif[] = "gif";

} // namespace

BackgroundVideoTranscodeTask::BackgroundVideoTranscodeTask(const QString& source) : m_source(source) {}

void BackgroundVideoTranscodeTask::SetParam(const QString& folder, const QString& format)
{
    m_format = format;
    m_destFileType = format == kGif ? ResourceType::Decal : ResourceType::Video;
    // baseName stops at the first dot, so clip.part1.mov turned into mp4 asks for clip.mp4.
    const QString stem = U7FileUtility::EnsureNoDuplicatedFile(folder, QFileInfo(m_source).baseName() + '.' + format);
    m_destFile = folder + '/' + stem + '.' + format;
}

void BackgroundVideoTranscodeTask::SetGifSettings(const U7GifConverter::GifConvertSettings& settings)
{
    m_gifSettings = settings;
}

void BackgroundVideoTranscodeTask::runTask()
{
    const auto isCancelled = [this] { return IsAbandoned(); };
    const bool converted = m_format == kGif
                               ? U7GifConverter{isCancelled}.ConvertVideoToGif(m_source, m_destFile, m_gifSettings)
                               : VideoConverter{isCancelled}.transcode(m_source, m_destFile);
    Report(converted, tr("视频转码失败"));
}
