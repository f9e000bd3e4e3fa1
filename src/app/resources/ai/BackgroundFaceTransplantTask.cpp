/*
 * Carries one face swap from a local video to an accepted job. runTask saves a frame as the cover
 * and starts the upload, OnUploaded checks the ids and queues the submission, and Submit sends it
 * when its turn comes. onFaceTransplantFinished then settles the turn, whose end leads to
 * finishTask. Every result leaves through finishTask, which reports once.
 */
#include "resources/ai/BackgroundFaceTransplantTask.h"

#include "api/MediaProcessClient.h"
#include "foundation/U7TempFileManager.h"
#include "media/U7videoUtility.h"
#include "shell/U7VideoApp.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUuid>

namespace {

// Positions in m_resourceIds. They must match the order of the files given to setUploadFiles,
// because the uploaded ids are told apart by position alone.
enum Upload { Cover, Video, Face };

/// The service takes one face swap's submission at a time, in the order in which they came.
CloudJobQueue& Submissions()
{
    static CloudJobQueue queue;
    return queue;
}

} // namespace

BackgroundFaceTransplantTask::BackgroundFaceTransplantTask(const QString& name) : m_name(name) {}

// m_cover is set only after the picture has been saved, so an empty one means there is nothing to
// remove. The file goes first, because rmdir removes only an empty folder.
BackgroundFaceTransplantTask::~BackgroundFaceTransplantTask()
{
    if (m_cover.isEmpty())
        return;
    QFile::remove(m_cover);
    QDir().rmdir(QFileInfo(m_cover).path());
}

void BackgroundFaceTransplantTask::runTask()
{
    // The cover is named after the video, in a folder of this task's own, so that two videos of one name never swap
    // covers, and a failed grab never sends an older picture.
    QImage picture;
    const QDir covers(U7TempFileManager::GetInstance().GetTempDir("faceSwapCovers"));
    const QString folder = covers.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Only the last suffix is replaced: "clip.v2.mp4" gives "clip.v2.png".
    const QString cover = QDir(folder).filePath(QFileInfo(videoPath).completeBaseName() + ".png");
    // The order counts: the folder must exist and the frame must be there before the picture can
    // be saved, and the first failure skips the rest.
    if (!covers.mkpath(folder) || !U7videoUtility::GetFrameData(videoPath, 1, 800, 600, picture) || picture.isNull() ||
        !picture.save(cover)) {
        QDir().rmdir(folder);
        qWarning() << "No cover could be taken from the face swap's video";
        finishTask(-1, tr("文件上传失败"));
        return;
    }
    m_cover = cover;
    setUploadFiles({m_cover, videoPath, facePath});
    BackgroundUploadTask::runTask();
}

void BackgroundFaceTransplantTask::OnUploaded(const QVariantList& resourceIds)
{
    if (m_finished)
        return;
    // A missing id counts as a failed upload, because value() beyond the list's end gives an empty
    // variant and toInt makes that 0. With ids 5 and 6 alone, the loop ends the task at Face.
    for (std::size_t index = 0; index < m_resourceIds.size(); ++index) {
        m_resourceIds[index] = resourceIds.value(static_cast<qsizetype>(index)).toInt();
        if (m_resourceIds[index] <= 0) {
            finishTask(-1, tr("文件上传失败"));
            return;
        }
    }
    // An end that is neither done nor failed reports nothing.
    m_submission.Start({.queue = &Submissions(),
                        .submit = [this](const QStringList&, const Job::Turn& turn) { Submit(turn); },
                        .givenUp = tr("任务提交失败"),
                        .name = "face swap submission"},
                       [this](const Job::End& end) {
                           if (end.IsDone())
                               finishTask(0, end.result);
                           else if (end.kind == Job::End::Failed)
                               finishTask(-1, end.words);
                       });
}

void BackgroundFaceTransplantTask::Submit(const Job::Turn& turn)
{
    // The turn may come long after the upload, so the task may have ended meanwhile, and the token
    // is read only now. Each way out settles the turn, since other tasks share the queue.
    if (m_finished)
        return turn.Fail({}, "the task has ended");
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserToken();
    if (token.isEmpty())
        return turn.Fail(tr("请先登录"), "the login has ended");
    if (!m_waits)
        m_waits = std::make_unique<CloudWaits>(this);
    m_waits->Run([media = app->MediaProcessing(), token,
                  ids = m_resourceIds] { return media.SubmitFaceSwap(token, ids[Video], ids[Cover], ids[Face]); },
                 [this, turn](const cloud::FaceSwapSubmission& answer) { onFaceTransplantFinished(turn, answer); });
}

void BackgroundFaceTransplantTask::onFaceTransplantFinished(const Job::Turn& turn,
                                                            const cloud::FaceSwapSubmission& answer)
{
    // The session's own handling of the expired login tells the user; the task only ends.
    if (answer.call.LoginExpired())
        turn.Fail(tr("任务提交失败"), "the login has ended");
    else if (answer.id <= 0)
        turn.Fail(answer.processCode.isEmpty() ? tr("任务提交失败") : answer.processCode,
                  "the service refused the submission");
    else
        turn.Done(answer.id);
}

// exchange returns the old value, so only the first caller gets past this check, even if two
// threads arrive together. The flag is set before Cancel, so an end brought about by cancelling
// cannot report a second time.
void BackgroundFaceTransplantTask::finishTask(int code, const QVariant& result)
{
    if (m_finished.exchange(true))
        return;
    m_submission.Cancel();
    Q_EMIT taskFinished(code, message, result);
}
