#include "resources/ai/NewDraftFromVideoTransTask.h"

#include "api/CallOutcome.h"
#include "api/Downloads.h"
#include "api/JobStatus.h"
#include "api/doors/VideoTranslationDoor.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7Material.h"
#include "clipmodel/U7Track.h"
#include "editing/U7Cutter.h"
#include "foundation/DraftWorkHold.h"
#include "foundation/SrtSubtitle.h"
#include "foundation/U7FileUtility.h"
#include "shell/U7VideoApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

constexpr int kQueried = 5;
constexpr int kDownloading = 10;
constexpr int kDownloadShare = 40;
constexpr int kBuilding = 90;
constexpr int kVideoAdded = 95;
constexpr int kBuilt = 99;

/// What the draft is made of, downloaded.
struct DraftParts {
    /// By subtitle line; empty where a voice is missing.
    QStringList voices;
    QString video;
    std::vector<Subtitle> subtitles;
};

U7Material LocalMaterial(ResourceType type, const QString& path)
{
    return {type, path, U7FileUtility::GetFileNameFromUrl(path), ResourceSubType::Local, U7Material::kNoResourceId};
}

int ClipCount(const U7Cutter& cutter, int track)
{
    const U7Track* found = track < cutter.GetTrackCount() ? cutter.GetTrack(track) : nullptr;
    return found ? found->GetClipCount() : -1;
}

/// Fills the open draft; GUI thread. Empty on success, else what failed.
QString Build(const DraftParts& parts)
{
    U7Cutter& cutter = U7Cutter::Instance();
    // A new draft has no track; should the open one have some, the result goes below them.
    const int first = cutter.GetTrackCount();
    // The end of each audio track, lane k being track first + k.
    std::vector<U7Time> lanes;
    const auto lines = std::min(parts.subtitles.size(), static_cast<std::size_t>(parts.voices.size()));
    for (std::size_t line = 0; line < lines; ++line) {
        const QString& voice = parts.voices[static_cast<qsizetype>(line)];
        if (voice.isEmpty())
            continue;
        const U7Time start = parts.subtitles[line].start;
        // A lane that ends on the very frame on which the line starts is not free.
        auto lane = std::ranges::find_if(lanes, [&](const U7Time& end) { return end.frameNum() < start.frameNum(); });
        if (lane == lanes.end())
            lane = lanes.insert(lanes.end(), U7Time());
        const int track = first + static_cast<int>(lane - lanes.begin());
        const bool newTrack = track >= cutter.GetTrackCount();
        const int before = newTrack ? 0 : ClipCount(cutter, track);
        const U7Material material = LocalMaterial(ResourceType::Audio, voice);
        cutter.AddClip(&material, track, newTrack, start.toNormalTime());
        if (ClipCount(cutter, track) != before + 1)
            return QCoreApplication::translate("NewDraftFromVideoTransTask", "配音无法加入草稿");
        *lane = cutter.GetTrack(track)->GetTrackLength();
    }

    cutter.DisableChangeResolutionInFirstVideo();
    const int videoTrack = cutter.GetTrackCount();
    const U7Material video = LocalMaterial(ResourceType::Video, parts.video);
    cutter.AddClip(&video, -1, true, 0);
    if (ClipCount(cutter, videoTrack) != 1)
        return QCoreApplication::translate("NewDraftFromVideoTransTask", "视频无法加入草稿");
    cutter.GetTrack(videoTrack)->SetEnableAudio(false);
    if (cutter.AddSubtitleForClip(videoTrack, 0, parts.subtitles, QString()) < 0)
        return QCoreApplication::translate("NewDraftFromVideoTransTask", "字幕无法加入草稿");
    return {};
}

} // namespace

/// Shared by the task and its edit on the GUI thread: the edit runs only while the task is there, and hands its
/// outcome back to the task's thread under the same lock that the task's destructor takes.
struct NewDraftFromVideoTransTask::Mailbox {
    std::mutex mutex;
    NewDraftFromVideoTransTask* task = nullptr;
};

NewDraftFromVideoTransTask::NewDraftFromVideoTransTask(const QString& id)
    : m_jobId(id.toInt()),
      m_folder(U7DraftResourceMgr::GetInstance().GetDraftResourceDir()),
      m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->task = this;
}

NewDraftFromVideoTransTask::~NewDraftFromVideoTransTask()
{
    const std::scoped_lock lock(m_mailbox->mutex);
    m_mailbox->task = nullptr;
}

void NewDraftFromVideoTransTask::runTask()
{
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    if (token.isEmpty()) {
        Report(-1, tr("用户未登录"));
        return;
    }
    // The record comes to this task alone, queued onto its thread, and not at all once it is gone.
    m_awaitingRecord = U7VideoApp::GetU7VideoApp()->VideoTranslation().Progress(
        {m_jobId}, token, this, [this](const cloud::AsyncAnswer<std::vector<VideoTranslateProgressRes>>& answer) {
            if (!std::exchange(m_awaitingRecord, false))
                return;
            if (answer.LoginExpired())
                Report(-1, answer.message.isEmpty() ? tr("用户未登录") : answer.message);
            else
                onGetVideoTranslateInfo(answer.code, answer.message, answer.record);
        });
    if (!m_awaitingRecord) {
        Report(-1, tr("查询视频翻译任务失败"));
        return;
    }
    progress = kQueried;
}

