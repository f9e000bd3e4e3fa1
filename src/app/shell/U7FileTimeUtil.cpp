#include "shell/U7FileTimeUtil.h"

#include "api/FileClient.h"
#include "kit/Prompts.h"
#include "kit/Translations.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace U7FileTimeUtil {

QString calculateMd5(const QString& path)
{
    return cloud::FileClient::Md5Of(path);
}

QString getFileMimeType(const QString& path)
{
    return cloud::FileClient::MimeTypeOf(path);
}

void openExplorerFile(QWidget* parent, const QString& path)
{
    const QFileInfo file(path);
    const QString folder = file.isDir() ? file.absoluteFilePath() : file.absolutePath();
    // A desktop without a file manager, or without the program that finds one, opens nothing and says nothing.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        Prompts::Notice(parent, Tr("打开文件夹"), Tr("没有能打开文件夹的程序，文件在：\n%1").arg(folder));
}

} // namespace U7FileTimeUtil
