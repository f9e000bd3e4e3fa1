/*
 * Runs one video translation as a chain of asynchronous steps, each started by the report of the
 * one before: audio upload, job submission, polling, subtitle download, text translation, then the
 * upload of the materials and the completing update. SubmitTask is reached from doSubmitTask and
 * from the end of recognition, and goes on only when both the request and the subtitles are there.
 * Failures before the subtitles are ready go through FailRecognition, while every end of the task
 * goes through Finish, which reports once. Upload ids and m_awaiting tell the slots which reports
 * still matter.
 */
#include "resources/ai/GenSubtitleTask.h"

#include "Audio/U7AudioContext.h"
#include "Audio/U7ExtractAudio.h"
#include "api/CallOutcome.h"
#include "api/JobStatus.h"
#include "api/UploadTaskManager.h"
#include "api/doors/VideoTranslationDoor.h"
#include "foundation/U7DownloadThread.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"
#include "media/U7videoUtility.h"
#include "shell/U7VideoApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutexLocker>

#include <algorithm>

namespace {

/// The progress of a running job rises by this each poll, up to below the ceiling.
constexpr int kPollStep = 3;
// After the audio upload the bar stands at 10 and climbs 13, 16 and so on to 73; the next step
// would give 76, so it rests at 73 until the download sets 85.
constexpr int kPollCeiling = 75;
constexpr int kCoverHeight = 200;
constexpr char kAudioFolder[] = "gensubtitleaudio";
constexpr char kDownloadFolder[] = "gensubtitletmpsrt";
constexpr char kSubmitFolder[] = "gensubtitlesrt";

// The order is the index into the file list, the upload ids and the resource ids, and Update
// receives the resource ids in this order. kMaterials comes to 4, the size of the arrays in the
// class, so a new material needs both changed.
enum Material { Video, Cover, SourceSrt, TargetSrt, kMaterials };

// Shared by all tasks of the process and atomic, so each task draws its own number:
// "gensubtitle-0", then "gensubtitle-1".
std::atomic<int> s_nextTask = 0;

cloud::VideoTranslationDoor Translations()
{
    return U7VideoApp::GetU7VideoApp()->VideoTranslation();
}

} // namespace

GenSubtitleReports::GenSubtitleReports()
{
    // The first call of Instance may come from a task's thread, to which the object would
    // otherwise belong; queued deliveries to it depend on a thread that keeps running.
    moveToThread(QCoreApplication::instance()->thread());
}

GenSubtitleReports& GenSubtitleReports::Instance()
{
    // Created on first use and not deleted, so a task that ends late still finds it.
    static auto* reports = new GenSubtitleReports;
    return *reports;
}

GenSubtitleTask::GenSubtitleTask(const QString& videoFile)
    : m_videoFile(videoFile), m_requestId("gensubtitle-" + QString::number(s_nextTask++))
{
}

GenSubtitleTask::~GenSubtitleTask()
{
    // The queue pointer is null when no upload was begun or the queue is gone. Uploads are
    // cancelled before the folders are removed, because they read their files from there.
    if (m_queue) {
        if (!m_audioUploadId.isEmpty())
            m_queue->cancelTask(m_audioUploadId);
        for (const QString& id : m_materialUploadIds) {
            if (!id.isEmpty())
                m_queue->cancelTask(id);
        }
    }
    // Each task works in folders of its own, so that a second translation never overwrites what the first still
    // uploads; they go with it.
    for (const char* purpose : {kAudioFolder, kDownloadFolder, kSubmitFolder})
        QDir(U7TempFileManager::GetInstance().GetTempDir(QString(purpose) + "/" + m_requestId)).removeRecursively();
}

void GenSubtitleTask::SetLanguage(const QString& sourceLang, const QString& targetLang)
{
    m_sourceLang = sourceLang;
    m_targetLang = targetLang;
}

void GenSubtitleTask::SetParams(bool lipSync, int voiceTemplateId)
{
    m_lipSync = lipSync;
    m_voiceTemplateId = voiceTemplateId;
}

void GenSubtitleTask::UpdateSubtitle(const QList<QString>& sourceTexts, const QList<QString>& translatedTexts)
{
    const QMutexLocker lock(&m_mutex);
    // Surplus texts are ignored and lines without a new text keep the old one: with 5 subtitles
    // and 3 texts, only the first 3 change. Times are untouched.
    const auto count = std::min(m_subtitles.size(), static_cast<std::size_t>(sourceTexts.size()));
    for (std::size_t i = 0; i < count; ++i)
        m_subtitles[i].text = sourceTexts[static_cast<qsizetype>(i)];
    m_translatedTexts = translatedTexts;
}

