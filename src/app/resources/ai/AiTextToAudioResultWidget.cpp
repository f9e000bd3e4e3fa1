/*
 * Follows the user's generated music from submission to its end, one tile for each generation
 * code. Codes arrive by two roads, the answer to a submission (onGenerateFinished) and a page of
 * history (LoadHistoryPage). The details arrive through onUpdate, whose answer goes by way of
 * onGetUserGenerateInfoFinished to CheckProcessData, where a tile is made or moved on to its new
 * state. Jobs of this session are reported to GenerationTaskManager along the way, so a submission
 * has to be registered there under its jobId before its answer comes.
 */
#include "resources/ai/AiTextToAudioResultWidget.h"

#include "api/CloudRecords.h"
#include "api/GenerationClient.h"
#include "clipmodel/U7Material.h"
#include "kit/GenerationTaskManager.h"
#include "kit/Prompts.h"
#include "resources/ManagerAIVoiceItem.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ItemButton.h"

#include <QDebug>
#include <QImage>
#include <QUrl>

namespace {

using Jobs = GenerationTaskManager;

constexpr QSize kLoadMoreSize{156, 60};

} // namespace

AiTextToAudioResultWidget::AiTextToAudioResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    SetResultKind({.subType = ResourceSubType::AiMusic}, [](const QString& token, const QString& code) {
        return U7VideoApp::GetU7VideoApp()->Generations().Delete(token, code);
    });
    LoadMoreTile()->setFixedSize(kLoadMoreSize);
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    // The signal belongs to the application and not to a page, so onGenerateFinished also runs for
    // music asked for in another window. It therefore tells submissions apart by jobId, not by
    // their sender.
    connect(app, &U7VideoApp::submitSunoAPIFinished, this, &AiTextToAudioResultWidget::onGenerateFinished);
}

// Returns false without asking when nobody is logged in. The request holds copies of the client,
// the token and the page number and does not capture the widget, so turning to another page later
// does not change a request that is already under way.
bool AiTextToAudioResultWidget::LoadHistoryPage()
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserToken();
    if (token.isEmpty())
        return false;
    return RequestHistoryPage([generations = app->Generations(), token,
                               page = pageIndex()] { return generations.History(token, "Music", page, kPageSize); },
                              [this](const std::vector<AiGenerateInfo>& generations) {
                                  // A record without a code is skipped, because the code is the
                                  // key by which a tile is found: codes "a", "" and "b" place only
                                  // a and b.
                                  QList<QString> codes;
                                  for (const AiGenerateInfo& generation : generations) {
                                      if (const QString& code = generation.generateCode; !code.isEmpty())
                                          codes << code;
                                  }
                                  PlaceListed(codes);
                              });
}

// A round is dropped, not queued, when there is no token or an earlier call is still waiting, so a
// slow service is not asked again before it has answered.
void AiTextToAudioResultWidget::onUpdate(const QList<QString>& codes)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    if (const QString token = app->GetUserToken(); !token.isEmpty() && !Waits().Busy())
        Ask([generations = app->Generations(), token,
             codes] { return generations.Progress(token, cloud::GenerationFamily::Audio, codes); },
            [this](const cloud::GenerationProgress& answer) {
                onGetUserGenerateInfoFinished(answer.call.code, answer.call.msg, answer.generations);
            });
}

void AiTextToAudioResultWidget::retranslateResultItems()
{
    for (auto* item : findChildren<ManagerAiItem*>())
        item->refreshStateText();
}

// `message` has two meanings. With a code other than 0 it is the reason for the refusal; with 0 it
// is a list of generation codes separated by commas. Only the first of these can take over the job
// registered as `jobId`; the others get jobs of their own.
void AiTextToAudioResultWidget::onGenerateFinished(int code, const QString& message, const QString& jobId)
{
    qDebug() << "在其他窗口创建了新的AI生成任务" << message;
    Jobs* jobs = Jobs::GetInstance();
    if (code != 0) {
        // A request that never reached the service has no reason of its own.
        const QString reason = message.isEmpty() ? tr("无法连接服务，请检查网络后重试") : message;
        Prompts::Warning(this, tr("任务失败"), tr("任务提交失败，原因：%1").arg(reason));
        // A refused submission has no generation code, so that argument stays empty and the job is
        // named by `jobId` alone.
        jobs->SetTaskStatus(Jobs::Music, {}, Jobs::SubmitFailed, jobId);
        return;
    }
    // Answered after its session ended: the list that asked has been cleared, and nothing would follow the pieces.
    if (jobs->EndedWithSession(Jobs::Music, jobId))
        return;
    QList<QString> codes;
    // Skipping empty parts handles "a,,b", and the check after trimming handles "a, ,b", where the
    // middle part is a blank. Both give a and b.
    for (const QString& part : message.split(u',', Qt::SkipEmptyParts)) {
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            codes << trimmed;
    }
    if (codes.isEmpty()) {
        // Accepted, yet with nothing to follow: the job would stay "submitting" for good.
        Prompts::Warning(this, tr("任务失败"), tr("任务提交失败，原因：%1").arg(tr("服务没有返回任务")));
        jobs->SetTaskStatus(Jobs::Music, {}, Jobs::SubmitFailed, jobId);
        return;
    }
    jobs->SetTaskStatus(Jobs::Music, codes.first(), Jobs::Queued, jobId);
    // One submission can bring several pieces although one job was registered for it. With codes
    // a, b and c, the job of `jobId` takes a, while b and c each get a new job with the same
    // prompt. TaskExisted keeps a code that already has a job from getting a second one.
    const QString prompt = jobs->GetPrompt(Jobs::Music, jobId);
    for (const QString& each : codes.mid(1)) {
        if (!jobs->TaskExisted(each)) {
            const QString newJobId = jobs->StartTask(Jobs::Music, prompt);
            jobs->SetTaskStatus(Jobs::Music, each, Jobs::Queued, newJobId);
        }
    }
    AddNewItems(codes, true, false);
}

