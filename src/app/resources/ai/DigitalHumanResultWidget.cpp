#include "resources/ai/DigitalHumanResultWidget.h"

#include "api/CloudRecords.h"
#include "api/MediaProcessClient.h"
#include "kit/GenerationTaskManager.h"
#include "kit/Prompts.h"
#include "resources/ManagerAiItem.h"
#include "shell/U7VideoApp.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

using Jobs = GenerationTaskManager;

/// A submission that the service never answered, because the login had expired, ends with the session.
void FailUnansweredSubmissions()
{
    std::vector<Jobs::TaskInfo> tasks;
    Jobs::GetInstance()->GetAllTasks(tasks);
    for (const Jobs::TaskInfo& task : tasks) {
        if (task.type == Jobs::DigitalHuman && task.status == Jobs::Submitting)
            Jobs::GetInstance()->SetTaskStatus(Jobs::DigitalHuman, {}, Jobs::SubmitFailed, task.id);
    }
}

} // namespace

DigitalHumanResultWidget::DigitalHumanResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    SetResultKind({.subType = ResourceSubType::DigitalHuman, .deletableAtOnce = true},
                  [](const QString& token, const QString& code) {
                      return U7VideoApp::GetU7VideoApp()->MediaProcessing().DeleteDigitalHuman(token, code);
                  });
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    connect(app, &U7VideoApp::submitMediaProcessDigitalHumanSubmitFinished, this,
            &DigitalHumanResultWidget::onDigitalHumanSubmitFinished);
    connect(app, &U7VideoApp::loginSuccess, this, [](const QString& name) {
        if (name.isEmpty())
            FailUnansweredSubmissions();
    });
}

bool DigitalHumanResultWidget::LoadHistoryPage()
{
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr);
    if (token.isEmpty())
        return false;
    return RequestHistoryPage([processing = U7VideoApp::GetU7VideoApp()->MediaProcessing(), token,
                               page = pageIndex()] { return processing.DigitalHumans(token, page, kPageSize); },
                              [this](const std::vector<DigitalHumanGenerateInfo>& records) {
                                  QList<QString> ids;
                                  for (const DigitalHumanGenerateInfo& record : records) {
                                      if (const int id = record.id; id != 0)
                                          ids << QString::number(id);
                                  }
                                  PlaceListed(ids);
                              });
}

void DigitalHumanResultWidget::onUpdate(const QList<QString>& ids)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    // A poll offers no login: the list is emptied when the session ends.
    const QString token = app->GetUserToken();
    if (token.isEmpty() || Waits().Busy())
        return;
    std::set<int> numbers;
    for (const QString& id : ids)
        numbers.insert(id.toInt());
    Ask([processing = app->MediaProcessing(), token, numbers] { return processing.DigitalHumanStates(token, numbers); },
        [this](const std::vector<DigitalHumanGenerateInfo>& records) {
            for (const DigitalHumanGenerateInfo& record : records)
                CheckProcessData(record);
        });
}

void DigitalHumanResultWidget::CheckProcessData(const DigitalHumanGenerateInfo& record)
{
    const QString key = record.id == 0 ? QString() : QString::number(record.id);
    QString status = record.generateStatus;
    // Waiting for the face to be put in is waiting all the same.
    if (status == u"WaitFaceTransplant")
        status = "Pending";
    ShowRecord({.id = key,
                .status = ResultRecord::StatusOf(status),
                .progress = record.generateProgress.toInt(),
                .video = record.resultUrl,
                .cover = QUrl::fromUserInput(record.mediaCoverUrl),
                .code = record.generateCode,
                .caption = "id:" + key,
                .label = "id:" + key});
}

void DigitalHumanResultWidget::RecordChanged(const ResultRecord& record)
{
    constexpr std::pair<ResultRecord::Status, Jobs::TaskStatus> kTaskStatus[] = {
        {ResultRecord::InProgress, Jobs::Generating},
        {ResultRecord::Error, Jobs::Failed},
        {ResultRecord::Complete, Jobs::Succeeded},
    };
    for (const auto& [status, task] : kTaskStatus) {
        if (status == record.status)
            Jobs::GetInstance()->SetTaskStatus(Jobs::DigitalHuman, record.id, task);
    }
}

void DigitalHumanResultWidget::onDigitalHumanSubmitFinished(int code, int id, const QString& genId)
{
    Jobs* jobs = Jobs::GetInstance();
    if (code != 0 || id == 0) {
        // With no cloud id: a made-up one would become an alias and catch the next refusal too. Before the box,
        // so that the popup counts the job finished while the box is on show.
        jobs->SetTaskStatus(Jobs::DigitalHuman, {}, Jobs::SubmitFailed, genId);
        // The answer may come while the list waits for its history: the list goes on, and polls what it read,
        // while the box is on show.
        Prompts::WarningWithoutWaiting(this, tr("任务失败"), tr("任务提交失败"));
        return;
    }
    const QString key = QString::number(id);
    jobs->SetTaskStatus(Jobs::DigitalHuman, key, Jobs::Queued, genId);
    AddNewItems({key}, true, false);
}
