/*
 * Runs one generation request on a worker thread. The setters store the request and the pictures;
 * runTask submits at once when there are none, and otherwise uploads them first, after which
 * OnUploaded stores their ids and calls submitGenerate. The submission then ends in an answer, a
 * timeout or a failure. These paths share the finished flag, so whichever comes first makes the
 * single report and later ones return silently.
 */
#include "resources/ai/BackgroundI2VTask.h"

#include "kit/GenerationTaskManager.h"
#include "shell/U7VideoApp.h"

#include <utility>

namespace {

// Fills the start or end image argument when no picture goes there.
constexpr char kNoImage[] = "NoImage";
constexpr char kFirstLastFrame[] = "FirstLastFrame";
constexpr char kReferenceFrame[] = "ReferenceFrame";

} // namespace

BackgroundI2VTask::BackgroundI2VTask() = default;

void BackgroundI2VTask::setSettings(const QString& prompt_, int generateCount_, const QString& model_,
                                    const QString& duration_, const QString& ratio_, const QString& resolution_)
{
    prompt = prompt_;
    generateCount = generateCount_;
    model = model_;
    duration = duration_;
    ratio = ratio_;
    resolution = resolution_;
}

void BackgroundI2VTask::setFirstLastFiles(const QString& first, const QString& end)
{
    // Mode and files are replaced together, so the setter called last decides both what is
    // uploaded and how submitGenerate hands over the ids.
    frameMode = kFirstLastFrame;
    files.clear();
    // Order matters: submitGenerate takes the first id as the start image and the second as the
    // end image.
    for (const QString& path : {first, end}) {
        if (!path.isEmpty())
            files << path;
    }
    setUploadFiles(files);
}

void BackgroundI2VTask::setRefMediaFiles(const QList<QString>& files_)
{
    frameMode = kReferenceFrame;
    files = files_;
    setUploadFiles(files);
}

void BackgroundI2VTask::runTask()
{
    // With no files OnUploaded plays no part: resourceIds stays empty and both image arguments
    // keep kNoImage.
    if (files.isEmpty())
        submitGenerate();
    else
        BackgroundUploadTask::runTask();
}

void BackgroundI2VTask::OnUploaded(const QVariantList& ids)
{
    resourceIds.clear();
    for (const QVariant& id : ids) {
        // toInt gives 0 for a value that is not a number, so this catches it too. One bad id fails
        // the whole task, because skipping it would shift the others: from 0 and 42, the end
        // picture 42 would become the start image.
        if (id.toInt() <= 0) {
            finishWithError(tr("文件上传失败"));
            return;
        }
        resourceIds.push_back(id.toInt());
    }
    submitGenerate();
}

void BackgroundI2VTask::submitGenerate()
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    // Read after the uploads, so a logout while they ran is noticed here.
    const QString token = app->GetUserToken();
    if (token.isEmpty()) {
        finishWithError(tr("请先登录"));
        return;
    }
    QString startImage = kNoImage;
    QString endImage = kNoImage;
    QList<int> referenceIds;
    // Ids 7 and 9 go out as the list [7, 9] with both image arguments at kNoImage in reference
    // mode, but as start "7" and end "9" with an empty list otherwise. A lone 7 leaves the end at
    // kNoImage.
    if (frameMode == kReferenceFrame) {
        referenceIds = QList<int>(resourceIds.begin(), resourceIds.end());
    } else {
        if (!resourceIds.empty())
            startImage = QString::number(resourceIds[0]);
        if (resourceIds.size() >= 2)
            endImage = QString::number(resourceIds[1]);
    }
    const auto post = [this, app, token, startImage, endImage, referenceIds](const QStringList&,
                                                                             const Job::Turn& turn) {
        bool loginRefused = false;
        // Kept in a member because NotAnswered needs it to close the generation.
        generateId = app->TextToVideoSubmitGenerate(token, generateCount, prompt, "TextToVideo", model, duration,
                                                    startImage, endImage, ratio, resolution, "realist", frameMode,
                                                    referenceIds, &loginRefused);
        // A refused login gets no answer. Every other outcome is answered, but through the GUI thread, where a list
        // may already have closed the generation: its status says nothing of the reason before the answer is here.
        if (loginRefused)
            return turn.Fail(tr("登录已失效，请重新登录"), "the login was refused");
        turn.Posted(generateId);
    };
    SubmitForSharedAnswer(
        m_submission, post, app, &U7VideoApp::submitImageGenerateVideoFinished, "image-to-video submission",
        {.answered =
             [this](const CloudAnswer& answer) { onSubmitGenerateFinished(answer.code, answer.message, answer.id); },
         .unanswered = [this] { NotAnswered(); },
         .failed = [this](const QString& words) { finishWithError(words); }});
}

// The exchange sets finished and returns its old value, so an answer that follows an earlier
// report is dropped.
void BackgroundI2VTask::onSubmitGenerateFinished(int /*code*/, const QString& /*message*/,
                                                 const QString& /*generationId*/)
{
    // Whatever the code: the result list tells of a refusal.
    if (std::exchange(finished, true))
        return;
    Q_EMIT taskFinished(0, {}, {});
}

void BackgroundI2VTask::NotAnswered()
{
    // Without pictures the registry holds the job as a text-to-video one.
    CloseUnansweredGeneration({GenerationTaskManager::ImageToVideo, GenerationTaskManager::TextToVideo}, generateId);
    // Comes after the closing, since the task may be deleted once it has reported.
    finishWithError(tr("服务无响应，请稍后重试"));
}

void BackgroundI2VTask::finishWithError(const QString& message)
{
    if (std::exchange(finished, true))
        return;
    // By now finished is set, so any outcome that still arrives returns at the check above without
    // a second report.
    disconnectSubmitCB();
    // Uploads still running are cancelled when the task is deleted after its report.
    Q_EMIT taskFinished(1, message, {});
}
