#include "resources/ai/LocalResultWidget.h"

#include "convert/LocalFileTaskInterface.h"
#include "foundation/U7FileUtility.h"
#include "foundation/WorkQueue.h"
#include "kit/Labels.h"
#include "resources/ItemGrid.h"
#include "resources/LocalAssets.h"
#include "resources/ManagerAiItem.h"
#include "resources/MediaFiles.h"
#include "resources/dialogs/DeleteLibraryItemDialog.h"

#include <QFileInfo>

LocalResultWidget::LocalResultWidget(QWidget* parent)
    : GenerationResultInterface(parent),
      m_heading(MakeLabel({}, this)),
      m_grid(new ItemGrid(this, true)),
      m_thumbnails(new WorkQueue(1, this))
{
    LayOut(m_heading, m_grid);
    LocalResultWidget::retranslateUi();
}

void LocalResultWidget::retranslateUi()
{
    m_heading->setText(tr("生成结果（可拖拽至轨道）"));
    for (const auto& job : m_jobItems)
        job.second->refreshStateText();
}

void LocalResultWidget::onTransferTask(BackgroundTask* task)
{
    const auto* job = qobject_cast<LocalFileTaskInterface*>(task);
    if (!job)
        return;
    const U7Material material(job->GetDestFileType(), job->GetDestFile(), {});
    auto* item = new ManagerAiItem(&material, {}, QFileInfo(job->GetDestFile()).fileName(), job->GetDestFile(), true);
    item->setNeedSelected(false);
    item->setEnabled(false);
    item->setState(ItemState::Generating);
    m_grid->Add(item, 0);

    const QString key = QString::number(job->GetTaskId());
    m_jobItems.emplace(key, item);
    AddNewItems({key}, false, true);
    connect(job, &BackgroundTask::taskFinished, this, &LocalResultWidget::oneGenerateFinished);
}

void LocalResultWidget::onUpdate(const QList<QString>& ids)
{
    for (const QString& id : ids) {
        if (const auto job = m_jobItems.find(id); job != m_jobItems.end())
            job->second->setGenerateProgress(0);
    }
}

void LocalResultWidget::oneGenerateFinished(int code, const QString& message, const QVariant& result)
{
    const QString key = result.toString();
    const auto job = m_jobItems.find(key);
    if (job == m_jobItems.end())
        return;
    ItemFinished(key);
    ManagerAiItem* item = job->second;
    if (code != 0) {
        item->setState(ItemState::Failed);
        return;
    }
    item->setState(ItemState::Ready);
    item->setEnabled(true);
    item->setMenu(ManagerItem::Delete, true);
    connect(item, &ManagerItem::actionTriggered, this, [this, key, message] { DeleteResult(key, message); });
    m_thumbnails->Run(
        item, [message, kind = item->GetMaterial()->GetType()] { return MediaFiles::Thumbnail(message, kind); },
        [item](const QImage& picture) { item->SetPicture(picture); });
}

void LocalResultWidget::DeleteResult(const QString& key, const QString& file)
{
    const bool used = !LocalAssets::ClipsOf(file).empty();
    if (used && DeleteLibraryItemDialog(window()).exec() != QDialog::Accepted)
        return;
    if (used || LocalAssets::Contains(file, AssetUIPageType::MEDIA_LOCAL))
        LocalAssets::Remove(file, AssetUIPageType::MEDIA_LOCAL);
    U7FileUtility::RemoveFile(file);
    if (const auto job = m_jobItems.extract(key))
        m_grid->Remove(job.mapped());
}
