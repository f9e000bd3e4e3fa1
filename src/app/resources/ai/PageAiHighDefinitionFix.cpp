/*
 * Shows two flows of tiles, the user's source videos above and cloud super-resolution jobs below.
 * Picking a source puts its path and cover into SharedAiData. Job records come from a submission's
 * id, a history page or the poll, and all pass through CheckProcessData, which updates a job
 * already in `m_jobs` or fetches the cover of a new one and then lists it. `m_jobs` holds the jobs
 * still followed and `m_currentJob` the one the poll asks about, 0 for none. A job that ends
 * leaves `m_jobs`, and the next one takes its place.
 */
#include "resources/ai/PageAiHighDefinitionFix.h"

#include "api/CloudRecords.h"
#include "api/MediaProcessClient.h"
#include "api/PictureDownloads.h"
#include "clipmodel/U7Material.h"
#include "kit/FlowLayout.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "media/U7videoUtility.h"
#include "resources/ManagerAiItem.h"
#include "resources/ai/SharedAiData.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ItemButton.h"

#include <QBoxLayout>
#include <QDebug>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>

namespace {

constexpr int kPageSize = 10;
constexpr char kProcessType[] = "SuperResolution";
constexpr QSize kCoverLimit{800, 600};

// An address without a scheme, such as /tmp/a.mp4, counts as local, and so does an empty one.
ResourceSubType SubTypeOf(const QString& address)
{
    const QUrl url(address);
    return url.scheme().isEmpty() || url.isLocalFile() ? ResourceSubType::Local : ResourceSubType::Network;
}

/// Where a finished video goes: the folder chosen on the property page, else the user's folder of downloads (the
/// drafts root holds drafts alone).
QString SaveFolder()
{
    QString folder = SharedAiData::instance().getSavePath();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // Creates missing parent folders too, and does nothing harmful when the folder already exists.
    QDir().mkpath(folder);
    return folder;
}

// The tile must be the first widget of its flow: jobItems() skips index 0 and new jobs are
// inserted at index 1.
ItemButton* AddTile(FlowLayout* flow, QWidget* parent)
{
    auto* tile = new ItemButton(parent);
    tile->button()->setIcon(QIcon(":/icon/resources/icon/PlusMedia.png"));
    tile->button()->setIconSize({14, 14});
    tile->setFixedSize(130, 112);
    flow->addWidget(tile);
    return tile;
}

} // namespace

PageAiHighDefinitionFix::PageAiHighDefinitionFix(QWidget* parent) : PropertyContentWidgetBase(parent)
{
    // The virtual call resolves to this class's own SetupContentUI(), since the constructor of a
    // derived class has not run yet.
    SetupUI(SetupContentUI());
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitMediaProcessFinished, this,
            &PageAiHighDefinitionFix::onHighDefinitionFinished);
}

PageAiHighDefinitionFix::~PageAiHighDefinitionFix()
{
    // The page owns the materials made by KeepMaterial(); the tiles were handed plain pointers to
    // them.
    qDeleteAll(m_materials);
}

QWidget* PageAiHighDefinitionFix::SetupContentUI()
{
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // Takes the addresses of the two members, so one loop creates both flows with the same
    // spacing, sources above jobs.
    for (FlowLayout** flow : {&m_sourceFlow, &m_resultFlow}) {
        auto* area = new QWidget(content);
        *flow = new FlowLayout(area);
        (*flow)->setHorizontalSpacing(10);
        (*flow)->setVerticalSpacing(10);
        (*flow)->setContentsMargins(11, 13, 12, 13);
        column->addWidget(area);
    }
    column->addStretch();
    ItemButton* source = AddTile(m_sourceFlow, content);
    ItemButton* history = AddTile(m_resultFlow, content);
    // The order matters: retranslateUi() finds the source tile at 0 and the history tile at 1.
    m_tiles = {source, history};
    connect(source->button(), &QPushButton::clicked, this, &PageAiHighDefinitionFix::SelectFile);
    connect(source, &ItemButton::pressed, this, &PageAiHighDefinitionFix::SelectFile);
    connect(history->button(), &QPushButton::clicked, this, &PageAiHighDefinitionFix::AddMoreHistoryVideo);
    connect(history, &ItemButton::pressed, this, &PageAiHighDefinitionFix::AddMoreHistoryVideo);
    // Must follow the filling of `m_tiles`, or it would return early and leave the tiles without
    // text.
    retranslateUi();
    return content;
}

