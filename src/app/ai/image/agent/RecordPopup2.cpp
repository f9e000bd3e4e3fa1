/*
 * Shows earlier generation results page by page and fetches the pictures that are not yet on disk.
 * AskPage requests groups or single tasks, and both answers reach onPageAnswered in the same form,
 * which builds the tiles and starts downloads. Three maps tie this together: m_results and
 * m_inputs are keyed by group code, m_downloads leads from a download's id to that code. When a
 * download ends, the id gives the group, and the saved path gives the tile within it.
 */
#include "ai/image/agent/RecordPopup2.h"

#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/widgets/OverlayWidget.h"
#include "ai/image/widgets/PicturePreviewWindow.h"
#include "ai/image/widgets/ThumbnailLoader.h"
#include "api/CloudRecords.h"
#include "api/Downloads.h"
#include "api/doors/ImageAgentDoor.h"
#include "clipmodel/CloudMediaManager.h"
#include "shell/U7VideoApp.h"

#include <QDateTime>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kTileHeight = 180;
constexpr int kGap = 16;

} // namespace

// The running number gives each popup a name of its own, such as RecordPopup_0 and then
// RecordPopup_1.
RecordPopup2::RecordPopup2(const QString& recordType, bool byTask, QWidget* parent)
    : HistoryPopup(QStringLiteral("RecordPopup_%1").arg(s_requests++), QStringLiteral(R"(
        #recordPanel { background: @window; }
        #recordClose { background: @button; border-radius: 4px; color: rgba(255, 255, 255, 0.6); font-size: 18px; }
        #recordClose:hover { background: @line; })"),
                   parent),
      m_recordType(recordType),
      m_byTask(byTask),
      m_overlay(std::make_unique<OverlayWidgetController>())
{
    DownloadTaskManager* queue = DownloadTaskManager::getInstance();
    // The queue is shared, so endings of downloads started elsewhere arrive here too; an id that
    // is not in m_downloads is ignored. The key is copied before the erase, which destroys the
    // entry it comes from.
    const auto ended = [this](const QString& id, int code, const QString& message) {
        const auto found = m_downloads.find(id);
        if (found == m_downloads.end())
            return;
        const QString key = found->second;
        m_downloads.erase(found);
        onDownloadFinished(code, message, key);
    };
    // On success the message slot carries the saved path, which onDownloadFinished compares with
    // the tiles; the other two endings pass a text for the user with code -1.
    connect(queue, &DownloadTaskManager::taskFinished, this,
            [ended](const QString& id, const QString& /*url*/, const QString& savePath, const QVariant& /*data*/) {
                ended(id, 0, savePath);
            });
    connect(queue, &DownloadTaskManager::taskFailed, this,
            [ended](const QString& id, const QString& error, const QVariant& /*data*/) { ended(id, -1, error); });
    connect(queue, &DownloadTaskManager::taskCancelled, this,
            [ended](const QString& id, const QVariant& /*data*/) { ended(id, -1, tr("下载已取消")); });
}

RecordPopup2::~RecordPopup2() = default;

// The preview gets all pictures of the group, so the user can page through them from the one
// clicked. An unknown group or an index outside the list opens nothing.
void RecordPopup2::PreviewImage(int index, const QString& groupCode)
{
    const auto found = m_results.find(groupCode);
    if (found == m_results.end() || index < 0 || index >= static_cast<int>(found->second.size()))
        return;
    QList<QString> paths;
    QList<QString> urls;
    for (const ResultInfo& entry : found->second) {
        paths.append(entry.tile->localPath());
        urls.append(entry.tile->url());
    }
    std::function<void()> again;
    // Stays empty when the button is to be hidden. Otherwise the input is looked up when the
    // button is pressed, by a copy of the group code.
    if (!m_hideGenerateBtn) {
        again = [this, groupCode] {
            if (const auto input = m_inputs.find(groupCode); input != m_inputs.end()) {
                const InputInfo& info = input->second;
                Q_EMIT regenerate(info.inputImageIds, info.prompt, info.width, info.height, info.count, info.coverUrl);
            }
        };
    }
    RunPicturePreview(*m_overlay, this, paths, urls, index, again);
}

QList<ImageResultImage*> RecordPopup2::tiles() const
{
    return list()->findChildren<ImageResultImage*>();
}

bool RecordPopup2::AskPage(int pageNumber, const QString& token, const QString& requestId)
{
    const cloud::ImageAgentDoor agent = U7VideoApp::GetU7VideoApp()->ImageAgent();
    if (!m_byTask) {
        return agent.GroupPage(m_recordType, pageNumber, kPageSize, token, requestId, this,
                               [this, requestId](const cloud::AsyncAnswer<std::vector<PictureAgentGroupList>>& answer) {
                                   onPageAnswered(requestId, answer.code, answer.message, answer.record);
                               });
    }
    // Each task is a record of its own, keyed by its id.
    return agent.TaskPage(pageNumber, kPageSize, token, requestId, this,
                          [this, requestId](const cloud::AsyncAnswer<std::vector<PictureAgentTaskList>>& answer) {
                              std::vector<PictureAgentGroupList> records;
                              // Wraps each task in a group of one, so that one routine serves both
                              // lists: task 42 becomes group "42". It is given m_recordType, or
                              // the type check in onPageAnswered would drop it.
                              for (const PictureAgentTaskList& task : answer.record)
                                  records.push_back({QString::number(task.id), m_recordType, {task}});
                              onPageAnswered(requestId, answer.code, answer.message, records);
                          });
}

void RecordPopup2::onPageAnswered(const QString& requestId, int code, const QString& /*message*/,
                                  const std::vector<PictureAgentGroupList>& groups)
{
    // An answer that TakePage turns down leaves the list and the maps untouched.
    if (!TakePage(requestId, code))
        return;
    // The page's rows are made in a block of their own, which the list shows once with all it holds: each row added
    // to the shown list on its own would be shown on its own, laying out the whole list again each time.
    auto* page = new QWidget(list());
    auto* rows = new QVBoxLayout(page);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(listLayout()->spacing());
    for (const PictureAgentGroupList& group : groups) {
        if (group.groupType != m_recordType)
            continue;
        // Creates the entry on first sight and finds it again on later pages. A group split over
        // two pages thus goes on counting its positions and gets no second time label.
        auto& results = m_results[group.groupCode];
        InputInfo input;
        for (const PictureAgentTaskList& task : group.tasks) {
            if (task.taskStatus != "Complete")
                continue;
            // A gap of 16 px between the rows' own spacing on either side.
            rows->addSpacing(kGap + rows->spacing());
            if (results.empty()) {
                auto* time = new QLabel(
                    QDateTime::fromMSecsSinceEpoch(task.createAtStamp).toLocalTime().toString("yyyy-MM-dd HH:mm"),
                    page);
                time->setObjectName("timeLabel");
                rows->addWidget(time);
            }
            for (const QString& url : task.outputImageUrls) {
                // Only the task of the group's first picture supplies the input, so generating
                // again repeats that task's prompt, size and count.
                if (results.empty())
                    input = {task.userPrompt,    task.outputCount,   task.width,         task.height,
                             task.inputCoverUrl, task.inputImageIds, task.inputImageUrls};
                auto* tile = new ImageResultImage(page);
                tile->setFixedHeight(kTileHeight);
                tile->setFailed(false, tr("图片加载中"));
                rows->addWidget(tile);
                ++m_tileCount;
                QString path;
                // The path is needed in both cases: a cached picture is shown from it, any other
                // is downloaded to it.
                const bool cached = CloudMediaManager::GetInstance().GetSavePath(
                    url, CloudMediaManager::SavePathType::PictureAgent, path);
                if (cached)
                    tile->SetImageFile(path, url);
                // Read before the entry is appended, so it equals the index the entry will get:
                // the third picture of a group has position 2, which PreviewImage takes as its
                // start.
                const int position = static_cast<int>(results.size());
                connect(tile, &ImageResultImage::imageClicked, this,
                        [this, position, code = group.groupCode] { PreviewImage(position, code); });
                // Must come before StartDownload, which reports a refused task at once and looks
                // for the tile in this list.
                results.push_back({url, path, tile, cached});
                if (cached)
                    continue;
                StartDownload(url, path, group.groupCode);
            }
        }
        // Keeps an input already stored for the group, so a later page does not replace it.
        m_inputs.try_emplace(group.groupCode, input);
    }
    // No group gave a row, so the block goes at once instead of staying as an empty child of the
    // list.
    if (rows->count() == 0)
        delete page;
    else
        listLayout()->addWidget(page);
    // The first number counts the groups received, including those skipped above; the second
    // counts the tiles of all pages so far.
    EndPage(static_cast<int>(groups.size()), m_tileCount);
}

void RecordPopup2::StartDownload(const QString& url, const QString& path, const QString& key)
{
    const QString id = DownloadTaskManager::getInstance()->addTask(url, path, DownloadKind::Picture);
    // An empty id means that the queue took no task and no signal will follow, so the ending is
    // reported from here.
    if (id.isEmpty()) {
        onDownloadFinished(-1, tr("无法开始下载任务。"), key);
        return;
    }
    m_downloads[id] = key;
}

void RecordPopup2::onDownloadFinished(int code, const QString& message, const QVariant& result)
{
    const auto found = m_results.find(result.toString());
    if (found == m_results.end())
        return;
    for (ResultInfo& entry : found->second) {
        if (code != 0)
            entry.tile->setFailed(true, message);
        else if (entry.localPath == message) {
            // Only the tile waiting for exactly this path takes the picture; its address and file
            // are then recorded with the thumbnail loader.
            entry.tile->SetImageFile(message, entry.url);
            ThumbnailLoader::Instance().Record(entry.url, message);
        }
    }
}

// Hands the base a function that makes the popup on the page it is given, and passes the popup's
// regenerate on as the panel's own, so that the owner connects to the panel alone.
RecordPanel::RecordPanel(const QString& recordType, QWidget* owner)
    : HistoryPanel(owner, [this, recordType](QWidget* page) {
          auto* popup = new RecordPopup2(recordType, page);
          connect(popup, &RecordPopup2::regenerate, this, &RecordPanel::regenerate);
          return popup;
      })
{
}
