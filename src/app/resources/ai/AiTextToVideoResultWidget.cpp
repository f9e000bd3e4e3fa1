/*
 * Keeps the list of generated videos and leaves the drawing of the tiles to the base class. A poll
 * runs from onUpdate through onGetUserGenerateInfoFinished to CheckProcessData, which turns each
 * answer into a ResultRecord; RecordChanged passes a record's status on to GenerationTaskManager.
 * One list can hold jobs registered under different types, so onGenerateFinished notes the type of
 * each new code and SetTaskStatus looks it up again. The subclass at the end sets the type and the
 * polled family and connects the submit signal.
 */
#include "resources/ai/AiTextToVideoResultWidget.h"

#include "api/CloudRecords.h"
#include "api/GenerationClient.h"
#include "kit/Prompts.h"
#include "resources/ManagerAiItem.h"
#include "shell/U7VideoApp.h"

#include <QDebug>
#include <QImage>

namespace {

using Jobs = GenerationTaskManager;

} // namespace

// No submit signal is connected here. A subclass has to do that, or its list learns of videos only
// from the history.
AiTextToVideoResultWidget::AiTextToVideoResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    // A finished video is offered for deletion once its cover has been fetched and read.
    SetResultKind({.subType = ResourceSubType::AiVideo, .deletableWithoutCover = false},
                  [](const QString& token, const QString& code) {
                      return U7VideoApp::GetU7VideoApp()->Generations().Delete(token, code);
                  });
}

// The history is asked for as "Video" whatever resultFamily says, while onUpdate polls by family.
// Listed codes are not entered in m_codeTypes, so their status is later reported under the list's
// own generationType.
bool AiTextToVideoResultWidget::LoadHistoryPage()
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserToken();
    if (token.isEmpty())
        return false;
    return RequestHistoryPage([generations = app->Generations(), token,
                               page = pageIndex()] { return generations.History(token, "Video", page, kPageSize); },
                              [this](const std::vector<AiGenerateInfo>& records) {
                                  QList<QString> codes;
                                  for (const AiGenerateInfo& record : records) {
                                      if (!record.generateCode.isEmpty())
                                          codes << record.generateCode;
                                  }
                                  PlaceListed(codes);
                              });
}

// Does nothing without a token or while an earlier call is still waiting. The family is copied
// into the request along with the ids, so the request never reads the widget's members.
void AiTextToVideoResultWidget::onUpdate(const QList<QString>& ids)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    if (const QString token = app->GetUserToken(); !token.isEmpty() && !Waits().Busy())
        Ask([generations = app->Generations(), token, ids,
             family = resultFamily] { return generations.Progress(token, family, ids); },
            [this](const cloud::GenerationProgress& answer) {
                onGetUserGenerateInfoFinished(answer.call.code, answer.call.msg, answer.generations);
            });
}

void AiTextToVideoResultWidget::onGetUserGenerateInfoFinished(int code, const QString& /*msg*/,
                                                              const std::vector<AiGenerateInfo>& generations)
{
    // A failed poll keeps its codes pending for the next one.
    if (code != 0)
        return;
    qDebug() << "左侧已收到生成详情结果" << generations.size();
    for (const AiGenerateInfo& record : generations)
        CheckProcessData(record);
}

void AiTextToVideoResultWidget::CheckProcessData(const AiGenerateInfo& record)
{
    // The generation code fills both `id` and `code`, so the tile, the poll and the task manager
    // share one key. A progress text that is not a whole number becomes 0: "45" gives 45, but ""
    // and "45%" give 0.
    ShowRecord({.id = record.generateCode,
                .status = ResultRecord::StatusOf(record.generateStatus),
                .progress = record.generateProgress.toInt(),
                .video = record.outputFileUrl,
                .cover = QUrl::fromUserInput(record.outputCoverUrl),
                .code = record.generateCode,
                .caption = record.userPrompt,
                .label = record.userPrompt});
}

