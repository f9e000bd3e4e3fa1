#include "ai/fission/FissionRecordPopup.h"

#include "ai/fission/FissionLogin.h"
#include "ai/fission/VideoResultItem.h"
#include "api/CloudRecords.h"
#include "api/U7VideoHttpCallAsync.h"
#include "clipmodel/CloudMediaManager.h"
#include "foundation/BackgroundDownloadTask.h"
#include "foundation/BackgroundTaskManager.h"
#include "kit/Theme.h"
#include "shell/controls/LoadingWidget.h"
#include "shell/controls/U7ScrollArea.h"
#include "transport/ReplyEnvelope.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 300;
constexpr int kTileHeight = 180;
constexpr int kNearTheEnd = 100;
constexpr char kComplete[] = "Complete";

} // namespace

FissionRecordPopup::FissionRecordPopup(const QString& kind, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_requestId(QStringLiteral("FissionRecordPopup_%1").arg(s_popups++))
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(kWidth);
    setupUi();
    loadOnePage();
    U7VideoHttpCallAsync* client = U7VideoHttpCallAsync::getInstance();
    connect(client, &U7VideoHttpCallAsync::fissionGenerateListAnswered, this,
            &FissionRecordPopup::onGetFissionGenerateListFinished);
    // An expired login is answered through this alone: the page that is out will never come back.
    connect(client, &U7VideoHttpCallAsync::httpError, this, [this](int code, const QString& /*message*/) {
        if (m_pending.isEmpty() || !cloud::IsLoginExpired(code))
            return;
        m_pending.clear();
        RemoveLoading();
        ShowNote(tr("获取生成记录失败！"));
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &FissionRecordPopup::loadMoreContent);
}

FissionRecordPopup::~FissionRecordPopup() = default;

void FissionRecordPopup::setupUi()
{
    setObjectName("recordPopup");
    Theme::SetStyle(this, R"(
        QWidget#recordPopup { background-color: rgba(0, 0, 0, 128); }
        #recordPanel { background: @agentPanel; }
        #recordClose { background: transparent; border: none; color: @dimText; font-size: 18px; }
        #recordClose:hover { color: @text; }
        #recordScroll, #recordList { background: transparent; border: none; }
        #timeLabel { color: @text; font-size: 12px; background: transparent; }
        #norecordLabel { color: @text; font-size: 14px; background: transparent; })");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_panel = new QWidget(this);
    m_panel->setObjectName("recordPanel");
    m_panel->setAttribute(Qt::WA_StyledBackground);
    row->addWidget(m_panel);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(10);
    auto* close = new QPushButton(QStringLiteral("×"), m_panel);
    close->setObjectName("recordClose");
    close->setFixedSize(24, 24);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    column->addWidget(close, 0, Qt::AlignRight);

    m_scroll = new U7ScrollArea(m_panel);
    m_scroll->setObjectName("recordScroll");
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(m_scroll);
    m_list->setObjectName("recordList");
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    // A short list sits at the bottom.
    m_listLayout->addStretch();
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll, 1);

    m_loading = new LoadingWidget(tr("加载历史生成记录中..."), m_panel);
    m_loading->setGeometry(0, 100, kWidth, 100);
    m_loading->raise();
    m_loading->show();
}

void FissionRecordPopup::setPopupGeometry(const QRect& anchor, const QPoint& topLeft, int height)
{
    setGeometry(topLeft.x() + anchor.width() - width(), topLeft.y(), width(), height);
}

QList<FissionResultVideo*> FissionRecordPopup::tiles() const
{
    QList<FissionResultVideo*> shown;
    for (int i = 0; i < m_listLayout->count(); ++i) {
        if (auto* tile = qobject_cast<FissionResultVideo*>(m_listLayout->itemAt(i)->widget()))
            shown.append(tile);
    }
    return shown;
}

void FissionRecordPopup::loadMoreContent(int value)
{
    if (value + kNearTheEnd >= m_scroll->verticalScrollBar()->maximum())
        loadOnePage();
}

void FissionRecordPopup::loadOnePage()
{
    // One page at a time, so that pages append in order, and the page number moves on only with an answer, so that a
    // failed page is asked again.
    if (m_allLoaded || !m_pending.isEmpty())
        return;
    const QString token = FissionUserToken(this);
    if (token.isEmpty()) {
        // Nothing is asked, so nothing would end the wait; a later scroll asks again.
        RemoveLoading();
        ShowNote(tr("请先登录"));
        return;
    }
    const QString requestId = QStringLiteral("%1_%2").arg(m_requestId).arg(m_pageNumber);
    if (U7VideoHttpCallAsync::getInstance()->getUserAiGenerateList(
            QStringLiteral("Video"), QStringLiteral("VideoFission"), m_pageNumber, kPageSize, token, requestId))
        m_pending = requestId;
}

void FissionRecordPopup::RemoveLoading()
{
    if (!m_loading)
        return;
    m_loading->hide();
    m_loading->deleteLater();
    m_loading = nullptr;
}

void FissionRecordPopup::ShowNote(const QString& text)
{
    if (!m_note) {
        m_note = new QLabel(m_list);
        m_note->setObjectName("norecordLabel");
        m_note->setAlignment(Qt::AlignCenter);
    }
    m_note->setText(text);
    m_listLayout->removeWidget(m_note);
    m_listLayout->addWidget(m_note);
    m_note->show();
}

void FissionRecordPopup::onGetFissionGenerateListFinished(const QString& requestId, int code, const QString& /*msg*/,
                                                          const std::vector<VideoFissionTaskList>& list)
{
    if (requestId != m_pending)
        return;
    m_pending.clear();
    RemoveLoading();
    if (code != 0) {
        ShowNote(tr("获取生成记录失败！"));
        return;
    }
    if (m_note) {
        m_listLayout->removeWidget(m_note);
        m_note->hide();
    }
    ++m_pageNumber;
    for (const VideoFissionTaskList& record : list) {
        if (record.generateStatus == QLatin1String(kComplete))
            AddRecord(record);
    }
    // A short page is the last, whatever it held.
    if (static_cast<int>(list.size()) < kPageSize) {
        m_allLoaded = true;
        ShowNote(m_shownCount > 0 ? tr("没有更多生成记录") : tr("还没有生成记录"));
    }
}

void FissionRecordPopup::AddRecord(const VideoFissionTaskList& record)
{
    auto* gap = new QWidget(m_list);
    gap->setFixedSize(15, 16);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_listLayout->addWidget(gap);
    auto* time = new QLabel(
        QDateTime::fromMSecsSinceEpoch(record.createAt).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
        m_list);
    time->setObjectName("timeLabel");
    m_listLayout->addWidget(time);
    auto* tile = new FissionResultVideo(m_list);
    tile->setFixedHeight(kTileHeight);
    tile->setFailed(false, tr("图片加载中"));
    m_listLayout->addWidget(tile);
    ++m_shownCount;

    tile->setProperty("recordId", record.id);

    ResultInfo info{record.outputFileUrl, record.outputCoverUrl, {}, tile, false};
    info.cached = CloudMediaManager::GetInstance().GetSavePath(
        info.coverUrl, CloudMediaManager::SavePathType::VideoAgent, info.coverPath);
    // A record already on show keeps its first entry; its new tile shares that entry's cover.
    const auto [entry, added] = m_records.try_emplace(record.id, info);
    if (entry->second.cached) {
        tile->SetImageFile(entry->second.coverPath, entry->second.videoUrl);
        return;
    }
    if (!added)
        return;
    auto* task = new BackgroundDownloadTask(QString::number(record.id));
    task->setDownloadFile(info.coverUrl, info.coverPath);
    connect(task, &BackgroundTask::taskFinished, this, &FissionRecordPopup::onDownloadFinished, Qt::QueuedConnection);
    BackgroundTaskManager::GetInstance()->RegisterTask(task);
}

void FissionRecordPopup::onDownloadFinished(int code, const QString& pathOrMessage, const QVariant& key)
{
    bool number = false;
    const int id = key.toString().toInt(&number);
    const auto found = m_records.find(id);
    if (!number || found == m_records.end())
        return;
    ResultInfo& info = found->second;
    const bool failed = code != 0 || !key.canConvert<QString>();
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
