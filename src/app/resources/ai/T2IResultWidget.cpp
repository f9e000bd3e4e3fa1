#include "resources/ai/T2IResultWidget.h"

#include "api/CloudRecords.h"
#include "api/GenerationClient.h"
#include "foundation/BackgroundTaskManager.h"
#include "kit/GenerationTaskManager.h"
#include "kit/Prompts.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/BackgroundT2ITask.h"
#include "resources/dialogs/AiGenerateInfoDialog.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ItemButton.h"

#include <QDebug>
#include <QImage>

namespace {

using Jobs = GenerationTaskManager;

constexpr char kHistoryType[] = "Image";

bool Is(const QString& status, QLatin1StringView name)
{
    return status.compare(name, Qt::CaseInsensitive) == 0;
}

bool IsUnfinished(const QString& status)
{
    static const QList<QLatin1StringView> kUnfinished{QLatin1StringView("InProgress"), QLatin1StringView("Pending"),
                                                      QLatin1StringView("Error")};
    return std::ranges::any_of(kUnfinished, [&](QLatin1StringView each) { return Is(status, each); });
}

void SetStatus(const QString& code, Jobs::TaskStatus status, const QString& generationId = {})
{
    Jobs::GetInstance()->SetTaskStatus(Jobs::TextToImage, code, status, generationId);
}

QList<QString> CodesOf(const QString& message)
{
    QList<QString> codes;
    for (const QString& part : message.split(u',', Qt::SkipEmptyParts)) {
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            codes << trimmed;
    }
    if (codes.isEmpty() && !message.trimmed().isEmpty())
        codes << message.trimmed();
    return codes;
}

} // namespace

AiDrawingResultWidget::AiDrawingResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    connect(app, &U7VideoApp::submitGenerateImageFinished, this, &AiDrawingResultWidget::onGenerateFinished);
}

bool AiDrawingResultWidget::LoadHistoryPage()
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserToken();
    if (token.isEmpty())
        return false;
    return RequestHistoryPage(
        [generations = app->Generations(), token, page = pageIndex()] {
            return generations.History(token, kHistoryType, page, kPageSize);
        },
        [this](const std::vector<AiGenerateInfo>& records) {
            QList<QString> codes;
            for (const AiGenerateInfo& record : records) {
                if (!record.generateCode.isEmpty())
                    codes << record.generateCode;
            }
            PlaceListed(codes);
        });
}

void AiDrawingResultWidget::onUpdate(const QList<QString>& ids)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    if (const QString token = app->GetUserToken(); !token.isEmpty() && !Waits().Busy())
        Ask([generations = app->Generations(), token,
             ids] { return generations.Progress(token, cloud::GenerationFamily::Decal, ids); },
            [this](const cloud::GenerationProgress& answer) {
                onGetUserGenerateInfoFinished(answer.call.code, answer.call.msg, answer.generations);
            });
}

void AiDrawingResultWidget::retranslateResultItems()
{
    for (auto* item : findChildren<ManagerAiItem*>())
        item->refreshStateText();
}

void AiDrawingResultWidget::onGetUserGenerateInfoFinished(int code, const QString& /*message*/,
                                                          const std::vector<AiGenerateInfo>& generations)
{
    // A failed poll keeps its codes pending for the next one.
    if (code != 0)
        return;
    qDebug() << "左侧已收到生成详情结果" << generations.size();
    for (const AiGenerateInfo& record : generations)
        CheckProcessData(record);
}

ManagerAiItem* AiDrawingResultWidget::NewPendingItem(const QString& path)
{
    const U7Material picture(ResourceType::Decal, path, {}, ResourceSubType::AiImage, U7Material::kNoResourceId);
    auto* item = new ManagerAiItem(&picture, {}, {}, path, ManagerItem::kDefaultSize, true);
    item->setNeedSelected(false);
    item->setSelected(false);
    item->setEnabled(false);
    return item;
}

