#include "resources/ai/VideoEraseResultWidget.h"

#include "api/CloudRecords.h"
#include "api/MediaProcessClient.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/BackgroundVideoEraseTask.h"
#include "shell/U7VideoApp.h"

namespace {

QString Label(const QString& id)
{
    return "id:" + id;
}

} // namespace

VideoEraseResultWidget::VideoEraseResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    SetResultKind({.subType = ResourceSubType::Network, .deletionNeedsConfirmation = false},
                  [](const QString& token, const QString& code) {
                      return U7VideoApp::GetU7VideoApp()->MediaProcessing().Delete(token, code.toInt());
                  });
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
    PollMediaProcessJobs(ids, [this](const QString& id, const MediaProcessJobInfo& job) { TakeJobInfo(id, job); });
}

void VideoEraseResultWidget::TakeJobInfo(const QString& id, const MediaProcessJobInfo& job)
{
    if (!job.reply.answered)
        return;
    if (!job.reply.NotRefused()) {
        // A job that the service refuses to tell of ends here, instead of being asked about for ever.
        if (auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(id))) {
            ItemFinished(id);
            item->setState(ItemState::Failed);
            item->editText(job.reply.msg);
        }
        return;
    }
    CheckProcessData(job.job);
}

void VideoEraseResultWidget::CheckProcessData(const MediaProcessDetail& record)
{
    const QString key = record.id == 0 ? QString() : QString::number(record.id);
    const MediaProcessFiles& erase = record.videoErase;
    ShowRecord(
        {.id = key,
         .status = ResultRecord::StatusOf(record.processStatus),
         .progress = record.processProgress.toInt(),
         .video = erase.outputUrl,
         .cover = QUrl::fromUserInput(erase.outputCoverUrl.isEmpty() ? erase.inputCoverUrl : erase.outputCoverUrl),
         .code = key,
         .caption = Label(key),
         .label = Label(key)});
}
