#include "resources/ai/FaceTransplantResultWidget.h"

#include "api/U7VideoHttpCallAsync.h"
#include "clipmodel/U7Material.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/BackgroundFaceTransplantTask.h"
#include "shell/U7VideoApp.h"
#include "transport/ReplyEnvelope.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

U7Material ResultOf(const QString& url, const QString& label)
{
    return U7Material(ResourceType::Video, url, label, ResourceSubType::Network, U7Material::kNoResourceId);
}

QString Label(const QString& id)
{
    return "id:" + id;
}

} // namespace

FaceTransplantResultWidget::FaceTransplantResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    connect(U7VideoHttpCallAsync::getInstance(), &U7VideoHttpCallAsync::getFaceTransplantListFinished, this,
            &FaceTransplantResultWidget::onFaceTransplantListFinished);
}

void FaceTransplantResultWidget::onTransferTask(BackgroundFaceTransplantTask* task)
{
    if (!task)
        return;
    const U7Material placeholder(ResourceType::Video, {}, {}, ResourceSubType::AiVideo);
    auto* item = new ManagerAiItem(&placeholder, QImage(), {}, {}, true);
    item->setNeedSelected(false);
    item->setSelected(false);
    item->setEnabled(false);
    item->setState(ItemState::Queued);
    const QString id = QString::number(m_nextTemporaryId--);
    AddNewItemWithUIItem(id, item);
    task->message = id;
    connect(task, &BackgroundTask::taskFinished, this, &FaceTransplantResultWidget::onTaskSubmitted,
            Qt::QueuedConnection);
}

void FaceTransplantResultWidget::onTaskSubmitted(int code, const QString& message, const QVariant& result)
{
    auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(message));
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
    UpdateItemId(message, id);
    item->generateCode = id;
    AddNewItems({id}, false, true);
}

bool FaceTransplantResultWidget::LoadHistoryPage()
{
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty() || !U7VideoHttpCallAsync::getInstance()->getUserMediaProcessList(token, "FaceTransplant",
                                                                                         pageIndex(), kPageSize, 1))
        return false;
    m_awaitedPage = pageIndex();
    return true;
}

void FaceTransplantResultWidget::onFaceTransplantListFinished(int code, const QString& /*msg*/,
                                                              const QList<QString>& ids)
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

void FaceTransplantResultWidget::onUpdate(const QList<QString>& ids)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    if (app->GetUserToken().isEmpty())
        return;
    QPointer<FaceTransplantResultWidget> self(this);
    for (const QString& id : ids) {
        const QString token = app->GetUserToken();
        const QByteArray reply = app->getMediaProcessInfo(id.toInt(), token);
        // The request waits in an event loop, in which the list may have been cleared or closed.
        if (!self)
            return;
        const QJsonObject answer = QJsonDocument::fromJson(reply).object();
        if (answer.isEmpty() || answer.value("code").toInt() != 0)
            continue;
        const QJsonObject data = answer.value("data").toObject();
        qDebug() << "左侧已收到生成详情结果" << data.value("id").toInt();
        CheckProcessData(data);
    }
}

void FaceTransplantResultWidget::CheckProcessData(const QJsonObject& record)
{
    const QString id = QString::number(record.value("id").toInt());
    // The service spells the failure both ways.
    QString status = record.value("processStatus").toString();
    if (status.compare("Error", Qt::CaseInsensitive) == 0)
        status = "Error";
    const QJsonObject swap = record.value("faceTransplant").toObject();
    const QString video = swap.value("outputMedia").toObject().value("previewUrl").toString();
    const QUrl cover = QUrl::fromUserInput(swap.value("inputMediaCover").toObject().value("previewUrl").toString());

    if (auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(id))) {
        if (status == "Pending" || status == "InProgress" || status == "Error") {
            item->setEnabled(false);
            if (status == "Error")
                item->setDisabledMark(true);
            item->update();
            if (status == "Error") {
                ItemFinished(id);
                item->setState(ItemState::Failed);
            } else if (status == "InProgress") {
                item->setState(ItemState::Generating);
                item->setGenerateProgress(record.value("processProgress").toString().toInt());
            }
        } else if (status == "Complete") {
            item->updateMaterial(ResourceType::Video, video, Label(id), ResourceSubType::Network,
                                 U7Material::kNoResourceId);
            item->SetFilePath(video);
            item->setEnabled(true);
            item->setState(ItemState::Finished);
            UpdateCompleteItem(id, cover);
        }
        return;
    }
    if (id == "0")
        return;
    const U7Material material = ResultOf(video, id);
    auto* item = new ManagerAiItem(&material, QImage(), {}, video, true);
    connect(item, &ManagerAiItem::itemClicked, this, [this](ManagerAiItem* clicked) { onItemSelected(clicked); });
    item->setNeedSelected(false);
    item->setSelected(false);
    item->setEnabled(false);
    item->generateCode = id;
    item->editText(Label(id));
    AddUIItem(id, item);
    if (status == "Complete") {
        item->setState(ItemState::Ready);
        item->setEnabled(true);
        UpdateCompleteItem(id, cover);
    } else if (status == "Error") {
        item->setDisabledMark(true);
        item->setState(ItemState::Failed);
        ItemFinished(id);
    } else {
        item->setState(ItemState::Queued);
        AddNewItems({id}, false, true);
    }
}

void FaceTransplantResultWidget::UpdateCompleteItem(const QString& id, const QUrl& cover)
{
    ItemFinished(id);
    if (ManagerItem* item = GetUIItem(id)) {
        // Only a finished job has anything to delete; a details entry would have nothing to show.
        item->setMenu(ManagerItem::Delete, true);
        connect(item, &ManagerItem::actionTriggered, this, &FaceTransplantResultWidget::onItemDeleted,
                Qt::UniqueConnection);
    }
    FetchCover(id, cover, [](ManagerItem& item, const QImage& picture) {
        item.picture =
            picture.scaled(item.size() * item.devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        item.update();
    });
}

void FaceTransplantResultWidget::onItemDeleted(ManagerItem::ActionType action, ManagerItem* item)
{
    auto* aiItem = qobject_cast<ManagerAiItem*>(item);
    if (action != ManagerItem::Delete || !aiItem)
        return;
    QPointer<ManagerAiItem> guard(aiItem);
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserTokenWithTryLogin(nullptr);
    if (token.isEmpty()) {
        qDebug() << "Access token is empty, cannot proceed with deletion.";
        return;
    }
    const QString id = aiItem->getGenerateCode();
    const QByteArray reply = app->getDeleteMediaProcess(id.toInt(), token);
    const auto answer = cloud::ReplyEnvelope::Parse(reply);
    if (!answer || answer->code != 0) {
        qDebug() << "The face swap could not be deleted:" << (answer ? answer->code : cloud::kFailCode);
        return;
    }
    if (!guard)
        return;
    ItemFinished(id);
    RemoveUIItem(id);
}

void FaceTransplantResultWidget::retranslateResultItems()
{
    for (ManagerItem* item : findChildren<ManagerItem*>()) {
        if (auto* aiItem = qobject_cast<ManagerAiItem*>(item))
            aiItem->refreshStateText();
    }
}