void PageAiHighDefinitionFix::retranslateUi()
{
    // A call before SetupContentUI() has made the tiles finds nothing to translate.
    if (m_tiles.size() < 2)
        return;
    auto* source = static_cast<ItemButton*>(m_tiles[0]);
    auto* history = static_cast<ItemButton*>(m_tiles[1]);
    source->button()->setText(tr("视频修复"));
    source->label()->setText(tr("添加MP4格式不大于300MB"));
    // Wider than the tile in a single line.
    source->label()->setWordWrap(true);
    history->label()->setText(tr("加载高清历史视频"));
}

// Reads the layout and not `m_jobs`, so the tiles of jobs that have ended are still included.
// Index 0 is the history tile.
QList<ManagerAiItem*> PageAiHighDefinitionFix::jobItems() const
{
    QList<ManagerAiItem*> items;
    for (int index = 1; index < m_resultFlow->count(); ++index) {
        if (auto* item = qobject_cast<ManagerAiItem*>(m_resultFlow->itemAt(index)->widget()))
            items << item;
    }
    return items;
}

void PageAiHighDefinitionFix::SelectFile()
{
    const QString path = Prompts::OpenFile(this, tr("选择素材"), {}, tr("视频文件(*.mp4 *.avi *.mkv *.wmv *.mov)"));
    if (!path.isEmpty())
        AddVideoFile(path);
}

void PageAiHighDefinitionFix::AddVideoFile(const QString& path)
{
    if (path.isEmpty())
        return;
    qDebug() << "Video to enhance:" << path;
    QImage cover;
    // If no frame is read the cover stays null; its width is then 0, the scaling is skipped and
    // the clip is still added.
    U7videoUtility::GetFrameData(path, 1, kCoverLimit.width(), kCoverLimit.height(), cover);
    // Keeps the aspect ratio within the limit: a 1600x900 frame becomes 800x450.
    if (cover.width() > kCoverLimit.width())
        cover = cover.scaled(kCoverLimit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Accepts both separators, even mixed: in C:\v/a.mp4 they sit at 2 and 4, so the name starts
    // at 5. With no separator both searches give -1 and the whole path is the name.
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    AddClip(cover, {}, path, path.mid(separator + 1));
}

void PageAiHighDefinitionFix::AddClip(const QImage& cover, const QString& text, const QString& path,
                                      const QString& name)
{
    U7Material* material =
        KeepMaterial(U7Material(ResourceType::Video, path, name, ResourceSubType::Local, U7Material::kNoResourceId));
    auto* item = new ManagerAiItem(material, cover, text, path, ManagerItem::kDefaultSize, true);
    m_sourceFlow->addWidget(item);
    item->editText(name);
    item->setDragDisabled(true);
    // Must come before onItemClicked() below, which ignores an item that is not in `m_sources`.
    // The newest video thus becomes the picked one.
    m_sources << item;
    connect(item, &ManagerAiItem::itemClicked, this, &PageAiHighDefinitionFix::onItemClicked);
    onItemClicked(item);
}

void PageAiHighDefinitionFix::onItemClicked(ManagerAiItem* item)
{
    if (!m_sources.contains(item))
        return;
    m_picked = item;
    // Exactly one source is selected at a time, so the others are switched off in the same pass.
    for (ManagerAiItem* each : m_sources)
        each->setSelected(each == item);
    // The shared data keep copies: the property page may upload after this item is gone.
    SharedAiData::instance().setFilePath(item->GetFilePath());
    SharedAiData::instance().setFileImage(item->getCoverImage());
}

void PageAiHighDefinitionFix::AddMoreHistoryVideo()
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    // Without a token the press ends before the page number moves, so the next press does not skip
    // a page.
    const QString token = app->GetUserTokenWithTryLogin(nullptr);
    if (token.isEmpty())
        return;
    // Each press asks for the next page, also when the one before is still out or failed.
    ++m_historyPage;
    // The page number is copied at the press: two quick presses ask for pages 1 and 2, even if the
    // first is still waiting.
    m_waits.Run([processing = app->MediaProcessing(), token,
                 page = m_historyPage] { return processing.List(token, kProcessType, page, kPageSize, 0); },
                [this, clearings = m_clearings](const MediaProcessList& page) {
                    // The page was reset since the press, so these records no longer belong on it.
                    if (clearings != m_clearings)
                        return;
                    for (const MediaProcessDetail& record : page.items)
                        CheckProcessData(record);
                });
}

