#include "resources/ai/AiTextToVideoResultWidget.h"

#include "kit/Prompts.h"
#include "resources/ManagerAiItem.h"
#include "shell/U7VideoApp.h"

#include <QDebug>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Jobs = GenerationTaskManager;

bool Is(const QString& status, QLatin1StringView name)
{
    // The same endpoint answers "Error" in one place and "ERROR" in another.
    return status.compare(name, Qt::CaseInsensitive) == 0;
}

QString PreviewUrl(const QJsonObject& record, QStringView key)
{
    return record.value(key).toObject().value(u"previewUrl").toString();
}

U7Material VideoOf(const QJsonObject& record)
{
    return U7Material(ResourceType::Video, PreviewUrl(record, u"outputFile"), record.value(u"userPrompt").toString(),
                      ResourceSubType::AiVideo, U7Material::kNoResourceId);
}

} // namespace

AiTextToVideoResultWidget::AiTextToVideoResultWidget(QWidget* parent) : GenerationResultWidget(parent) {}

bool AiTextToVideoResultWidget::LoadHistoryPage()
{
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty())
        return false;
    const QByteArray reply = U7VideoApp::GetU7VideoApp()->fetchAiMaterialType(token, "Video", pageIndex(), kPageSize);
    const QJsonArray records =
        QJsonDocument::fromJson(reply).object().value(u"data").toObject().value(u"generateVideoList").toArray();
    QList<QString> codes;
    for (const QJsonValue& record : records) {
        if (const QString code = record[u"generateCode"].toString(); !code.isEmpty())
            codes << code;
    }
    if (codes.isEmpty())
        return false;
    AddNewItems(codes, true, true);
    return true;
}

void AiTextToVideoResultWidget::onUpdate(const QList<QString>& ids)
{
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (!token.isEmpty())
        U7VideoApp::GetU7VideoApp()->GetHttpCall()->getUserAiGenerateInfo(token, resultFamily, ids);
}

void AiTextToVideoResultWidget::retranslateResultItems()
{
    for (auto* item : findChildren<ManagerAiItem*>())
        item->refreshStateText();
}

void AiTextToVideoResultWidget::onGetUserGenerateInfoFinished(int code, const QString& /*msg*/, const QJsonObject& data)
{
    // A failed poll keeps its codes pending for the next one.
    if (code != 0)
        return;
    qDebug() << "左侧已收到生成详情结果" << data.value(u"generateVideoList").toArray().size();
    for (const QJsonValue& record : data.value(u"generateVideoList").toArray())
        CheckProcessData(record.toObject());
}

void AiTextToVideoResultWidget::CheckProcessData(const QJsonObject& record)
{
    const QString code = record.value(u"generateCode").toString();
    if (code.isEmpty())
        return;
    const QString status = record.value(u"generateStatus").toString();
    const int progress = record.value(u"generateProgress").toString().toInt();
    const QUrl cover = QUrl::fromUserInput(PreviewUrl(record, u"outputCover"));
    const QString prompt = record.value(u"userPrompt").toString();
    const bool complete = Is(status, QLatin1StringView("Complete"));

    if (ManagerItem* existing = GetUIItem(code)) {
        auto* item = qobject_cast<ManagerAiItem*>(existing);
        if (!item)
            return;
        // Polls overlap while a blocking one waits, so an older answer may come after the one that ended the job.
        const ItemState state = item->state();
        if (state == ItemState::Finished || state == ItemState::Ready || state == ItemState::Failed)
            return;
        if (complete) {
            const U7Material video = VideoOf(record);
            item->updateMaterial(ResourceType::Video, video.GetOriginalFilePath(), prompt, ResourceSubType::AiVideo,
                                 U7Material::kNoResourceId);
            item->setEnabled(true);
            item->editText(prompt);
            item->setState(ItemState::Finished);
            UpdateCompleteItem(code, cover);
            SetTaskStatus(code, Jobs::Succeeded);
            return;
        }
        const bool failed = Is(status, QLatin1StringView("Error"));
        if (!failed && !Is(status, QLatin1StringView("InProgress")) && !Is(status, QLatin1StringView("Pending")))
            return;
        item->setEnabled(false);
        if (failed) {
            item->setDisabledMark(true);
            ItemFinished(code);
            item->setState(ItemState::Failed);
            SetTaskStatus(code, Jobs::Failed);
        } else if (Is(status, QLatin1StringView("InProgress"))) {
            item->setState(ItemState::Generating);
            item->setGenerateProgress(progress);
            SetTaskStatus(code, Jobs::Generating);
        } else {
            SetTaskStatus(code, Jobs::Queued);
        }
        item->update();
        return;
    }

    const U7Material video = VideoOf(record);
    auto* item = new ManagerAiItem(&video, {}, {}, video.GetOriginalFilePath(), ManagerItem::kDefaultSize, true);
    connect(item, &ManagerAiItem::itemClicked, this, [this](ManagerAiItem* clicked) { onItemSelected(clicked); });
    item->setNeedSelected(false);
    item->setSelected(false);
    item->setEnabled(false);
    item->generateCode = code;
    item->prompt = prompt;
    item->editText(prompt);
    AddUIItem(code, item);
    if (complete) {
        item->setState(ItemState::Ready);
        item->setEnabled(true);
        UpdateCompleteItem(code, cover);
        SetTaskStatus(code, Jobs::Succeeded);
    } else if (Is(status, QLatin1StringView("Error"))) {
        // An old record that failed: nothing more will come of it.
        item->setDisabledMark(true);
        item->setState(ItemState::Failed);
        ItemFinished(code);
        SetTaskStatus(code, Jobs::Failed);
    } else {
        item->setState(ItemState::Queued);
        AddNewItems({code}, false, false);
    }
}

