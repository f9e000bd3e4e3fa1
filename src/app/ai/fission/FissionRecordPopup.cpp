/*
 * Fills the history list page by page and brings each row its cover picture. A page is asked in
 * `AskPage`; its answer passes `TakePage`, is filtered to completed records, becomes rows in
 * `AddRecord` and is closed with `EndPage`. A cover comes from the local media store, or from a
 * background download that reports to `onDownloadFinished`. The record id ties these steps
 * together: it keys `m_records`, is the download's key and sits on each tile as a property.
 */
#include "ai/fission/FissionRecordPopup.h"

#include "ai/fission/VideoResultItem.h"
#include "api/CloudRecords.h"
#include "api/doors/MediaJobDoor.h"
#include "clipmodel/CloudMediaManager.h"
#include "foundation/BackgroundTaskManager.h"
#include "services/BackgroundDownloadTask.h"
#include "shell/U7VideoApp.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kTileHeight = 180;
constexpr char kComplete[] = "Complete";

} // namespace

// The counter gives each popup of the process its own name: FissionRecordPopup_0, then
// FissionRecordPopup_1.
FissionRecordPopup::FissionRecordPopup(const QString& kind, QWidget* parent)
    : HistoryPopup(QStringLiteral("FissionRecordPopup_%1").arg(s_popups++), QStringLiteral(R"(
        #recordPanel { background: @agentPanel; }
        #recordClose { background: transparent; border: none; color: @dimText; font-size: 18px; }
        #recordClose:hover { color: @text; })"),
                   parent),
      m_kind(kind)
{
}

FissionRecordPopup::~FissionRecordPopup() = default;

QList<FissionResultVideo*> FissionRecordPopup::tiles() const
{
    // The layout is the one list of tiles kept. Gaps and time labels share it with them and drop
    // out at the cast.
    QList<FissionResultVideo*> shown;
    for (int i = 0; i < listLayout()->count(); ++i) {
        if (auto* tile = qobject_cast<FissionResultVideo*>(listLayout()->itemAt(i)->widget()))
            shown.append(tile);
    }
    return shown;
}

bool FissionRecordPopup::AskPage(int pageNumber, const QString& token, const QString& requestId)
{
    return U7VideoApp::GetU7VideoApp()->MediaJobs().FissionPage(
        pageNumber, kPageSize, token, requestId, this,
        [this, requestId](const cloud::AsyncAnswer<std::vector<VideoFissionTaskList>>& answer) {
            // The id is captured with the request, so that `TakePage` can judge the answer by the
            // request it belongs to.
            onGetFissionGenerateListFinished(requestId, answer.code, answer.message, answer.record);
        });
}

void FissionRecordPopup::onGetFissionGenerateListFinished(const QString& requestId, int code, const QString& /*msg*/,
                                                          const std::vector<VideoFissionTaskList>& list)
{
    if (!TakePage(requestId, code))
        return;
    for (const VideoFissionTaskList& record : list) {
        if (record.generateStatus == QLatin1String(kComplete))
            AddRecord(record);
    }
    // `EndPage` gets the size of the page as the service sent it, not the number of rows made. For
    // a first page of 10 records with 7 complete the call is `EndPage(10, 7)`.
    EndPage(static_cast<int>(list.size()), m_shownCount);
}

void FissionRecordPopup::AddRecord(const VideoFissionTaskList& record)
{
    auto* gap = new QWidget(list());
    gap->setFixedSize(15, 16);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    listLayout()->addWidget(gap);
    auto* time = new QLabel(
        QDateTime::fromMSecsSinceEpoch(record.createAt).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
        list());
    time->setObjectName("timeLabel");
    listLayout()->addWidget(time);
    auto* tile = new FissionResultVideo(list());
    tile->setFixedHeight(kTileHeight);
    tile->setFailed(false, tr("图片加载中"));
    listLayout()->addWidget(tile);
    ++m_shownCount;

    // One record can have several tiles when it is listed again on a later page, so tiles are
    // found by this id and not through the entry in `m_records`.
    tile->setProperty("recordId", record.id);

    // `coverPath` is filled by the lookup below. It is the picture to show when the cover is
    // cached, and otherwise the place the download writes to.
    ResultInfo info{record.outputFileUrl, record.outputCoverUrl, {}, tile, false};
    info.cached = CloudMediaManager::GetInstance().GetSavePath(
        info.coverUrl, CloudMediaManager::SavePathType::VideoAgent, info.coverPath);
    // A record already on show keeps its first entry; its new tile shares that entry's cover.
    const auto [entry, added] = m_records.try_emplace(record.id, info);
    if (entry->second.cached) {
        tile->SetImageFile(entry->second.coverPath, entry->second.videoUrl);
        return;
    }
    // The first row of this record has already started the download, and its end paints every tile
    // with the id, this one included.
    if (!added)
        return;
    auto* task = new BackgroundDownloadTask(QString::number(record.id));
    task->setDownloadFile(info.coverUrl, info.coverPath, DownloadKind::Picture);
    // Connected before the task is registered, so that a quick end is not missed. Queued, so that
    // the slot touches the widgets in the popup's own thread.
    connect(task, &BackgroundTask::taskFinished, this, &FissionRecordPopup::onDownloadFinished, Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void FissionRecordPopup::onDownloadFinished(int code, const QString& pathOrMessage, const QVariant& key)
{
    // A key that is no number converts to 0, which could be a record's id; the flag tells the two
    // apart.
    bool number = false;
    const int id = key.toString().toInt(&number);
    const auto found = m_records.find(id);
    if (!number || found == m_records.end())
        return;
    ResultInfo& info = found->second;
    const bool failed = code != 0 || !key.canConvert<QString>();
    // `pathOrMessage` is the picture's path on success and the error text on failure. With
    // `cached` set here, a later row of the same record takes the cover at once.
    if (!failed) {
        info.cached = true;
        info.coverPath = pathOrMessage;
        CloudMediaManager::GetInstance().AddMediaFile(info.coverUrl, pathOrMessage);
    }
    for (FissionResultVideo* tile : tiles()) {
        if (tile->property("recordId").toInt() != id)
            continue;
        if (failed)
            tile->setFailed(true, pathOrMessage);
        else
            tile->SetImageFile(pathOrMessage, info.videoUrl);
    }
}
