#include "resources/ai/FaceTransplantResultWidget.h"

#include "api/U7VideoHttpCallAsync.h"
#include "clipmodel/U7Material.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/BackgroundFaceTransplantTask.h"
#include "shell/U7VideoApp.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString Label(const QString& id)
{
    return "id:" + id;
}

} // namespace

FaceTransplantResultWidget::FaceTransplantResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    SetResultKind({.subType = ResourceSubType::Network, .deletionNeedsConfirmation = false},
                  [](const QString& token, const QString& code) {
                      return U7VideoApp::GetU7VideoApp()->getDeleteMediaProcess(code.toInt(), token);
                  });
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
    const int id = record.value("id").toInt();
    const QJsonObject swap = record.value("faceTransplant").toObject();
    const QString key = id == 0 ? QString() : QString::number(id);
    ShowRecord({.id = key,
                .status = ResultRecord::StatusOf(record.value("processStatus").toString()),
                .progress = record.value("processProgress").toString().toInt(),
                .video = swap.value("outputMedia").toObject().value("previewUrl").toString(),
                .cover = QUrl::fromUserInput(swap.value("inputMediaCover").toObject().value("previewUrl").toString()),
                .code = key,
                .caption = Label(key),
                .label = Label(key)});
}

void FaceTransplantResultWidget::retranslateResultItems()
{
    for (ManagerItem* item : findChildren<ManagerItem*>()) {
        if (auto* aiItem = qobject_cast<ManagerAiItem*>(item))
            aiItem->refreshStateText();
    }
}
