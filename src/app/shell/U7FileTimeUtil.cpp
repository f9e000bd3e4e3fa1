#include "shell/U7FileTimeUtil.h"

#include "transport/U7HttpCallUtil.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace U7FileTimeUtil {

QString calculateMd5(const QString& path)
{
    return U7HttpCallUtil::calculateMd5(path);
}

QString getFileMimeType(const QString& path)
{
    return U7HttpCallUtil::getFileMimeType(path);
}

void openExplorerFile(const QString& path)
{
    const QFileInfo file(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(file.isDir() ? file.absoluteFilePath() : file.absolutePath()));
}

} // namespace U7FileTimeUtil
