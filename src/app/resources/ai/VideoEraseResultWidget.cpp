#include "resources/ai/VideoEraseResultWidget.h"

#include "api/U7VideoHttpCallAsync.h"
#include "clipmodel/U7Material.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/BackgroundVideoEraseTask.h"
#include "shell/U7VideoApp.h"
#include "transport/ReplyEnvelope.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString Label(const QString& id)
{
    return "id:" + id;
}

} // namespace

VideoEraseResultWidget::VideoEraseResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    connect(U7VideoHttpCallAsync::getInstance(), &U7VideoHttpCallAsync::getVideoEraseListFinished, this,
            &VideoEraseResultWidget::onVideoEraseListFinished);
}

void VideoEraseResultWidget::onTransferTask(BackgroundVideoEraseTask* task)
{
    if (!task)
        return;
    const U7Material placeholder(ResourceType::Video, {}, {}, ResourceSubType::AiVideo);
    auto* item = new ManagerAiItem(&placeholder, QImage(), {}, {}, true);
    item->setNeedSelected(false);
    item->setSelected(false);
    item->setEnabled(false);
    item->setState(ItemState::Queued);
    AddNewItemWithUIItem(task->key(), item);
    connect(task, &BackgroundTask::taskFinished, this, &VideoEraseResultWidget::onTaskSubmitted, Qt::QueuedConnection);
}

void VideoEraseResultWidget::onTaskSubmitted(int code, const QString& key, const QVariant& result)
{
    auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(key));
    if (!item)
        return;
    const int jobId = code == 0 ? result.toInt() : 0;
    if (jobId <= 0) {
        item->setState(ItemState::Failed);
        if (const QString reason = result.toString(); code != 0 && !reason.isEmpty())
            item->editText(reason);
        return;
    }
    const QString id = QString::number(jobId);
    UpdateItemId(key, id);
    item->generateCode = id;
    AddNewItems({id}, false, true);
}

bool VideoEraseResultWidget::LoadHistoryPage()
{
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty() ||
        !U7VideoHttpCallAsync::getInstance()->getUserMediaProcessList(token, "VideoErase", pageIndex(), kPageSize, 0))
        return false;
    m_awaitedPage = pageIndex();
    return true;
}

void VideoEraseResultWidget::onVideoEraseListFinished(int code, const QString& /*msg*/, const QList<QString>& ids)
{
    const int page = std::exchange(m_awaitedPage, 0);
    if (code == 0 && !ids.isEmpty()) {
        AddNewItems(ids, true, true);
        return;
    }
    // The page was not read, or held nothing: the next "more" asks for it again.
    if (page != 0 && page == pageIndex())
        StepPageBack();
}

void VideoEraseResultWidget::onUpdate(const QList<QString>& ids)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QPointer<VideoEraseResultWidget> self(this);
    for (const QString& id : ids) {
        const QString token = app->GetUserToken();
        if (token.isEmpty())
            return;
        const QByteArray reply = app->getMediaProcessInfo(id.toInt(), token);
        // The request waits in an event loop, in which the list may have been cleared or closed.
        if (!self)
            return;
        const QJsonObject answer = QJsonDocument::fromJson(reply).object();
        if (answer.isEmpty())
            continue;
        if (answer.value("code").toInt() != 0) {
            // A job that the service refuses to tell of ends here, instead of being asked about for ever.
            if (auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(id))) {
                ItemFinished(id);
                item->setState(ItemState::Failed);
                item->editText(answer.value("msg").toString());
            }
            continue;
        }
        CheckProcessData(answer.value("data").toObject());
    }
}

void VideoEraseResultWidget::CheckProcessData(const QJsonObject& record)
{
    const QString id = QString::number(record.value("id").toInt());
    if (id == "0")
        return;
    const QString status = record.value("processStatus").toString();
    const bool failed = status.compare("Error", Qt::CaseInsensitive) == 0;
    const bool complete = status.compare("Complete", Qt::CaseInsensitive) == 0;
    const QJsonObject erase = record.value("videoErase").toObject();
    const QString video = erase.value("outputMedia").toObject().value("previewUrl").toString();
    const QString coverUrl = erase.value("outputCover").toObject().value("previewUrl").toString();
    const QUrl cover = QUrl::fromUserInput(
        coverUrl.isEmpty() ? erase.value("inputMediaCover").toObject().value("previewUrl").toString() : coverUrl);

    auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(id));
    const bool known = item != nullptr;
    if (!known) {
        const U7Material material(ResourceType::Video, video, Label(id), ResourceSubType::Network,
                                  U7Material::kNoResourceId);
        item = new ManagerAiItem(&material, QImage(), {}, video, true);
        connect(item, &ManagerAiItem::itemClicked, this, [this](ManagerAiItem* clicked) { SelectItem(clicked); });
        item->setNeedSelected(false);
        item->setSelected(false);
        item->generateCode = id;
        item->editText(Label(id));
        AddUIItem(id, item);
    }
    if (failed) {
        item->setEnabled(false);
        item->setDisabledMark(true);
        item->setState(ItemState::Failed);
        ItemFinished(id);
    } else if (complete) {
        item->updateMaterial(ResourceType::Video, video, Label(id), ResourceSubType::Network,
                             U7Material::kNoResourceId);
        item->SetFilePath(video);
        item->setEnabled(true);
        item->setState(ItemState::Finished);
        UpdateCompleteItem(id, cover);
    } else {
        item->setEnabled(false);
        item->setState(status.compare("InProgress", Qt::CaseInsensitive) == 0 ? ItemState::Generating
                                                                              : ItemState::Queued);
        item->setGenerateProgress(record.value("processProgress").toString().toInt());
        // A job first seen in the history is polled from now on; a known one already is.
        if (!known)
            AddNewItems({id}, false, true);
    }
    item->update();
}

void VideoEraseResultWidget::UpdateCompleteItem(const QString& id, const QUrl& cover)
{
    ItemFinished(id);
    if (ManagerItem* item = GetUIItem(id)) {
        item->setMenu(ManagerItem::Delete, true);
        connect(item, &ManagerItem::actionTriggered, this, &VideoEraseResultWidget::onItemDeleted,
                Qt::UniqueConnection);
    }
    FetchCover(id, cover, [](ManagerItem& item, const QImage& picture) {
        item.picture =
            picture.scaled(item.size() * item.devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        item.update();
    });
}

void VideoEraseResultWidget::onItemDeleted(ManagerItem::ActionType action, ManagerItem* item)
{
    auto* aiItem = qobject_cast<ManagerAiItem*>(item);
    if (action != ManagerItem::Delete || !aiItem)
        return;
    const QPointer<ManagerAiItem> guard(aiItem);
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserTokenWithTryLogin(nullptr);
    if (token.isEmpty())
        return;
    const QString id = aiItem->getGenerateCode();
    const auto answer = cloud::ReplyEnvelope::Parse(app->getDeleteMediaProcess(id.toInt(), token));
    if (!answer || answer->code != 0) {
        qDebug() << "The erase could not be deleted:" << (answer ? answer->code : cloud::kFailCode);
        return;
    }
    if (!guard)
        return;
    ItemFinished(id);
    RemoveUIItem(id);
}

void VideoEraseResultWidget::retranslateResultItems()
{
    for (ManagerItem* item : findChildren<ManagerItem*>()) {
        if (auto* aiItem = qobject_cast<ManagerAiItem*>(item))
            aiItem->refreshStateText();
    }
}
