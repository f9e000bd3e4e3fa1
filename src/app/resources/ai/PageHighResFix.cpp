/*
 * Imports media files as tiles and enhances them one at a time, each in a worker of its own behind
 * a modal progress dialog. Importing adds to m_imported; submitting copies that list to m_pending,
 * and ProcessNextImport takes one file from it and is called again when that file's worker has
 * ended. A saved result updates its tile and removes the source from m_imported, so files that
 * failed or were never reached are still there for the next submission. m_batch numbers the runs:
 * a handler whose number is out of date starts nothing further.
 */
#include "resources/ai/PageHighResFix.h"

#include "PlatformPaths.h"

#include "aimodels/HighResWorker.h"
#include "clipmodel/ResourceType.h"
#include "clipmodel/U7Material.h"
#include "kit/FlowLayout.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "resources/ManagerItem.h"
#include "resources/ai/EnsureUltraEnhanceModel.h"
#include "services/UsageStatisticsUtil.h"
#include "session/U7ProjectManager.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/ProcessButtonWidget.h"
#include "shell/controls/ProgressDialog.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kMoveMs = 250;

} // namespace

PageHighResFix::PageHighResFix(QWidget* parent) : PropertyContentWidgetBase(PropertyPageId::AI_HighRes, parent)
{
    const Form form = MakeForm(this);
    SetupUI(form.content, tr("开始修复"));
    // The flow layout goes on the empty items widget that MakeForm leaves for it; AddClip later
    // puts the tiles in.
    m_flow = new FlowLayout(form.items, true, false);
    m_flow->setAnimation(kMoveMs, QEasingCurve::OutQuad);
    m_flow->setContentsMargins(11, 13, 12, 13);
    m_flow->setHorizontalSpacing(10);
    m_flow->setVerticalSpacing(10);
    m_import = form.import;
    m_import->setIcon(QIcon(Theme::Icon("PlusMedia.png")));
    m_quality = new DarkComboBox(form.content);
    m_quality->setObjectName("qualityComboBox");
    // The order matters, because Level derives the enhancement level from the index.
    m_quality->addItems({tr("高清"), tr("超清")});
    m_quality->setCurrentIndex(0);
    // Position 1 lies between the import button and the expanding spacer, so both controls stay
    // together at the left.
    form.importRow->insertWidget(1, m_quality);
    connect(m_import, &QPushButton::pressed, this, &PageHighResFix::onImportBtnClicked);
    if (ProcessButton())
        connect(ProcessButton(), &QPushButton::pressed, this, &PageHighResFix::onSubmitBtnClicked);
}

QWidget* PageHighResFix::SetupContentUI()
{
    return MakeForm(this).content;
}

// Touches no member, being static: what the page needs later is handed back in the Form, and each
// of its four pointers is set before the return.
PageHighResFix::Form PageHighResFix::MakeForm(QWidget* parent)
{
    Form form;
    form.content = new QWidget(parent);
    form.content->setObjectName("PageHighResFixClass");
    auto* column = new QVBoxLayout(form.content);
    column->setObjectName("verticalLayout");
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);

    form.importRow = new QHBoxLayout;
    form.importRow->setObjectName("horizontalLayout_2");
    form.importRow->setSpacing(6);
    form.import = new U7FixedPushButton(form.content);
    form.import->setObjectName("pushButton_import");
    form.import->setCursor(Qt::PointingHandCursor);
    form.import->setText(tr("导入"));
    Theme::SetStyle(form.import, "background:@field; border-radius:4px; padding:3px 8px; color:@text;");
    form.importRow->addWidget(form.import);
    form.importRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(form.importRow);

    auto* allRow = new QHBoxLayout;
    allRow->setObjectName("horizontalLayout");
    allRow->setSpacing(6);
    auto* all = new QLabel(tr("全部"), form.content);
    all->setObjectName("label");
    Theme::SetStyle(all, "color:@text;");
    allRow->addWidget(all);
    allRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(allRow);

    form.items = new QWidget(form.content);
    form.items->setObjectName("widget");
    // Takes the height left over, which keeps the two rows above it at the top.
    form.items->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(form.items);
    return form;
}

int PageHighResFix::Level() const
{
    // Index 0 gives level 1 and index 1 gives level 2. With nothing selected Qt reports -1, which
    // gives 0.
    return m_quality ? m_quality->currentIndex() + 1 : 1;
}

void PageHighResFix::onImportBtnClicked()
{
    const QString path =
        Prompts::OpenFile(this, tr("Open Video File"), {},
                          "Video and Image (*.mp4 *.avi *.mov *.png *.jpg *.jpeg *.bmp *.webp);;All Files (*)");
    qDebug() << "Import file path:" << path;
    if (path.isEmpty())
        return;
    // The dialog also offers all files, so this is the test of whether the choice is usable:
    // without a first picture the file is neither listed nor given a tile.
    const QImage thumbnail = HighResWorker::FirstPicture(path);
    if (thumbnail.isNull()) {
        qWarning() << "Error: Could not open media.";
        return;
    }
    m_imported.append(path);
    // The label shows the bare file name: "/media/clip.mp4" becomes "待修复_clip.mp4".
    AddClip(thumbnail, {}, path, tr("待修复_") + path.split('/').last());
}