void AiDrawingResultWidget::CheckProcessData(const AiGenerateInfo& record)
{
    const QString& code = record.generateCode;
    if (code.isEmpty())
        return;
    const QString& status = record.generateStatus;
    const int progress = record.generateProgress.toInt();
    const QUrl cover = QUrl::fromUserInput(record.outputCoverUrl);
    const QString& output = record.outputFileUrl;
    const QString& prompt = record.userPrompt;

    if (ManagerItem* existing = GetUIItem(code)) {
        auto* item = qobject_cast<ManagerAiItem*>(existing);
        if (!item)
            return;
        // Polls overlap while a blocking one waits, so an older answer may come after the one that ended the job.
        const ItemState state = item->state();
        if (state == ItemState::Finished || state == ItemState::Ready || state == ItemState::Failed)
            return;
        if (IsUnfinished(status)) {
            item->setEnabled(false);
            if (Is(status, QLatin1StringView("Error"))) {
                item->setDisabledMark(true);
                ItemFinished(code);
                item->setState(ItemState::Failed);
                SetStatus(code, Jobs::Failed);
            } else if (Is(status, QLatin1StringView("InProgress"))) {
                item->setState(ItemState::Generating);
                item->setGenerateProgress(progress);
                SetStatus(code, Jobs::Generating);
            }
            item->update();
        } else if (Is(status, QLatin1StringView("Complete"))) {
            item->updateMaterial(ResourceType::Decal, output, prompt, ResourceSubType::AiImage,
                                 U7Material::kNoResourceId);
            item->setEnabled(true);
            item->prompt = prompt;
            item->editText(prompt);
            item->setState(ItemState::Finished);
            UpdateCompleteItem(code, cover);
            SetStatus(code, Jobs::Succeeded);
        }
        return;
    }

    ManagerAiItem* item = NewPendingItem(output);
    connect(item, &ManagerAiItem::itemClicked, this, [this](ManagerAiItem* clicked) { onItemSelected(clicked); });
    item->generateCode = code;
    item->prompt = prompt;
    AddUIItem(code, item);
    item->editText(prompt);
    if (Is(status, QLatin1StringView("Complete"))) {
        item->setState(ItemState::Ready);
        item->setEnabled(true);
        UpdateCompleteItem(code, cover);
    } else {
        item->setState(ItemState::Queued);
        AddNewItems({code}, false, true);
    }
}