// Translates the record's status through the table below. A status without a row, such as Unknown,
// reports nothing, and the job keeps the status it had.
void AiTextToVideoResultWidget::RecordChanged(const ResultRecord& record)
{
    constexpr std::pair<ResultRecord::Status, Jobs::TaskStatus> kTaskStatus[] = {
        {ResultRecord::Pending, Jobs::Queued},
        {ResultRecord::InProgress, Jobs::Generating},
        {ResultRecord::Error, Jobs::Failed},
        {ResultRecord::Complete, Jobs::Succeeded},
    };
    for (const auto& [status, task] : kTaskStatus) {
        if (status == record.status)
            SetTaskStatus(record.id, task);
    }
}

// With code 0, `msg` carries the generation codes separated by commas; otherwise it is the reason
// for the refusal. `customId` is the id under which the submission was registered.
void AiTextToVideoResultWidget::onGenerateFinished(int code, const QString& msg, const QString& customId)
{
    qDebug() << "在其他窗口创建了新的AI生成任务" << msg;
    Jobs* jobs = Jobs::GetInstance();
    // The task manager is asked by type and id together, so the type must be settled before any
    // status is read or set.
    const Jobs::GenerationType type = RegisteredType(customId);
    if (code != 0) {
        // Every video list hears every answer; the first marks the refusal failed, and the user is told once.
        if (jobs->GetTaskStatus(type, customId) == Jobs::SubmitFailed)
            return;
        // A request that never reached the service has no reason of its own.
        const QString reason = msg.isEmpty() ? tr("无法连接服务，请检查网络后重试") : msg;
        Prompts::Warning(this, tr("任务失败"), tr("任务提交失败，原因：%1").arg(reason));
        jobs->SetTaskStatus(type, {}, Jobs::SubmitFailed, customId);
        return;
    }
    // Answered after its session ended: the list that asked has been cleared, and nothing would follow the videos.
    if (U7VideoApp::GetU7VideoApp()->GetUserToken().isEmpty() || jobs->EndedWithSession(type, customId))
        return;
    QList<QString> codes;
    for (const QString& part : msg.split(u',', Qt::SkipEmptyParts)) {
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            codes << trimmed;
    }
    if (codes.isEmpty() && !msg.trimmed().isEmpty())
        codes << msg.trimmed();
    for (const QString& each : codes) {
        // Later polls know only the code. Without this entry, a text-to-video job in an
        // image-to-video list would be reported under the wrong type.
        m_codeTypes.insert(each, type);
        jobs->SetTaskStatus(type, each, Jobs::Queued, customId);
    }
    if (!codes.isEmpty())
        AddNewItems(codes, true, false);
}

// Tries the list's own type first, then both video types. In an image-to-video list, an id
// registered as TextToVideo is Unregistered at the first look and found in the first pass of the
// loop. An id that is registered nowhere counts as the list's own type.
Jobs::GenerationType AiTextToVideoResultWidget::RegisteredType(const QString& generationId) const
{
    const Jobs* jobs = Jobs::GetInstance();
    if (jobs->GetTaskStatus(generationType, generationId) != Jobs::Unregistered)
        return generationType;
    for (const auto other : {Jobs::TextToVideo, Jobs::ImageToVideo}) {
        if (jobs->GetTaskStatus(other, generationId) != Jobs::Unregistered)
            return other;
    }
    return generationType;
}

// A code that was not submitted while this list lived, for example one from the history, has no
// entry and falls back to generationType; value() adds none. The last argument is empty because
// only the code is known here.
void AiTextToVideoResultWidget::SetTaskStatus(const QString& code, Jobs::TaskStatus status)
{
    Jobs::GetInstance()->SetTaskStatus(m_codeTypes.value(code, generationType), code, status, {});
}

AII2VResultWidget::AII2VResultWidget(QWidget* parent) : AiTextToVideoResultWidget(parent)
{
    // Both members are read anew for each poll and each report, so it is enough to set them after
    // the base constructor has run.
    generationType = GenerationTaskManager::ImageToVideo;
    resultFamily = cloud::GenerationFamily::ImageToVideo;
    // The method must be named through this class: it is a protected member of the base, and C++
    // does not let a subclass form a pointer to it through the base's name.
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitImageGenerateVideoFinished, this,
            &AII2VResultWidget::onGenerateFinished);
}