void PageHighResFix::AddClip(const QImage& thumbnail, const QString& description, const QString& path,
                             const QString& label)
{
    const bool exists = QFileInfo::exists(path);
    const U7Material material(GetMediaType(path), path, label, ResourceSubType::Local, -1);
    auto* item = new ManagerItem(&material, thumbnail, description, path, true);
    m_items.append(item);
    m_flow->addWidget(item);
    item->editText(exists ? label : tr("File not existed"));
    // There is no result to drag yet; handleGeneratedItem allows dragging once there is.
    item->setDragDisabled(true);
}

void PageHighResFix::onSubmitBtnClicked()
{
    // Counted before any check, so a press that is refused below is counted too.
    UsageStatisticsUtil::GetInstance().submitUseData("PageHighResFix::ProcessButton:@Clicked");
    // The click check belongs to the widget around the button. If the parent is of another type
    // the cast gives null, and the press does nothing.
    auto* gate = ProcessButton() ? qobject_cast<ProcessButtonWidget*>(ProcessButton()->parentWidget()) : nullptr;
    if (!gate || !gate->checkProcessBtnClicked())
        return;
    if (m_imported.isEmpty()) {
        Prompts::Information(this, tr("超清画质"), tr("请先导入视频"));
        return;
    }
    // A new number cuts off the chain of an earlier run: its last worker may still report the end,
    // but will not take a file from the new queue.
    ++m_batch;
    // A copy, since successes are removed from m_imported while the queue is being worked through.
    // Of three files whose second fails, that one alone remains and is tried again at the next
    // press.
    m_pending = m_imported;
    ProcessNextImport();
}

void PageHighResFix::ProcessNextImport()
{
    if (m_pending.isEmpty())
        return;
    const QString source = m_pending.takeFirst();
    const int level = Level();
    // Captured by the handlers below and compared with m_batch to tell whether this run is still
    // the current one.
    const int batch = m_batch;
    // Without an open draft the results go to the program's own data, never to wherever it was started from.
    const QString project = U7ProjectManager::Instance().GetProjectPath();
    const QString folder =
        project.isEmpty() ? QDir(platform::DataFolder()).filePath("enhance") : QDir(project).filePath("Medias/enhance");
    // Creates missing parent folders as well, and does no harm when the folder exists.
    QDir().mkpath(folder);

    if (level == 2) {
        QString message;
        // The download waits in events, in which the page may be closed.
        const QPointer<PageHighResFix> alive(this);
        const bool ready = EnsureUltraEnhanceModel(this, &message);
        if (!alive)
            return;
        if (!ready) {
            // An empty message ends the run without a box. The files stay in m_imported, so the
            // user can submit them again.
            if (!message.isEmpty())
                Prompts::Warning(this, tr("超清画质"), message);
            ++m_batch;
            m_pending.clear();
            return;
        }
    }

    auto* dialog = new ProgressDialog(level == 1 ? tr("高清处理中") : tr("超清处理中"), this);
    // The dialog is deleted on closing, which may come before the worker ends; the finished
    // handler therefore holds it through a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    auto* worker = new HighResWorker(source, folder, level, this);
    // Cancelling moves the number on, say from 3 to 4, so the finished handler still cleans up but
    // starts no next file. A second cancel finds 4 instead of 3 and returns at once.
    connect(dialog, &ProgressDialog::Canceled, worker, [this, batch, worker] {
        if (m_batch != batch)
            return;
        ++m_batch;
        m_pending.clear();
        worker->cancel();
    });
    connect(worker, &HighResWorker::progress, dialog, &ProgressDialog::SetValue);
    // A failure is told once the worker has ended, and the next file starts only once the user has read it: told at
    // once, its box would wait under the next file's progress, where nobody sees it.
    auto failure = std::make_shared<QString>();
    connect(worker, &HighResWorker::failed, this, [failure](const QString& message) { *failure = message; });
    connect(worker, &HighResWorker::fileSaved, this, [this, source](const QString& file) {
        // The source leaves the list only if a tile took the result; otherwise it stays to be
        // processed again.
        if (handleGeneratedItem(source, file))
            m_imported.removeAll(source);
    });
    connect(worker, &HighResWorker::finished, this, [this, dialog = QPointer(dialog), worker, batch, source, failure] {
        if (dialog)
            dialog->accept();
        // Deferred, because this runs inside the worker's own signal.
        worker->deleteLater();
        if (!failure->isEmpty()) {
            const QPointer<PageHighResFix> alive(this);
            Prompts::Warning(this, tr("超清画质"), tr("%1：%2").arg(QFileInfo(source).fileName(), *failure));
            if (!alive)
                return;
        }
        // Also reached after a failure, so one bad file does not stop the rest. It is checked
        // after the box, since the run may have changed while the box was open.
        if (m_batch == batch)
            ProcessNextImport();
    });
    worker->start();
}

// Finds the tile by its source path and turns it into the result: new material, new text, dragging
// allowed. Returns false when no tile has that path.
bool PageHighResFix::handleGeneratedItem(const QString& sourcePath, const QString& resultFile)
{
    for (ManagerItem* item : m_items) {
        if (item->GetFilePath() != sourcePath)
            continue;
        const QFileInfo result(resultFile);
        // baseName stops at the first dot while fileName keeps everything: "clip.v2.mp4" names the
        // material "clip", but the tile reads "已修复_clip.v2.mp4".
        item->updateMaterial(GetMediaType(resultFile), resultFile, result.baseName(), ResourceSubType::Enhanced, -1);
        item->editText(tr("已修复_") + result.fileName());
        item->setDragDisabled(false);
        return true;
    }
    return false;
}
