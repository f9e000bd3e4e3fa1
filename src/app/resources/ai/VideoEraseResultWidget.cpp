#include "resources/ai/VideoEraseResultWidget.h"

#include "api/U7VideoHttpCallAsync.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/BackgroundVideoEraseTask.h"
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

VideoEraseResultWidget::VideoEraseResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    SetResultKind({.subType = ResourceSubType::Network, .deletionNeedsConfirmation = false},
                  [](const QString& token, const QString& code, cloud::ReplyEnvelope* ended) {
                      U7VideoApp::GetU7VideoApp()->getDeleteMediaProcess(code.toInt(), token, ended);
                  });
    connect(U7VideoHttpCallAsync::getInstance(), &U7VideoHttpCallAsync::getVideoEraseListFinished, this,
            [this](int code, const QString& /*msg*/, const QList<QString>& ids) { HistoryPageAnswered(code, ids); });
}

void VideoEraseResultWidget::onTransferTask(BackgroundVideoEraseTask* task)
{
    if (task)
        AddSubmission(task->key(), task);
}

bool VideoEraseResultWidget::LoadHistoryPage()
{
    return RequestMediaProcessPage("VideoErase", 0);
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
    const int id = record.value("id").toInt();
    const QString key = id == 0 ? QString() : QString::number(id);
    const QJsonObject erase = record.value("videoErase").toObject();
    const QString cover = erase.value("outputCover").toObject().value("previewUrl").toString();
    ShowRecord({.id = key,
                .status = ResultRecord::StatusOf(record.value("processStatus").toString()),
                .progress = record.value("processProgress").toString().toInt(),
                .video = erase.value("outputMedia").toObject().value("previewUrl").toString(),
                .cover = QUrl::fromUserInput(
                    cover.isEmpty() ? erase.value("inputMediaCover").toObject().value("previewUrl").toString() : cover),
                .code = key,
                .caption = Label(key),
                .label = Label(key)});
}
