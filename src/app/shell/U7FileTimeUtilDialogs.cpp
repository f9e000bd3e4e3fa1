#include "shell/U7FileTimeUtil.h"

#include "kit/Prompts.h"
#include "kit/Translations.h"

namespace U7FileTimeUtil {
namespace {

QString VideoFilter()
{
    return Tr("视频文件(*.mp4 *.avi *.mkv *.wmv *.mov)");
}

} // namespace

QString selectImage(QWidget* parent)
{
    return Prompts::OpenFile(parent, Tr("选择图片"), {}, Tr("图片文件(*.gif *.png *.jpg *.jpeg *.bmp)"));
}

QStringList selectImages(QWidget* parent, const QString& patterns)
{
    const QString offered = patterns.isEmpty() ? "*.gif *.png *.jpg *.jpeg *.bmp" : patterns;
    return Prompts::OpenFiles(parent, Tr("选择图片"), {}, Tr("选择图片(%1)").arg(offered));
}

QString selectVideo(QWidget* parent, const QString& caption)
{
    return Prompts::OpenFile(parent, caption.isEmpty() ? Tr("选择视频") : caption, {}, VideoFilter());
}

QStringList selectVideos(QWidget* parent)
{
    return Prompts::OpenFiles(parent, Tr("选择视频"), {}, VideoFilter());
}

QStringList selectAudios(QWidget* parent)
{
    return Prompts::OpenFiles(parent, Tr("选择音频"), {}, Tr("音频文件(*.mp3 *.wav *.flac *.ogg *.m4a *.wma *.aac)"));
}

QStringList selectMediaFiles(QWidget* parent)
{
    return Prompts::OpenFiles(parent, Tr("选择素材"), {},
                              Tr("图片/视频/音频(*.gif *.png *.jpg *.jpeg *.bmp *.webp *.mp4 *.avi *.mkv *.wmv *.mov "
                                 "*.mp3 *.wav *.flac *.ogg *.m4a *.wma *.aac)"));
}

} // namespace U7FileTimeUtil
