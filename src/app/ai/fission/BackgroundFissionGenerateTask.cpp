/*
 * Runs one fission video job from its files to its report. runTask fixes the prompt and starts the
 * base class's upload; the resource ids come back through OnUploaded, and Submit posts the
 * generation with them. The answer, a timeout or an error then ends in Finish, which emits the one
 * report. m_submitId ties the posted generation to its answer and to its entry in the generation
 * registry.
 */
#include "ai/fission/BackgroundFissionGenerateTask.h"

#include "kit/GenerationTaskManager.h"
#include "shell/U7VideoApp.h"

#include <utility>

BackgroundFissionGenerateTask::BackgroundFissionGenerateTask(const QString& taskId)
    : BackgroundUploadTask(taskId), m_taskId(taskId)
{
}

BackgroundFissionGenerateTask::~BackgroundFissionGenerateTask() = default;

// Scenes count from 1 here, as storyBoardIndex does. With three scenes and keyframes for 1, 1 and
// 3, the product pictures are followed by the first keyframe of scene 1 and that of scene 3; a
// scene without a keyframe is passed over.
QStringList BackgroundFissionGenerateTask::UploadPaths() const
{
    QStringList paths = m_data.goodsInfo.imagePaths;
    const auto scenes = static_cast<qint32>(m_data.fissionDocument.newDocuments.size());
    for (qint32 scene = 1; scene <= scenes; ++scene) {
        const auto& keyframes = m_data.keyframeInfos;
        const auto keyframe = std::ranges::find_if(
            keyframes, [scene](const SceneKeyframeInfo& each) { return each.storyBoardIndex == scene; });
        if (keyframe != keyframes.end())
            paths << keyframe->keyframePath;
    }
    return paths;
}

void BackgroundFissionGenerateTask::runTask()
{
    // Checked before the uploads, so that nothing is sent without a login.
    if (U7VideoApp::GetU7VideoApp()->GetUserToken().isEmpty()) {
        Finish(-1, tr("请先登录"));
        return;
    }
    m_prompt = DumpDataToJson();
    const QStringList paths = UploadPaths();
    // With nothing to upload the base class is not started, and the generation goes out with an
    // empty list of resources.
    if (paths.isEmpty()) {
        Submit({});
        return;
    }
    setUploadFiles(paths);
    BackgroundUploadTask::runTask();
}

void BackgroundFissionGenerateTask::OnUploaded(const QVariantList& resourceIds)
{
    QStringList ids;
    for (const QVariant& id : resourceIds) {
        // One bad id fails the whole task: {12, 0, 15} submits nothing. An id that is no number
        // converts to 0 and fails as well.
        if (id.toInt() <= 0) {
            Finish(-1, tr("文件上传失败"));
            return;
        }
        ids << QString::number(id.toInt());
    }
    Submit(ids);
}

void BackgroundFissionGenerateTask::Submit(const QStringList& resourceIds)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserToken();
    // Read again, since the login may have ended while the files were uploading.
    if (token.isEmpty()) {
        Finish(-1, tr("请先登录"));
        return;
    }
    const auto post = [this, app, token, resourceIds](const QStringList&, const Job::Turn& turn) {
        m_submitId = app->imageToVideoAgentSubmitGenerate(token, m_prompt, m_ratio, m_quality, ModelName(m_model),
                                                          "Image", resourceIds);
        if (m_submitId.isEmpty())
            return turn.Fail(tr("生成任务提交失败"), "no generation was registered");
        // Registered before the answer is matched, which may end the task at once.
        Q_EMIT generationRegistered(m_taskId, m_submitId);
        // Current() is asked afterwards because matching the id may already have ended this
        // submission; the registry's status matters only while it is still waiting.
        turn.Posted(m_submitId);
        if (!turn.Current())
            return;
        // A refused login gets no answer; the registry has closed the generation instead.
        const auto status =
            GenerationTaskManager::GetInstance()->GetTaskStatus(GenerationTaskManager::ImageToVideo, m_submitId);
        if (status == GenerationTaskManager::SubmitFailed || status == GenerationTaskManager::Failed)
            turn.Fail(tr("登录已失效，请重新登录"), "the login was refused");
    };
    SubmitForSharedAnswer(m_submission, post, app, &U7VideoApp::submitGenerateFissionImageFinished,
                          "fission submission",
                          {.answered =
                               [this](const CloudAnswer& answer) {
                                   onSubmitImageAgentTaskFinished(answer.code, answer.message, answer.id);
                               },
                           .unanswered = [this] { NotAnswered(); },
                           .failed = [this](const QString& words) { Finish(-1, words); }});
}

// On code 0 the message is the generation's code, not words for the user, so an empty one counts
// as a failure. A refusal without a message gets a general text.
void BackgroundFissionGenerateTask::onSubmitImageAgentTaskFinished(int code, const QString& message,
                                                                   const QString& /*submitId*/)
{
    if (code != 0)
        Finish(-1, message.isEmpty() ? tr("生成任务提交失败") : message);
    else if (message.isEmpty())
        Finish(-1, QStringLiteral("No task id"));
    else
        Finish(0, message);
}

void BackgroundFissionGenerateTask::NotAnswered()
{
    // The registry entry is closed before the report, since the task is deleted after it.
    CloseUnansweredGeneration({GenerationTaskManager::ImageToVideo}, m_submitId);
    Finish(-1, tr("服务无响应，请稍后重试"));
}

void BackgroundFissionGenerateTask::Finish(int code, const QString& message)
{
    // The first outcome wins; a later one, such as a timeout after an error, finds the flag set
    // and reports nothing.
    if (std::exchange(m_finished, true))
        return;
    m_submission.Cancel();
    // Uploads still running are cancelled when the task is deleted after its report.
    Q_EMIT taskFinished(code, message, m_taskId);
}
