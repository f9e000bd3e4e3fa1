#include "ai/image/agent/RecordPopup2.h"

#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/widgets/OverlayWidget.h"
#include "ai/image/widgets/PicturePreviewWindow.h"
#include "ai/image/widgets/ThumbnailLoader.h"
#include "api/CloudRecords.h"
#include "api/U7VideoHttpCallAsync.h"
#include "clipmodel/CloudMediaManager.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/LoadingWidget.h"
#include "shell/controls/U7ScrollArea.h"
#include "transport/DownloadTaskManager.h"
#include "transport/ReplyEnvelope.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace {

constexpr int kWidth = 300;
constexpr int kTileHeight = 180;
constexpr int kNearTheEnd = 100;

} // namespace

RecordPopup2::RecordPopup2(const QString& recordType, bool byTask, QWidget* parent)
    : QWidget(parent),
      m_recordType(recordType),
      m_byTask(byTask),
      m_requestId(QString("RecordPopup_%1").arg(s_requests++)),
      m_overlay(std::make_unique<OverlayWidgetController>())
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(kWidth);
    setupUi();
    U7VideoHttpCallAsync* client = U7VideoHttpCallAsync::getInstance();
    if (m_byTask) {
        // Each task is a record of its own, keyed by its id.
        connect(client, &U7VideoHttpCallAsync::imageAgentTaskPageAnswered, this,
                [this](const QString& requestId, int code, const QString& message,
                       const std::vector<PictureAgentTaskList>& tasks) {
                    std::vector<PictureAgentGroupList> records;
                    for (const PictureAgentTaskList& task : tasks)
                        records.push_back({QString::number(task.id), m_recordType, {task}});
                    onPageAnswered(requestId, code, message, records);
                });
    } else {
        connect(client, &U7VideoHttpCallAsync::imageAgentGroupPageAnswered, this, &RecordPopup2::onPageAnswered);
    }
    // An expired login is answered through this alone: the request that is out will never come back.
    connect(client, &U7VideoHttpCallAsync::httpError, this, [this](int code, const QString& /*message*/) {
        if (m_pending.isEmpty() || !cloud::IsLoginExpired(code))
            return;
        m_pending.clear();
        RemoveLoading();
        AddNote(tr("获取生成记录失败！"));
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &RecordPopup2::loadMoreContent);
    DownloadTaskManager* queue = DownloadTaskManager::getInstance();
    const auto ended = [this](const QString& id, int code, const QString& message) {
        const auto found = m_downloads.find(id);
        if (found == m_downloads.end())
            return;
        const QString key = found->second;
        m_downloads.erase(found);
        onDownloadFinished(code, message, key);
    };
    connect(queue, &DownloadTaskManager::taskFinished, this,
            [ended](const QString& id, const QString& /*url*/, const QString& savePath, const QVariant& /*data*/) {
                ended(id, 0, savePath);
            });
    connect(queue, &DownloadTaskManager::taskFailed, this,
            [ended](const QString& id, const QString& error, const QVariant& /*data*/) { ended(id, -1, error); });
    connect(queue, &DownloadTaskManager::taskCancelled, this,
            [ended](const QString& id, const QVariant& /*data*/) { ended(id, -1, tr("下载已取消")); });
    loadOnePage();
}

RecordPopup2::~RecordPopup2() = default;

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

