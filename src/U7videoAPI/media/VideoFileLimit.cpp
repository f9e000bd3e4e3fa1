/*
 * Checks a file against a size limit and then a length limit and warns about the first one it
 * breaks; the size comes first because it needs no opening of the media.
 */
#include "media/VideoFileLimit.h"

#include "foundation/UserPrompts.h"
#include "media/U7videoUtility.h"

#include <QFileInfo>

#include <cstdint>

namespace U7FileUtility {
namespace {

constexpr std::int64_t kMegabyte = 1 << 20;

bool RefuseWith(QWidget* parent, const QString& text)
{
    UserPrompts::Current().warn(parent, QObject::tr("提示"), text);
    return false;
}

} // namespace

bool CheckVideoFileLimit(QWidget* parent, const QString& path, int maxMegabytes, int maxSeconds)
{
    const QFileInfo file(path);
    // A path that is no file is refused without a message.
    if (!file.isFile())
        return false;
    // Whole megabytes are compared: with a limit of 10, a file of 10.9 MB counts as 10 and passes,
    // and one of 11 MB is refused. Seconds are cut the same way below.
    if (maxMegabytes > 0 && file.size() / kMegabyte > maxMegabytes)
        return RefuseWith(parent, QObject::tr("文件超过最大大小%1MB限制").arg(maxMegabytes));
    if (maxSeconds > 0 && U7videoUtility::GetMediaDuration(path, ResourceType::Video) / 1000 > maxSeconds)
        return RefuseWith(parent, QObject::tr("文件超过最大时长%1秒限制").arg(maxSeconds));
    return true;
}

} // namespace U7FileUtility