void AiTextToVideoResultWidget::onGenerateFinished(int code, const QString& msg, const QString& customId)
{
    qDebug() << "在其他窗口创建了新的AI生成任务" << msg;
    Jobs* jobs = Jobs::GetInstance();
    const Jobs::GenerationType type = RegisteredType(customId);
    if (code != 0) {
        // A request that never reached the service has no reason of its own.
        const QString reason = msg.isEmpty() ? tr("无法连接服务，请检查网络后重试") : msg;
        Prompts::Warning(this, tr("任务失败"), tr("任务提交失败，原因：%1").arg(reason));
        jobs->SetTaskStatus(type, {}, Jobs::SubmitFailed, customId);
        return;
    }
    if (U7VideoApp::GetU7VideoApp()->GetUserToken().isEmpty())
        return;
    QList<QString> codes;
    for (const QString& part : msg.split(u',', Qt::SkipEmptyParts)) {
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            codes << trimmed;
    }
    if (codes.isEmpty() && !msg.trimmed().isEmpty())
        codes << msg.trimmed();
    for (const QString& each : codes) {
        m_codeTypes.insert(each, type);
        jobs->SetTaskStatus(type, each, Jobs::Queued, customId);
    }
    if (!codes.isEmpty())
        AddNewItems(codes, true, false);
}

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

void AiTextToVideoResultWidget::SetTaskStatus(const QString& code, Jobs::TaskStatus status)
{
    Jobs::GetInstance()->SetTaskStatus(m_codeTypes.value(code, generationType), code, status, {});
}

void AiTextToVideoResultWidget::UpdateCompleteItem(const QString& code, const QUrl& cover)
{
    ItemFinished(code);
    FetchCover(code, cover, [this](ManagerItem& item, const QImage& picture) {
        auto* tile = qobject_cast<ManagerAiItem*>(&item);
        if (!tile)
            return;
        // Kept at the tile's size: a list may hold many.
        tile->SetPicture(picture.scaled(ManagerItem::kDefaultSize * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        tile->update();
        tile->setMenu(ManagerItem::Delete, true);
        connect(tile, &ManagerItem::actionTriggered, this, &AiTextToVideoResultWidget::onItemDeleted,
                Qt::UniqueConnection);
    });
}

void AiTextToVideoResultWidget::onItemDeleted(ManagerItem::ActionType action, ManagerItem* item)
{
    if (action != ManagerItem::Delete)
        return;
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr);
    auto* aiItem = qobject_cast<ManagerAiItem*>(item);
    if (token.isEmpty() || !aiItem)
        return;
    const QString code = aiItem->getGenerateCode();
    if (code.isEmpty()) {
        RemoveUIItem(code);
        return;
    }
    const QJsonDocument reply = QJsonDocument::fromJson(U7VideoApp::GetU7VideoApp()->getDeleteAiGenerate(code, token));
    if (!reply.isObject()) {
        qDebug() << "Invalid JSON response.";
        return;
    }
    const QJsonObject answer = reply.object();
    if (const int status = answer.value(u"code").toInt(-1); status != 0) {
        qDebug() << "API request failed, code:" << status << ", message:" << answer.value(u"msg").toString();
        return;
    }
    if (answer.value(u"data").toString() == u"删除成功")
        RemoveUIItem(code);
    else
        qDebug() << "Unexpected response data:" << answer.value(u"data");
}

void AiTextToVideoResultWidget::onItemSelected(ManagerItem* item)
{
    SelectItem(item);
}

AII2VResultWidget::AII2VResultWidget(QWidget* parent) : AiTextToVideoResultWidget(parent)
{
    generationType = GenerationTaskManager::ImageToVideo;
    resultFamily = U7VideoHttpCall::MediaType::ImageToVideo;
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitImageGenerateVideoFinished, this,
            &AII2VResultWidget::onGenerateFinished);
    connect(U7VideoApp::GetU7VideoApp()->GetHttpCall(), &U7VideoHttpCall::getUserAiImageGenerateInfoVideoFinished, this,
            &AII2VResultWidget::onGetUserGenerateInfoFinished);
}
