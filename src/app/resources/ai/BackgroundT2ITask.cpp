#include "resources/ai/BackgroundT2ITask.h"

#include "kit/GenerationTaskManager.h"
#include "shell/U7VideoApp.h"

#include <utility>

namespace {

constexpr char kTextToImage[] = "TextToImage";
constexpr char kNoImage[] = "NoImage";
constexpr char kQuality[] = "720p";

} // namespace

BackgroundT2ITask::BackgroundT2ITask(const QString& name) : taskName(name) {}

void BackgroundT2ITask::setSettings(const QString& prompt_, int count_, std::pair<int, int>& size)
{
    prompt = prompt_;
    count = count_;
    width = size.first;
    height = size.second;
}

void BackgroundT2ITask::runTask()
{
    if (U7VideoApp::GetU7VideoApp()->GetUserToken().isEmpty()) {
        finishWithError(tr("请先登录"));
        return;
    }
    if (referenceImages.isEmpty()) {
        submitGenerate(U7VideoApp::GetU7VideoApp()->GetUserToken(), {});
        return;
    }
    // A path that cannot be queued keeps its slot at 0 and is left out of the submission; none at all is a failure.
    setUploadFiles(referenceImages);
    BackgroundUploadTask::runTask();
}

void BackgroundT2ITask::OnUploaded(const QVariantList& resourceIds)
{
    QList<int> ids;
    for (const QVariant& id : resourceIds) {
        if (id.toInt() > 0)
            ids << id.toInt();
    }
    // The user may have logged out while the pictures went up.
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty()) {
        finishWithError(tr("请先登录"));
        return;
    }
    submitGenerate(token, ids);
}

void BackgroundT2ITask::submitGenerate(const QString& token, const QList<int>& resourceIds)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const auto post = [this, app, token, resourceIds](const QStringList&, const Job::Turn& turn) {
        bool loginRefused = false;
        // The id is kept before the answer is matched: an answer that came during the call ends the task at once.
        submissionId =
            app->TextToVideoSubmitGenerate(token, count, prompt, kTextToImage, modelName, {}, kNoImage, kNoImage,
                                           aspectRatio, kQuality, {}, {}, resourceIds, &loginRefused);
        // A refused login gets no answer. Every other outcome is answered, but through the GUI thread, where the
        // result list may close a failed submission's generation before the answer reaches this thread: the
        // registry's status cannot tell that from a refused login, and a failing service would be reported as a lost
        // login.
        if (loginRefused)
            return turn.Fail(tr("登录已失效，请重新登录"), "the login was refused");
        turn.Posted(submissionId);
    };
    SubmitForSharedAnswer(m_submission, post, app, &U7VideoApp::submitGenerateImageFinished, "text-to-image submission",
                          {.answered =
                               [this](const CloudAnswer& answer) {
                                   onSubmitImageAgentTaskFinished(answer.code, answer.message, answer.id);
                               },
                           .unanswered = [this] { NotAnswered(); },
                           .failed = [this](const QString& words) { finishWithError(words); }});
}

void BackgroundT2ITask::onSubmitImageAgentTaskFinished(int code, const QString& message, const QString& /*customId*/)
{
    if (code != 0) {
        // A request that never reached the service has no reason of its own.
        const QString reason = message.isEmpty() ? tr("无法连接服务，请检查网络后重试") : message;
        finishWithError(tr("任务提交失败: %1").arg(reason));
        return;
    }
    if (std::exchange(finished, true))
        return;
    QList<QString> result{submissionId};
    for (const QString& part : message.split(u',', Qt::SkipEmptyParts)) {
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty())
            result << trimmed;
    }
    Q_EMIT taskFinished(0, placeholderBase, QVariant::fromValue(result));
}

void BackgroundT2ITask::NotAnswered()
{
    CloseUnansweredGeneration({GenerationTaskManager::TextToImage}, submissionId);
    finishWithError(tr("任务提交失败: %1").arg(tr("服务无响应，请稍后重试")));
}

void BackgroundT2ITask::finishWithError(const QString& message)
{
    if (std::exchange(finished, true))
        return;
    disconnectSubmitCB();
    // Uploads still running are cancelled when the task is deleted after its report.
    Q_EMIT taskFinished(count, placeholderBase, message);
}