void RecordPopup2::setupUi()
{
    setObjectName("recordPopup");
    Theme::SetStyle(this, R"(
        QWidget#recordPopup { background-color: rgba(0, 0, 0, 128); }
        #recordContainer { background: @window; }
        #recordClose { background: @button; border-radius: 4px; color: rgba(255, 255, 255, 0.6); font-size: 18px; }
        #recordClose:hover { background: @line; }
        #timeLabel, #norecordLabel { color: @text; border: none; background: transparent; })");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_container = new QWidget(this);
    m_container->setObjectName("recordContainer");
    m_container->setAttribute(Qt::WA_StyledBackground);
    row->addWidget(m_container);
    auto* column = new QVBoxLayout(m_container);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    auto* close = new QPushButton("×", m_container);
    close->setObjectName("recordClose");
    close->setFixedSize(24, 24);
    column->addWidget(close, 0, Qt::AlignRight);
    m_scroll = new U7ScrollArea(m_container);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Theme::SetStyle(m_scroll, "U7ScrollArea { background-color: transparent; border: none; }");
    m_content = new QWidget(m_scroll);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(8);
    m_contentLayout->addStretch();
    m_scroll->setWidget(m_content);
    column->addWidget(m_scroll, 1);
    m_loading = new LoadingWidget(tr("加载历史生成记录中..."), m_container);
    m_loading->setGeometry(0, 100, kWidth, 100);
    m_loading->raise();
    m_loading->show();
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void RecordPopup2::setPopupGeometry(const QRect& panel, const QPoint& topLeft, int height)
{
    setGeometry(topLeft.x() + panel.width() - width(), topLeft.y(), width(), height);
}

QList<ImageResultImage*> RecordPopup2::tiles() const
{
    return m_content->findChildren<ImageResultImage*>();
}

void RecordPopup2::loadOnePage()
{
    // One page at a time, so that pages append in order and a failed one is asked again.
    if (m_noMore || !m_pending.isEmpty())
        return;
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin();
    if (token.isEmpty())
        return;
    const QString requestId = m_requestId + "_" + QString::number(m_pageNumber);
    U7VideoHttpCallAsync* client = U7VideoHttpCallAsync::getInstance();
    const bool sent = m_byTask
                          ? client->getImageAgentTaskPage(m_pageNumber, kPageSize, token, requestId)
                          : client->getImageAgentGroupPage(m_recordType, m_pageNumber, kPageSize, token, requestId);
    if (sent)
        m_pending = requestId;
}

void RecordPopup2::loadMoreContent(int value)
{
    if (value + kNearTheEnd >= m_scroll->verticalScrollBar()->maximum())
        loadOnePage();
}

void RecordPopup2::RemoveLoading()
{
    if (!m_loading)
        return;
    m_loading->hide();
    m_loading->deleteLater();
    m_loading = nullptr;
}

void RecordPopup2::AddNote(const QString& text)
{
    if (!m_note) {
        m_note = new QLabel(m_content);
        m_note->setObjectName("norecordLabel");
        m_note->setAlignment(Qt::AlignCenter);
    }
    m_note->setText(text);
    m_contentLayout->removeWidget(m_note);
    m_contentLayout->addWidget(m_note);
}

void RecordPopup2::onPageAnswered(const QString& requestId, int code, const QString& /*message*/,
                                  const std::vector<PictureAgentGroupList>& groups)
{
    if (requestId != m_pending)
        return;
    m_pending.clear();
    RemoveLoading();
    if (code != 0) {
        AddNote(tr("获取生成记录失败！"));
        return;
    }
    if (m_note && m_note->text() == tr("获取生成记录失败！")) {
        m_contentLayout->removeWidget(m_note);
        m_note->deleteLater();
        m_note = nullptr;
    }
    ++m_pageNumber;
    for (const PictureAgentGroupList& group : groups) {
        if (group.groupType != m_recordType)
            continue;
        auto& results = m_results[group.groupCode];
        InputInfo input;
        for (const PictureAgentTaskList& task : group.tasks) {
            if (task.taskStatus != "Complete")
                continue;
            auto* spacer = new QWidget(m_content);
            spacer->setFixedHeight(16);
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            m_contentLayout->addWidget(spacer);
            if (results.empty()) {
                auto* time = new QLabel(
                    QDateTime::fromMSecsSinceEpoch(task.createAtStamp).toLocalTime().toString("yyyy-MM-dd HH:mm"),
                    m_content);
                time->setObjectName("timeLabel");
                m_contentLayout->addWidget(time);
            }
            for (const QString& url : task.outputImageUrls) {
                if (results.empty())
                    input = {task.userPrompt,    task.outputCount,   task.width,         task.height,
                             task.inputCoverUrl, task.inputImageIds, task.inputImageUrls};
                auto* tile = new ImageResultImage(m_content);
                tile->setFixedHeight(kTileHeight);
                tile->setFailed(false, tr("图片加载中"));
                m_contentLayout->addWidget(tile);
                ++m_tileCount;
                QString path;
                const bool cached = CloudMediaManager::GetInstance().GetSavePath(
                    url, CloudMediaManager::SavePathType::PictureAgent, path);
                if (cached)
                    tile->SetImageFile(path, url);
                const int position = static_cast<int>(results.size());
                connect(tile, &ImageResultImage::imageClicked, this,
                        [this, position, code = group.groupCode] { PreviewImage(position, code); });
                results.push_back({url, path, tile, cached});
                if (cached)
                    continue;
                StartDownload(url, path, group.groupCode);
            }
        }
        m_inputs.try_emplace(group.groupCode, input);
    }
    if (static_cast<int>(groups.size()) < kPageSize) {
        m_noMore = true;
        AddNote(m_tileCount > 0 ? tr("没有更多生成记录") : tr("还没有生成记录"));
    }
}

void RecordPopup2::StartDownload(const QString& url, const QString& path, const QString& key)
{
    const QString id = DownloadTaskManager::getInstance()->addTask(url, path);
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
            entry.tile->SetImageFile(message, entry.url);
            ThumbnailLoader::Instance().Record(entry.url, message);
        }
    }
}

RecordPanel::RecordPanel(const QString& recordType, QWidget* owner)
    : QWidget(owner), m_recordType(recordType), m_owner(owner)
{
    setObjectName("mPanelRecord");
    setFixedWidth(130);
    auto* button = new QPushButton(tr("生成历史"), this);
    button->setObjectName("pushButton_record");
    button->setGeometry(10, 20, 108, 30);
    button->setIcon(QIcon(":/icon/resources/icon/pictureAgent/Record.png"));
    button->setIconSize({16, 16});
    Theme::SetStyle(button, "QPushButton { background: @button; border: none; border-radius: 4px; "
                            "color: rgba(255, 255, 255, 0.6); font-size: 12px; text-align: left; padding-left: 4px; }");
    connect(button, &QPushButton::clicked, this, &RecordPanel::openRecord);
}

void RecordPanel::openRecord()
{
    if (m_popup)
        return;
    m_popup = new RecordPopup2(m_recordType, m_owner);
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_popup, &QObject::destroyed, this, [this] { m_popup = nullptr; });
    connect(m_popup, &RecordPopup2::regenerate, this, &RecordPanel::regenerate);
    placePopup();
    m_popup->show();
    m_popup->raise();
}

void RecordPanel::placePopup()
{
    if (m_popup)
        m_popup->setPopupGeometry(geometry(), geometry().topLeft(), height());
}