void AiDrawingResultWidget::UpdateCompleteItem(const QString& id, const QUrl& cover)
{
    ItemFinished(id);
    FetchCover(id, cover, [this](ManagerItem& item, const QImage& picture) {
        item.setMenu(ManagerItem::Details, true);
        // Kept at the tile's size: a list may hold many.
        item.SetPicture(picture.scaled(ManagerItem::kDefaultSize * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        item.update();
        item.setMenu(ManagerItem::Delete, true);
        connect(&item, &ManagerItem::actionTriggered, this, &AiDrawingResultWidget::onItemMenuTriggered,
                Qt::UniqueConnection);
    });
}

void AiDrawingResultWidget::onItemMenuTriggered(ManagerItem::ActionType type, ManagerItem* item)
{
    if (type == ManagerItem::Delete) {
        deleteItem(item);
        return;
    }
    auto* aiItem = qobject_cast<ManagerAiItem*>(item);
    if (type == ManagerItem::Details && aiItem && !aiItem->getGeneratePrompt().isEmpty())
        AiGenerateInfoDialog::information(this, tr("详细信息"), aiItem->getGeneratePrompt());
}

void AiDrawingResultWidget::onItemSelected(ManagerItem* item)
{
    SelectItem(item);
}

void AiDrawingResultWidget::deleteItem(ManagerItem* item)
{
    auto* aiItem = qobject_cast<ManagerAiItem*>(item);
    if (!aiItem)
        return;
    if (!Prompts::Question(this, tr("温馨提示"), tr("删除后将无法恢复，您确认要删除吗？"))) {
        qDebug() << "用户取消了删除操作";
        return;
    }
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserTokenWithTryLogin(nullptr);
    if (token.isEmpty()) {
        qDebug() << "Access token is empty, cannot proceed with deletion.";
        return;
    }
    const QString code = aiItem->getGenerateCode();
    Waits().Run([generations = app->Generations(), token, code] { return generations.Delete(token, code); },
                [this, code](const cloud::DeletionOutcome& ended) {
                    const DeletionReply& reply = ended.reply;
                    if (!reply.reply.answered) {
                        qDebug() << "Invalid JSON response.";
                    } else if (!reply.reply.Accepted()) {
                        qDebug() << "API request failed, code:" << reply.reply.code.value_or(-1)
                                 << ", message:" << reply.reply.msg;
                    } else if (!reply.Deleted()) {
                        qDebug() << "Unexpected response data:" << reply.data;
                    } else {
                        RemoveUIItem(code);
                        return;
                    }
                    // The picture stays, and the user is told why, as every other result list does.
                    SayDeletionFailed(DeletionRefusal(ended));
                });
}

void AiDrawingResultWidget::onGenerateFinished(int code, const QString& message, const QString& customId)
{
    qDebug() << "在其他窗口创建了新的AI生成任务" << message;
    Jobs* jobs = Jobs::GetInstance();
    if (code != 0) {
        // A request that never reached the service has no reason of its own.
        const QString reason = message.isEmpty() ? tr("无法连接服务，请检查网络后重试") : message;
        Prompts::Warning(this, tr("任务失败"), tr("任务提交失败，原因：%1").arg(reason));
        SetStatus({}, Jobs::SubmitFailed, customId);
        return;
    }
    // Answered after its session ended: the list that asked has been cleared, and nothing would follow the pictures.
    if (U7VideoApp::GetU7VideoApp()->GetUserToken().isEmpty() || jobs->EndedWithSession(Jobs::TextToImage, customId))
        return;
    const QList<QString> codes = CodesOf(message);
    if (codes.isEmpty())
        return;
    SetStatus(codes.first(), Jobs::Queued, customId);
    for (const QString& each : codes.mid(1)) {
        if (jobs->TaskExisted(each))
            continue;
        const QString extra = jobs->StartTask(Jobs::TextToImage, jobs->GetPrompt(Jobs::TextToImage, customId));
        SetStatus(each, Jobs::Queued, extra);
    }
    // A code that this list already shows, as a bound placeholder or from the history, keeps its one tile.
    QList<QString> fresh;
    for (const QString& each : codes) {
        if (!HasPlace(each))
            fresh << each;
    }
    if (!fresh.isEmpty())
        AddNewItems(fresh, true, false);
}

AdvancedT2IResultWidget::AdvancedT2IResultWidget(QWidget* parent) : AiDrawingResultWidget(parent)
{
    LoadMoreTile()->setFixedSize(ManagerItem::kDefaultSize);
}

void AdvancedT2IResultWidget::onTransferTask(BackgroundT2ITask* task)
{
    const int base = m_placeholderCounter;
    for (int index = 0; index < task->imageCount(); ++index) {
        ManagerAiItem* item = NewPendingItem({});
        item->setState(ItemState::Queued);
        AddNewItemWithUIItem(QString::number(m_placeholderCounter), item);
        --m_placeholderCounter;
    }
    task->setPlaceholderBase(QString::number(base));
    connect(task, &BackgroundTask::taskFinished, this, &AdvancedT2IResultWidget::onTaskSubmitted, Qt::QueuedConnection);
    // Started after the history page that showing the list asked for, which is then read before the submission goes
    // out and never lists the pictures of a submission whose answer said it failed. A task that the list never starts,
    // as the list went first, goes with it.
    struct Unstarted {
        explicit Unstarted(BackgroundT2ITask* task) : task(task) {}
        ~Unstarted()
        {
            if (task)
                task->deleteLater();
        }
        Q_DISABLE_COPY_MOVE(Unstarted)
        BackgroundT2ITask* task;
    };
    Waits().Run([] { return true; },
                [held = std::make_shared<Unstarted>(task)](bool) {
                    BackgroundTaskManager::GetInstance()->RegisterTask(std::exchange(held->task, nullptr));
                });
}

void AdvancedT2IResultWidget::onTaskSubmitted(int code, const QString& message, const QVariant& result)
{
    int id = message.toInt();
    if (code > 0) {
        for (int left = code; left > 0; --left) {
            auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(QString::number(id)));
            if (!item)
                continue;
            item->setState(ItemState::Failed);
            item->editText(result.toString());
            --id;
        }
        return;
    }
    if (code < 0)
        return;
    const QList<QString> list = result.toStringList();
    if (list.isEmpty())
        return;
    const QString& generationId = list.first();
    for (const QString& each : list.mid(1)) {
        const QString placeholder = QString::number(id);
        auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(placeholder));
        if (!item)
            continue;
        --id;
        SetStatus(each, Jobs::Queued, generationId);
        // The submission's answer may have reached this list first and given the code a tile of its own.
        if (IsItemExisted(each)) {
            RemoveUIItem(placeholder);
            continue;
        }
        DropPlace(each);
        UpdateItemId(placeholder, each);
        item->generateCode = each;
        AddNewItems({each}, false, false);
    }
}