void AiTextToAudioResultWidget::onGetUserGenerateInfoFinished(int code, const QString& /*message*/,
                                                              const std::vector<AiGenerateInfo>& generations)
{
    // A failed poll keeps its codes pending for the next one.
    if (code != 0)
        return;
    qDebug() << "左侧已收到生成详情结果" << generations.size();
    for (const AiGenerateInfo& generation : generations)
        CheckProcessData(generation);
}

// Works in two halves. If the code has a tile, the tile is moved on to the reported status and the
// task manager is told of an ending. If it has none, a tile is made, which is either playable at
// once or queued for polling; that half reports nothing to the task manager.
void AiTextToAudioResultWidget::CheckProcessData(const AiGenerateInfo& generation)
{
    using enum ResultRecord::Status;
    const QString& code = generation.generateCode;
    if (code.isEmpty())
        return;
    const ResultRecord::Status status = ResultRecord::StatusOf(generation.generateStatus);
    const QString& music = generation.outputFileUrl;
    const QUrl cover = QUrl::fromUserInput(generation.outputCoverUrl);
    const int id = generation.id;
    const QString& prompt = generation.userPrompt;
    // The picture must fit a box of twice the tile's size with its proportions kept: on a tile of
    // 100 by 50, a square cover becomes 100 by 100. The lambda captures nothing and gets its tile
    // as an argument, so it can still be called after this method has returned.
    const auto showCover = [](ManagerItem& item, const QImage& picture) {
        item.SetPicture(picture.scaled(item.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };

    if (ManagerItem* existing = GetUIItem(code)) {
        auto* item = qobject_cast<ManagerAIVoiceItem*>(existing);
        if (!item || status == Unknown)
            return;
        // Polls may overlap, so an older answer can come after the one that ended the piece.
        if (const ItemState state = item->state();
            state == ItemState::Finished || state == ItemState::Ready || state == ItemState::Failed)
            return;
        // Both endings, this one and Error below, call ItemFinished and set the job's final
        // status. A queued or generating piece does neither, because it is still to be followed.
        if (status == Complete) {
            item->setEnabled(true);
            FetchCover(code, cover, showCover);
            item->setMusicUrl(music, QString::number(id));
            item->setState(ItemState::Finished);
            item->duration = generation.outputDurationMs;
            item->setDragDisabled(false);
            item->update();
            ItemFinished(code);
            Jobs::GetInstance()->SetTaskStatus(Jobs::Music, code, Jobs::Succeeded, {});
            return;
        }
        // What remains cannot be played: the piece has failed or is still on its way.
        item->setEnabled(false);
        if (status == Error) {
            item->setState(ItemState::Failed);
            item->setDragDisabled(true);
            item->setDisabledMark(true);
            ItemFinished(code);
            Jobs::GetInstance()->SetTaskStatus(Jobs::Music, code, Jobs::Failed, {});
        } else if (status == InProgress) {
            item->setState(ItemState::Generating);
            // No progress is read from the answer for music, so the display is set to 0 each time.
            item->setGenerateProgress(0);
        } else {
            item->setState(ItemState::Queued);
        }
        item->update();
        return;
    }

    const U7Material material(ResourceType::Audio, music, prompt, ResourceSubType::AiMusic, id);
    auto* item = new ManagerAIVoiceItem(&material, id, {});
    item->setMenu(ManagerItem::Delete, true);
    connect(item, &ManagerItem::actionTriggered, this, &AiTextToAudioResultWidget::onItemDeleted);
    connect(item, &ManagerItem::itemSelected, this, &AiTextToAudioResultWidget::onItemSelected);
    // The tile starts locked, neither enabled nor draggable. In this half, only a complete piece
    // unlocks it.
    item->setDragDisabled(true);
    item->setEnabled(false);
    item->duration = 0;
    item->editText(prompt);
    item->prompt = prompt;
    item->setState(ItemState::Generating);
    item->generateCode = code;
    // The tile is entered under its code before the status is acted on, because FetchCover,
    // ItemFinished and AddNewItems all go by that code.
    AddUIItem(code, item);
    if (status == Complete) {
        // An earlier session's piece: plain, and no job of this one.
        item->duration = generation.outputDurationMs;
        item->setEnabled(true);
        FetchCover(code, cover, showCover);
        item->setMusicUrl(music, QString::number(id));
        // Ready marks a piece that was complete when first seen, Finished one that completed while
        // its tile was shown. The check in the first half treats both as ended.
        item->setState(ItemState::Ready);
        item->setDragDisabled(false);
        ItemFinished(code);
        return;
    }
    // The next poll shows where it really stands, a failure included.
    item->setState(ItemState::Queued);
    AddNewItems({code}, false, true);
}

void AiTextToAudioResultWidget::onItemDeleted(ManagerItem::ActionType action, ManagerItem* item)
{
    if (action == ManagerItem::Delete)
        DeleteResult(item);
}

void AiTextToAudioResultWidget::onItemSelected(ManagerItem* item)
{
    SelectItem(item);
}