std::vector<Subtitle> GenSubtitleTask::SourceSubtitles() const
{
    const QMutexLocker lock(&m_mutex);
    return m_subtitles;
}

QList<QString> GenSubtitleTask::TranslatedTexts() const
{
    const QMutexLocker lock(&m_mutex);
    return m_translatedTexts;
}

void GenSubtitleTask::SetItemIds(const QString& itemId, const QString& generationTaskId)
{
    const QMutexLocker lock(&m_mutex);
    m_itemId = itemId;
    m_generationTaskId = generationTaskId;
}

QVariant GenSubtitleTask::GetTaskData() const
{
    const QMutexLocker lock(&m_mutex);
    return QStringList{QString::number(m_mediaProcessId), m_itemId, m_generationTaskId};
}

QString GenSubtitleTask::WorkFile(const QString& purpose, const QString& name) const
{
    // The request id sits between purpose and file name, as in
    // gensubtitleaudio/gensubtitle-0/subtitleAudio.aac, which lets every task use the same fixed
    // file names.
    return QDir(U7TempFileManager::GetInstance().GetTempDir(purpose + "/" + m_requestId)).filePath(name);
}

void GenSubtitleTask::runTask()
{
    StartGenSubtitle();
}

bool GenSubtitleTask::StartGenSubtitle()
{
    U7AudioContext audio;
    const QString audioFile = WorkFile(kAudioFolder, "subtitleAudio.aac");
    // The duration is read only after Initialize has succeeded, since || stops at the first
    // failure. It is stored in passing because the submission sends it later.
    if (!audio.Initialize(m_videoFile) ||
        !U7ExtractAudio::ExtractAudio(m_videoFile, audioFile, 0, m_audioDurationMs = audio.GetDuration())) {
        FailRecognition(tr("无法提取视频的音频"), tr("生成字幕提交失败"));
        return false;
    }
    Progress(2);
    m_queue = UploadTaskManager::getInstance();
    connect(m_queue, &UploadTaskManager::taskFinished, this, &GenSubtitleTask::audioUploadFinished);
    connect(m_queue, &UploadTaskManager::taskFailed, this, &GenSubtitleTask::audioUploadFailed);
    m_audioUploadId = U7VideoApp::GetU7VideoApp()->uploadFile_v2(audioFile);
    if (m_audioUploadId.isEmpty()) {
        // Both ids are empty here, so the call passes the id check of the slot and takes the same
        // path as an upload that failed later.
        audioUploadFailed({}, tr("音频上传失败"));
        return false;
    }
    return true;
}

void GenSubtitleTask::disconnectUploadCB()
{
    // Drops every connection from the queue to this task, whichever stage made it.
    if (m_queue)
        disconnect(m_queue, nullptr, this, nullptr);
}

void GenSubtitleTask::audioUploadFinished(const QString& taskId, int resourceId)
{
    if (taskId != m_audioUploadId)
        return;
    // Has to happen before the second stage connects its own slots to the same queue.
    disconnectUploadCB();
    Progress(10);
    // Off the GUI thread no login can be offered.
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty()) {
        FailRecognition(tr("用户登录信息确认失败"), tr("用户登录信息确认失败"));
        return;
    }
    // Each answer of the client comes to this task alone, queued onto its thread, and not at all once it is gone.
    m_awaiting = Awaiting::Submission;
    if (!Translations().Submit(
            m_sourceLang, m_targetLang, m_audioDurationMs, resourceId, token, this,
            [this](const cloud::AsyncAnswer<cloud::SubmittedMediaJob>& answer) { onSubmitted(answer); })) {
        // No answer will follow a call that did not go out, so the failure is reported here.
        m_awaiting = Awaiting::Nothing;
        FailRecognition(tr("生成字幕提交失败"), tr("生成字幕提交失败"));
    }
}

void GenSubtitleTask::audioUploadFailed(const QString& taskId, const QString& /*errorText*/)
{
    if (taskId != m_audioUploadId)
        return;
    disconnectUploadCB();
    // The queue's text is the transport's.
    FailRecognition(tr("音频上传失败"), tr("生成字幕提交失败"));
}

