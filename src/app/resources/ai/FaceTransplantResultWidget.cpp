/*
 * Fits the generic result page to face swap jobs: the constructor hands it the resource kind and
 * the delete call, and handed-over tasks enter it under temporary keys. History is requested as a
 * page, running jobs are polled by id, and each usable poll answer goes through CheckProcessData,
 * which turns the service's record into the page's own.
 */
#include "resources/ai/FaceTransplantResultWidget.h"

#include "api/CloudRecords.h"
#include "api/MediaProcessClient.h"
#include "resources/ai/BackgroundFaceTransplantTask.h"
#include "shell/U7VideoApp.h"

#include <QDebug>

namespace {

QString Label(const QString& id)
{
    return "id:" + id;
}

} // namespace

FaceTransplantResultWidget::FaceTransplantResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    SetResultKind(
        {.subType = ResourceSubType::Network, .deletableWithoutCover = false, .deletionNeedsConfirmation = false},
        [](const QString& token, const QString& code) {
            return U7VideoApp::GetU7VideoApp()->MediaProcessing().Delete(token, code.toInt());
        });
}

void FaceTransplantResultWidget::onTransferTask(BackgroundFaceTransplantTask* task)
{
    if (!task)
        return;
    // Counts down from -10000, so the first task gets "-10000" and the next "-10001"; two tasks of
    // this widget do not share a key.
    const QString key = QString::number(m_nextTemporaryId--);
    task->message = key;
    AddSubmission(key, task);
}

bool FaceTransplantResultWidget::LoadHistoryPage()
{
    return RequestMediaProcessPage("FaceTransplant", 1);
}

void FaceTransplantResultWidget::onUpdate(const QList<QString>& ids)
{
    PollMediaProcessJobs(ids, [this](const QString&, const MediaProcessJobInfo& job) {
        if (!job.reply.answered || !job.reply.NotRefused())
            return;
        qDebug() << "左侧已收到生成详情结果" << job.job.id;
        CheckProcessData(job.job);
    });
}

void FaceTransplantResultWidget::CheckProcessData(const MediaProcessDetail& record)
{
    // The same text is id and code, and the delete call turns the code back into a number: 4711
    // becomes "4711" and then 4711 again. Id 0 gives an empty key.
    const QString key = record.id == 0 ? QString() : QString::number(record.id);
    ShowRecord({.id = key,
                .status = ResultRecord::StatusOf(record.processStatus),
                .progress = record.processProgress.toInt(),
                .video = record.faceTransplant.outputUrl,
                .cover = QUrl::fromUserInput(record.faceTransplant.inputCoverUrl),
                .code = key,
                .caption = Label(key),
                .label = Label(key)});
}
