#include "editor/ImageToVideo.h"

#include "editor/MainWindow.h"
#include "editor/dialogs/CoverSelectDialog.h"
#include "foundation/U7TempFileManager.h"
#include "resources/ai/PageI2VWidget.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"

#include <QDateTime>
#include <QDir>

namespace {

/// The picture as a file: the chosen one, or the frame written to a temporary file. Empty when the user cancelled or
/// the frame could not be written.
QString ChoosePicture(QWidget* parent, bool& cancelled)
{
    CoverSelectDialog dialog(parent);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setLabel(CoverSelectDialog::tr("图片选择"), CoverSelectDialog::tr("图片地址"));
    cancelled = dialog.exec() != QDialog::Accepted;
    if (cancelled)
        return {};
    if (QString file = dialog.getImageFile(); !file.isEmpty())
        return file;
    const QString folder = U7TempFileManager::GetInstance().GetTempDir("timeline_i2v");
    const QString file = QDir(folder).filePath(QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss_zzz") + ".png");
    return dialog.getCoverImage().save(file, "PNG") ? file : QString();
}

} // namespace

void OpenImageToVideo(MainWindow& window, bool choosePicture)
{
    bool cancelled = false;
    const QString picture = choosePicture ? ChoosePicture(&window, cancelled) : QString();
    if (cancelled)
        return;
    auto* page = qobject_cast<PageI2VWidget*>(window.switchPage(PageType::Media, PageSubType::AI_GenVideo));
    if (page && !picture.isEmpty())
        page->setImage(picture);
}