void GenSubtitleTask::onSubmitted(const cloud::AsyncAnswer<cloud::SubmittedMediaJob>& answer)
{
    // FailRecognition and Finish reset the state, so an answer that arrives after the end is
    // dropped here.
    if (m_awaiting != Awaiting::Submission)
        return;
    m_awaiting = Awaiting::Nothing;
    if (answer.LoginExpired())
        return FailForLogin(answer.message);
    const int code = answer.code;
    const QString& message = answer.message;
    const int mediaProcessId = answer.record.id;
    // Polling and the final update both name the job by this id, so code 0 with an id of 0 or less
    // counts as a failure too.
    if (code != 0 || mediaProcessId <= 0) {
        // A job taken without an id comes with the message of a successful answer.
        const QString failed = tr("生成字幕提交失败");
        FailRecognition(code == 0 ? failed : cloud::UserReason(code, message, failed), failed);
        return;
    }
    m_mediaProcessId = mediaProcessId;
    // The first query goes out one period after the job was taken.
    // Every tick asks, whether or not the last question was answered.
    m_poll.Start({.poll = CloudJob<>::Poll{.ask =
                                               [this](const QString&, const CloudJob<>::Turn& turn) {
                                                   if (m_progress + kPollStep < kPollCeiling)
                                                       Progress(m_progress + kPollStep);
                                                   // Its answer ends the job through onProgress.
                                                   turn.StillRunning();
                                                   getVideoTranslateProgress(m_mediaProcessId);
                                               },
                                           .period = CloudJobTimes::Get(CloudJobTimes::SubtitlePoll),
                                           .limit = CloudJobTimes::Get(CloudJobTimes::LongPollLimit)},
                  .id = QString::number(mediaProcessId),
                  .givenUp = tr("服务无响应，请稍后重试"),
                  .name = "subtitle recognition"},
                 [this](const CloudJob<>::End& end) {
                     // Only a poll that gave up is a failure here; for the other outcomes
                     // onProgress has already acted before it stops the poll.
                     if (end.givenUp)
                         FailRecognition(end.words, RecognitionFailedText());
                 });
}

QString GenSubtitleTask::RecognitionFailedText()
{
    return tr("字幕识别失败");
}

void GenSubtitleTask::getVideoTranslateProgress(int mediaProcessId)
{
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    // The job goes on at the service: the user is told, and it is followed again once they are back.
    if (token.isEmpty()) {
        // Does not go through FailRecognition: m_recognitionFailed stays false and the poll keeps
        // running, so this report is no final failure and comes again at each tick without a
        // login.
        Q_EMIT subtitleGeneration(false, m_progress, tr("请先登录"));
        return;
    }
    // A query that fails to go out is tried again at the next tick.
    if (Translations().SourceSubtitle(
            {mediaProcessId}, token, this,
            [this](const cloud::AsyncAnswer<VideoTranslateProgressRes>& answer) { onProgress(answer); }))
        m_awaiting = Awaiting::Progress;
}

void GenSubtitleTask::onProgress(const cloud::AsyncAnswer<VideoTranslateProgressRes>& answer)
{
    const VideoTranslateProgressRes& record = answer.record;
    // Late answers after polling ended are no longer awaited.
    if (!m_poll.Running())
        return;
    // An expired login names no job.
    if (answer.LoginExpired())
        return FailForLogin(answer.message);
    // An answer that names another job is not about this task's.
    if (record.id != m_mediaProcessId)
        return;
    m_awaiting = Awaiting::Nothing;
    const int code = answer.code;
    const QString& message = answer.message;
    if (code != 0 || cloud::IsJobFailed(record.sourceSrtStatus)) {
        // A failed job comes with the message of a successful answer.
        const QString failed = RecognitionFailedText();
        FailRecognition(code == 0 ? failed : cloud::UserReason(code, message, failed), failed);
        return;
    }
    // Neither failed nor complete: the poll is left running and the next tick asks again.
    if (!cloud::IsJobComplete(record.sourceSrtStatus))
        return;
    // Stopped before the download begins. Since ticks do not wait for answers, a second "complete"
    // answer may still be on its way, and the check for a running poll at the top then discards it
    // instead of starting another download.
    StopPolling();
    if (record.sourceSrtUrl.isEmpty()) {
        FailRecognition(tr("字幕文件下载失败"), tr("视频生成失败 0"));
        return;
    }
    m_subtitleDownloadPath = WorkFile(kDownloadFolder, "subtitle.srt");
    // Being a child of the task, the downloader is destroyed with it.
    m_download = new U7DownloadThread(this);
    connect(m_download, &U7DownloadThread::downloadFinished, this,
            [this](bool ok, const QString& /*url*/, const QString& text) {
                subtitleDownloadFinished(ok, m_subtitleDownloadPath, text);
            });
    m_download->Download(record.sourceSrtUrl, m_subtitleDownloadPath);
}