void PageAiHighDefinitionFix::onHighDefinitionFinished(int id, const QString& /*processCode*/)
{
    // An id of -1 stands for no job to follow. Other ids are asked about as non-poll questions,
    // which are not skipped while calls are out.
    if (id != -1)
        Query(id, false);
}

void PageAiHighDefinitionFix::Query(int id, bool poll)
{
    // The poll asks again at its next period; an accepted submission's job must be fetched, or it is never listed.
    if (poll && m_waits.Busy())
        return;
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    m_waits.Run(
        [processing = app->MediaProcessing(), id, token = app->GetUserToken()] { return processing.Info(id, token); },
        [this, clearings = m_clearings](const MediaProcessJobInfo& detail) {
            // After a refused answer the job keeps its last known state; if it is the one being
            // polled, a later period asks again.
            if (clearings != m_clearings || !detail.reply.Accepted())
                return;
            CheckProcessData(detail.job);
        });
}

CloudJob<>& PageAiHighDefinitionFix::Poll()
{
    // The job is started once, at first use, and starts paused, so StartPolling() has to resume
    // it.
    if (m_poll.Running())
        return m_poll;
    // One job follows the page's jobs in turn, the one in `m_currentJob`; each ends in the service's own time.
    m_poll.Start({.poll = CloudJob<>::Poll{.ask =
                                               [this](const QString&, const CloudJob<>::Turn& turn) {
                                                   if (!m_jobs.isEmpty() && m_currentJob != 0)
                                                       Query(m_currentJob, true);
                                                   // The answer comes back through Query() and
                                                   // CheckProcessData(), not through this turn. The
                                                   // turn therefore always reports a running job, and
                                                   // the page itself pauses the poll when a job ends.
                                                   turn.StillRunning();
                                               },
                                           .period = CloudJobTimes::Get(CloudJobTimes::SuperResolutionPoll),
                                           .paused = true},
                  .name = "cloud super-resolution"});
    return m_poll;
}

void PageAiHighDefinitionFix::CheckProcessData(const MediaProcessDetail& record)
{
    MediaProcessInfo info;
    info.generateStatus = record.processStatus;
    info.generateProgress = record.processProgress;
    info.processCode = record.processCode;
    info.generateID = record.id;
    info.thumbImagePath = QUrl::fromUserInput(record.superResolution.inputCoverUrl);
    info.outputMediaPath = QUrl::fromUserInput(record.superResolution.outputUrl);
    // Copies single fields into the known entry, because `info` has no tile and replacing the
    // entry would lose the pointer to the one on show.
    if (const auto known = m_jobs.find(info.generateID); known != m_jobs.end()) {
        known->generateStatus = info.generateStatus;
        known->generateProgress = info.generateProgress;
        known->thumbImagePath = info.thumbImagePath;
        known->outputMediaPath = info.outputMediaPath;
        UpdateItemToFinishedDefinition(info.generateID);
        return;
    }
    AddItemToFinishedDefinition(info);
}