void NewDraftFromVideoTransTask::onGetVideoTranslateInfo(int code, const QString& message,
                                                         const std::vector<VideoTranslateProgressRes>& records)
{
    if (code != 0) {
        Report(-1, cloud::UserReason(code, message, tr("查询视频翻译任务失败")));
        return;
    }
    const auto record = std::ranges::find_if(records, [this](const VideoTranslateProgressRes& each) {
        return each.id == m_jobId && cloud::IsJobComplete(each.processStatus);
    });
    if (record == records.end()) {
        Report(-1, tr("视频翻译尚未完成"));
        return;
    }
    if (record->targetSrtUrl.isEmpty() || record->inputVideoUrl.isEmpty()) {
        Report(-1, tr("视频翻译的结果不完整"));
        return;
    }
    DownloadTaskManager* downloads = DownloadTaskManager::getInstance();
    connect(downloads, &DownloadTaskManager::taskFinished, this, &NewDraftFromVideoTransTask::handleDownloadFinished);
    connect(downloads, &DownloadTaskManager::taskFailed, this, &NewDraftFromVideoTransTask::handleDownloadFailed);
    m_voices = record->voiceUrls.size();
    m_downloadIds = QStringList(m_voices + 2);
    m_localPaths = QStringList(m_voices + 2);
    m_remaining = 0;
    QStringList names;
    for (qsizetype i = 0; i < m_voices; ++i)
        QueueDownload(i, record->voiceUrls[i], names);
    QueueDownload(m_voices, record->targetSrtUrl, names);
    QueueDownload(m_voices + 1, record->inputVideoUrl, names);
    progress = kDownloading;
}

void NewDraftFromVideoTransTask::QueueDownload(qsizetype slot, const QString& url, QStringList& names)
{
    if (url.isEmpty())
        return;
    // Two files of one name would overwrite each other in the draft's folder.
    const QString name = U7FileUtility::GetFileNameFromUrl(url);
    QString unique = name;
    for (int copy = 2; names.contains(unique); ++copy)
        unique = QFileInfo(name).completeBaseName() + "-" + QString::number(copy) + "." + QFileInfo(name).suffix();
    names.append(unique);
    const QString path = QDir(m_folder).filePath(unique);
    const QString id = DownloadTaskManager::getInstance()->addTask(url, path);
    if (id.isEmpty())
        return;
    m_downloadIds[slot] = id;
    ++m_remaining;
}

void NewDraftFromVideoTransTask::handleDownloadFinished(const QString& taskId, const QString& /*url*/,
                                                        const QString& savePath, const QVariant& /*userData*/)
{
    const qsizetype slot = taskId.isEmpty() ? -1 : m_downloadIds.indexOf(taskId);
    if (slot < 0 || m_reported)
        return;
    m_localPaths[slot] = savePath;
    const int remaining = --m_remaining;
    const auto total = static_cast<int>(m_downloadIds.size());
    progress = kDownloading + (kDownloadShare * (total - remaining)) / total;
    if (remaining == 0)
        BuildDraft();
}

void NewDraftFromVideoTransTask::handleDownloadFailed(const QString& taskId, const QString& errorText,
                                                      const QVariant& /*userData*/)
{
    if (!taskId.isEmpty() && m_downloadIds.contains(taskId))
        Report(-1, errorText);
}

void NewDraftFromVideoTransTask::BuildDraft()
{
    progress = kBuilding;
    DraftParts parts;
    parts.voices = m_localPaths.mid(0, m_voices);
    parts.video = m_localPaths[m_voices + 1];
    SrtSubtitle::ParseSrt(U7FileUtility::readFileToQString(m_localPaths[m_voices]), parts.subtitles);
    if (parts.subtitles.empty()) {
        Report(-1, tr("翻译后的字幕为空"));
        return;
    }
    // The draft belongs to the GUI thread, and waits there while a worker reads it. The edit finds the task through
    // the mailbox, so that a task deleted meanwhile is neither touched nor makes its edit.
    const auto build = [mailbox = m_mailbox, parts = std::move(parts)] {
        {
            const std::scoped_lock lock(mailbox->mutex);
            if (!mailbox->task)
                return;
            mailbox->task->progress = kVideoAdded;
        }
        const QString failure = Build(parts);
        const std::scoped_lock lock(mailbox->mutex);
        if (NewDraftFromVideoTransTask* task = mailbox->task) {
            QMetaObject::invokeMethod(
                task,
                [task, failure] {
                    if (failure.isEmpty())
                        task->progress = kBuilt;
                    task->Report(failure.isEmpty() ? 0 : -1, failure);
                },
                Qt::QueuedConnection);
        }
    };
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [build] { DraftWorkHold::WhenFree(QCoreApplication::instance(), build); },
        Qt::QueuedConnection);
}

void NewDraftFromVideoTransTask::Report(int code, const QString& message)
{
    if (std::exchange(m_reported, true))
        return;
    disconnect(DownloadTaskManager::getInstance(), nullptr, this, nullptr);
    m_awaitingRecord = false;
    // The downloads still under way go on: each that arrives whole keeps its file in the draft's folder, and one that
    // fails leaves nothing there, as the queue writes a file under its name only once it is whole.
    Q_EMIT taskFinished(code, message, m_jobId);
}