void GenSubtitleTask::subtitleDownloadFinished(bool ok, const QString& path, const QString& /*message*/)
{
    if (!ok) {
        // The downloader's text is Qt's, with the address, and not in the user's language.
        FailRecognition(tr("字幕文件下载失败"), tr("视频生成失败 0"));
        return;
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        FailRecognition(tr("字幕文件下载失败"), tr("视频生成失败 0"));
        return;
    }
    Progress(85);
    std::vector<Subtitle> subtitles;
    SrtSubtitle::ParseSrt(U7FileUtility::readFileToQString(path), subtitles);
    // A file that yields no lines ends recognition, as there would be nothing to translate or
    // submit.
    if (subtitles.empty()) {
        FailRecognition(tr("原视频取得的字幕为空"), tr("原视频取得的字幕为空"));
        return;
    }
    QStringList texts;
    for (const Subtitle& subtitle : subtitles)
        texts.append(subtitle.text);
    // Taken as it comes, also shorter than the lines or empty: the proofreading shows the lines that have a
    // translation, and the submission asks for one on every line.
    const QStringList translated = U7VideoApp::GetU7VideoApp()->Translate(texts, m_sourceLang, m_targetLang);
    {
        // The translation call is made before the lock is taken, so that readers and
        // UpdateSubtitle do not wait for it. Lines and translations are then replaced under one
        // lock.
        const QMutexLocker lock(&m_mutex);
        m_subtitles = std::move(subtitles);
        m_translatedTexts = translated;
    }
    Progress(100);
    // Set after the texts are stored, because SubmitTask takes it as leave to read them. From here
    // on FailRecognition does nothing.
    m_subtitlesReady = true;
    if (m_submitRequested)
        SubmitTask();
}

void GenSubtitleTask::doSubmitTask()
{
    // Noted before anything else: if recognition is still running, SubmitTask returns at once, and
    // this flag makes the end of recognition submit or report the failure.
    m_submitRequested = true;
    if (m_recognitionFailed) {
        // The failure was already shown through subtitleGeneration, but taskFinished was held back
        // until submission was asked for.
        Finish(-1, m_failureReport);
        return;
    }
    SubmitTask();
}

void GenSubtitleTask::SubmitTask()
{
    // Not ready means a later call from subtitleDownloadFinished; the other two flags make a
    // repeated request harmless to the one under way.
    if (!m_subtitlesReady || m_submitting || m_finished)
        return;
    m_submitting = true;
    // Works on copies, so proofreading that arrives later does not change what is being submitted.
    const std::vector<Subtitle> sources = SourceSubtitles();
    const QList<QString> translations = TranslatedTexts();

    const QString sourceFile = WorkFile(kSubmitFolder, "srcSrt.srt");
    if (!U7FileUtility::writeStringToFile(sourceFile, SrtSubtitle::ToSrt(sources))) {
        Finish(-1, tr("资源上传失败 0"));
        return;
    }
    // One translated text for each source line, with its number and times.
    const QString targetFile = WorkFile(kSubmitFolder, "dstSrt.srt");
    // With 10 lines, 9 translations are refused, while 12 are accepted and the last 2 left out.
    if (translations.size() < static_cast<qsizetype>(sources.size())) {
        Finish(-1, tr("资源上传失败 1"));
        return;
    }
    std::vector<Subtitle> targets = sources;
    for (std::size_t i = 0; i < targets.size(); ++i)
        targets[i].text = translations[static_cast<qsizetype>(i)];
    if (!U7FileUtility::writeStringToFile(targetFile, SrtSubtitle::ToSrt(targets))) {
        Finish(-1, tr("资源上传失败 1"));
        return;
    }
    std::int64_t durationMs = 0;
    QImage frame;
    if (!U7videoUtility::GetFrameData(m_videoFile, durationMs, frame) || frame.isNull()) {
        Finish(-1, tr("资源上传失败 2"));
        return;
    }
    const QString coverFile = WorkFile(kSubmitFolder, "image.png");
    // Only the height is given and the width follows in proportion: a frame of 1280 x 640 becomes
    // 400 x 200.
    if (!frame.scaledToHeight(kCoverHeight, Qt::SmoothTransformation).save(coverFile, "PNG")) {
        Finish(-1, tr("资源上传失败 3"));
        return;
    }

    m_queue = UploadTaskManager::getInstance();
    connect(m_queue, &UploadTaskManager::taskFinished, this, &GenSubtitleTask::videoUploadFinished);
    connect(m_queue, &UploadTaskManager::taskFailed, this, &GenSubtitleTask::videoUploadFailed);
    const QString files[kMaterials] = {m_videoFile, coverFile, sourceFile, targetFile};
    for (int i = 0; i < kMaterials; ++i) {
        m_materialUploadIds[i] = U7VideoApp::GetU7VideoApp()->uploadFile_v2(files[i]);
        // One material that cannot be queued ends the whole task; uploads already started are
        // cancelled by the destructor.
        if (m_materialUploadIds[i].isEmpty()) {
            Finish(-1, tr("视频上传失败"));
            return;
        }
    }
}