void PageAiHighDefinitionFix::AddItemToFinishedDefinition(const MediaProcessInfo& info)
{
    // A record without a usable cover address is not listed, and so not polled either.
    if (!info.thumbImagePath.isValid())
        return;
    if (!m_covers)
        m_covers = new PictureDownloads(this);
    // The callback takes its own copy, as `info` refers to a local of CheckProcessData() that may
    // be gone when the cover arrives.
    MediaProcessInfo fetched = info;
    fetched.item.clear();
    m_covers->Picture(info.thumbImagePath, this,
                      [this, fetched](const QImage& cover) { ShowFinished(fetched, cover); });
}

void PageAiHighDefinitionFix::ShowFinished(MediaProcessInfo info, QImage cover)
{
    // Without a picture the job gets no tile and does not enter `m_jobs`.
    if (cover.isNull())
        return;
    // The same job fetched twice keeps its one tile.
    if (const auto known = m_jobs.find(info.generateID); known != m_jobs.end() && known->item)
        return;
    // Both steps must precede AddClipToFinishedList(), which looks the job up by `m_currentJob` to
    // attach the tile. They also make the job just listed the one polled next.
    m_currentJob = info.generateID;
    m_jobs.insert(info.generateID, info);
    const QString address =
        info.outputMediaPath.isEmpty() ? info.thumbImagePath.toString() : info.outputMediaPath.toString();
    // Kept at the tile's size: the list may hold many.
    cover = cover.scaled(ManagerItem::kDefaultSize * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The job's state shows, and a finished one is downloaded, at the answer of its first poll.
    AddClipToFinishedList(cover, {}, address, "id:" + QString::number(info.generateID));
}

void PageAiHighDefinitionFix::AddClipToFinishedList(const QImage& cover, const QString& text, const QString& path,
                                                    const QString& label)
{
    U7Material* material =
        KeepMaterial(U7Material(ResourceType::Video, path, label, SubTypeOf(path), U7Material::kNoResourceId));
    auto* item = new ManagerAiItem(material, cover, text, path, ManagerItem::kDefaultSize, true);
    item->setNeedSelected(false);
    item->setSelected(false);
    // The tile stays disabled until the job is reported complete.
    item->setEnabled(false);
    item->editText(label);
    QPalette palette = item->palette();
    palette.setColor(QPalette::WindowText, Theme::kText);
    item->setPalette(palette);
    if (const auto job = m_jobs.find(m_currentJob); job != m_jobs.end())
        job->item = item;
    if (m_currentJob != 0)
        StartPolling();
    // After the history tile: the newest job comes first.
    m_resultFlow->insertWidget(1, item);
}

void PageAiHighDefinitionFix::StartPolling()
{
    // Goes through Poll() and not `m_poll`, so that the first call also starts the job.
    Poll().Resume();
}

void PageAiHighDefinitionFix::UpdateItemToFinishedDefinition(int id)
{
    const auto job = m_jobs.find(id);
    if (job == m_jobs.end())
        return;
    // A reference into the map entry: neither it nor `job` may be used after the erase further
    // down.
    const QString& status = job->generateStatus;
    ManagerAiItem* item = job->item;
    if (status == u"InProgress") {
        StartPolling();
        if (!item)
            return;
        // The poll moves to the job that is known to be running.
        m_currentJob = id;
        item->editText(tr("高清进度: ") + job->generateProgress + "%");
        item->setEnabled(false);
        item->update();
    } else if (status == u"Pending") {
        StartPolling();
        if (!item)
            return;
        item->editText(tr("排队中"));
        item->setEnabled(false);
        item->update();
    } else if (status == u"Complete" && item) {
        item->editText("id:" + QString::number(id));
        item->setEnabled(true);
        const QString output = job->outputMediaPath.toString();
        U7Material* material = KeepMaterial(
            U7Material(ResourceType::Video, output, QString::number(id), SubTypeOf(output), U7Material::kNoResourceId));
        // The first material may hold the cover's address, as the output can be missing when the
        // tile is made. The old material stays in `m_materials` until the page is cleared or
        // destroyed.
        item->SetMaterial(material);
        item->update();
        // Paused first, because ChooseNextJob() resumes the poll only if another job is left.
        m_poll.Pause();
        m_finished << item;
        // Copied before the erase, which destroys the entry holding the address.
        const QUrl video = job->outputMediaPath;
        m_jobs.erase(job);
        ChooseNextJob();
        // The download may outlast the page, so the callback checks a guarded pointer before it
        // shows the notice.
        U7VideoApp::GetU7VideoApp()->downloadFile(video, SaveFolder(), [self = QPointer(this), id](const QString& why) {
            if (self)
                Prompts::Notice(self, tr("下载失败"), tr("高清视频 id:%1 未能保存：%2").arg(id).arg(why));
        });
    } else if (status.compare(u"Error", Qt::CaseInsensitive) == 0 && item) {
        // A failed job ends too, so that the others are still followed.
        item->setState(ItemState::Failed);
        // The failed tile stays in the list but disabled, and nothing is downloaded for it.
        item->setEnabled(false);
        item->update();
        m_poll.Pause();
        m_finished << item;
        m_jobs.erase(job);
        ChooseNextJob();
    }
}

void PageAiHighDefinitionFix::ChooseNextJob()
{
    // The map is sorted by id, so with jobs 7, 9 and 12 left the next is 7. An id of 0 is passed
    // over because 0 in `m_currentJob` means no job.
    const auto next =
        std::find_if(m_jobs.cbegin(), m_jobs.cend(), [](const MediaProcessInfo& each) { return each.generateID != 0; });
    if (next == m_jobs.cend()) {
        m_currentJob = 0;
        qDebug() << "All finish";
        return;
    }
    m_currentJob = next->generateID;
    StartPolling();
}

U7Material* PageAiHighDefinitionFix::KeepMaterial(const U7Material& material)
{
    // The list stores pointers, so a returned material keeps its address as the list grows.
    m_materials << new U7Material(material);
    return m_materials.last();
}

void PageAiHighDefinitionFix::FreeItem(ManagerAiItem* item)
{
    if (!item)
        return;
    // Detaching takes the tile off the page at once, while deleteLater() leaves its destruction to
    // the event loop, after the handlers now running have returned.
    item->clearResources();
    item->setParent(nullptr);
    item->deleteLater();
}

void PageAiHighDefinitionFix::clearPage()
{
    m_poll.Pause();
    m_currentJob = 0;
    m_historyPage = 0;
    // Makes answers to history and state questions still out fail their comparison, so they cannot
    // refill the page.
    ++m_clearings;
    // The exchange empties each member before its tiles are freed, so no member is left with
    // pointers to them. No tile is freed twice: a job leaves `m_jobs` when its tile joins
    // `m_finished`.
    for (ManagerAiItem* item : std::exchange(m_sources, {}))
        FreeItem(item);
    for (const MediaProcessInfo& job : std::exchange(m_jobs, {}))
        FreeItem(job.item);
    for (ManagerAiItem* item : std::exchange(m_finished, {}))
        FreeItem(item);
    // Comes after the tiles have cleared their resources, since they were given pointers to these
    // materials.
    qDeleteAll(std::exchange(m_materials, {}));
    m_picked = nullptr;
    // Nothing is picked any more: the property page must not upload a video of the page that was reset.
    SharedAiData::instance().setFilePath({});
    SharedAiData::instance().setFileImage({});
}
