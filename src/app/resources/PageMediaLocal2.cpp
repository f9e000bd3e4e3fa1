#include "resources/PageMediaLocal2.h"

#include "PartialFile.h"
#include "foundation/U7DownloadThread.h"
#include "foundation/U7FileUtility.h"
#include "kit/Prompts.h"
#include "resources/MediaFiles.h"
#include "resources/dialogs/DownloadMessageBox.h"
#include "shell/controls/ProgressDialog.h"

#include <QDir>
#include <QPushButton>

namespace {

/// A free name in the folder. The link only suggests it, and a link that names no media file is taken for a video.
QString TargetOf(const QUrl& link, const QString& folder)
{
    QString name = QFileInfo(link.fileName()).fileName();
    if (name.startsWith(u'.') || GetMediaType(name) == ResourceType::None)
        name = "video.mp4";
    return folder + u'/' + U7FileUtility::EnsureNoDuplicatedFile(folder, name) + u'.' + QFileInfo(name).suffix();
}

} // namespace

PageMediaLocal2::PageMediaLocal2(QWidget* parent) : LocalLibraryPage(AssetUIPageType::MEDIA_LOCAL, parent)
{
    QPushButton* link = AddButton(QT_TR_NOOP("链接下载"), ":/icon/resources/icon/panel/Link.png", false);
    link->setObjectName("linkButton");
    connect(link, &QPushButton::clicked, this, &PageMediaLocal2::ImportLink);
}

void PageMediaLocal2::ImportLink()
{
    DownloadMessageBox box(window());
    if (box.exec() != QDialog::Accepted)
        return;
    QDir().mkpath(DownloadMessageBox::Folder());
    const QString target = TargetOf(box.getLinkUrl(), DownloadMessageBox::Folder());

    PartialFile partial(target);
    ProgressDialog progress(tr("正在下载…"), window());
    bool downloaded = false;
    {
        U7DownloadThread download;
        connect(&download, &U7DownloadThread::progressChanged, &progress, [&](qint64 received, qint64 total) {
            progress.SetProgress(total > 0 ? static_cast<int>(received * 100 / total) : 0);
        });
        connect(&download, &U7DownloadThread::downloadFinished, &progress, [&](bool success) {
            downloaded = success;
            progress.accept();
        });
        download.Download(box.getLinkUrl().toString(QUrl::FullyEncoded), partial.Path());
        progress.exec();
    }
    if (progress.IsCancelled())
        return;
    if (!downloaded || !partial.Commit()) {
        Prompts::Warning(this, tr("链接下载"), tr("下载失败"));
    } else if (!MediaFiles::IsPlayable(target)) {
        QFile::remove(target);
        Prompts::Warning(this, tr("链接下载"), tr("该链接不是可播放的媒体文件。"));
    } else {
        Import({target});
    }
}