void GenSubtitleTask::videoUploadFinished(const QString& taskId, int resourceId)
{
    const auto found = std::ranges::find(m_materialUploadIds, taskId);
    // Slots not yet filled hold empty ids, so an empty task id would match one of them and has to
    // be ruled out.
    if (taskId.isEmpty() || found == m_materialUploadIds.end() || m_finished)
        return;
    // The position of the upload id is the material's index, so the uploads may finish in any
    // order.
    m_materialResourceIds[found - m_materialUploadIds.begin()] = resourceId;
    // The first three successes return here and the fourth goes on to the update.
    if (++m_uploadsDone < kMaterials)
        return;
    disconnectUploadCB();
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty()) {
        Finish(-1, tr("用户登录信息确认失败"));
        return;
    }
    m_awaiting = Awaiting::Update;
    if (!Translations().Update(m_mediaProcessId, m_lipSync, m_materialResourceIds, m_voiceTemplateId, token, this,
                               [this](const cloud::AsyncAnswer<cloud::NoRecord>& answer) { onUpdated(answer); })) {
        m_awaiting = Awaiting::Nothing;
        Finish(-1, tr("视频上传失败"));
    }
}

void GenSubtitleTask::videoUploadFailed(const QString& taskId, const QString& /*errorText*/)
{
    if (taskId.isEmpty() || std::ranges::find(m_materialUploadIds, taskId) == m_materialUploadIds.end())
        return;
    disconnectUploadCB();
    Finish(-1, tr("视频上传失败"));
}

void GenSubtitleTask::onUpdated(const cloud::AsyncAnswer<cloud::NoRecord>& answer)
{
    if (m_awaiting != Awaiting::Update)
        return;
    m_awaiting = Awaiting::Nothing;
    if (answer.LoginExpired())
        return Finish(-1, tr("用户登录信息确认失败"));
    const int code = answer.code;
    // The service's code is passed on as the result of the task, with 0 for success; its message
    // is reworded for the user only on an error.
    Finish(code, code == 0 ? answer.message : cloud::UserReason(code, answer.message, tr("视频翻译提交失败")));
}

void GenSubtitleTask::FailForLogin(const QString& message)
{
    FailRecognition(message.isEmpty() ? tr("请先登录") : message, tr("用户登录信息确认失败"));
}

void GenSubtitleTask::Progress(int value)
{
    // Kept so that a failure report can repeat the last value reached, and so that the poll can
    // step on from it.
    m_progress = value;
    Q_EMIT subtitleGeneration(true, value, QString());
}

void GenSubtitleTask::StopPolling()
{
    m_poll.Cancel();
}

void GenSubtitleTask::FailRecognition(const QString& message, const QString& finishMessage)
{
    // The first failure decides the message, and later ones are ignored.
    if (m_recognitionFailed || m_subtitlesReady)
        return;
    m_recognitionFailed = true;
    m_awaiting = Awaiting::Nothing;
    StopPolling();
    // Kept for doSubmitTask, which may be called long after the failure.
    m_failureReport = finishMessage;
    Q_EMIT subtitleGeneration(false, m_progress, message);
    if (m_submitRequested)
        Finish(-1, finishMessage);
}

void GenSubtitleTask::Finish(int code, const QString& message)
{
    if (m_finished)
        return;
    // Set before the signals go out, so that a listener calling back into the task cannot cause a
    // second report.
    m_finished = true;
    m_awaiting = Awaiting::Nothing;
    disconnectUploadCB();
    // Read once, so that both signals carry the same ids even if SetItemIds is called in between.
    const QVariant data = GetTaskData();
    Q_EMIT taskFinished(code, message, data);
    Q_EMIT GenSubtitleReports::Instance().finished(code, message, data);
}
