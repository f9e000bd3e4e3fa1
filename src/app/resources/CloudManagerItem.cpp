#include "resources/CloudManagerItem.h"

#include "PartialFile.h"
#include "clipmodel/CloudMediaManager.h"
#include "editing/U7Cutter.h"
#include "foundation/U7DownloadThread.h"
#include "foundation/U7FileUtility.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "shell/U7Controller.h"

#include <QDir>
#include <QPainter>

void CloudManagerItem::SetMaterial(const U7Material* material)
{
    if (!material) {
        clearResources();
        return;
    }
    const U7Material copy = *material;
    updateMaterial(copy.GetType(), copy.GetOriginalFilePath(), copy.GetLabel(), copy.GetSubType(),
                   copy.GetResourceId());
}

bool CloudManagerItem::isClipReady() const
{
    return GetMaterial() && U7FileUtility::IsLocalPath(GetMaterial()->GetFilePath());
}

QMimeData* CloudManagerItem::MakeDragData()
{
    WhenReady([] {});
    return ManagerItem::MakeDragData();
}

void CloudManagerItem::WhenReady(std::function<void()> then)
{
    U7Material* material = GetMaterial();
    if (!material)
        return;
    if (!isClipReady())
        material->SetLocalFilePath(CloudMediaManager::GetInstance().GetLocalFile(material->GetOriginalFilePath()));
    if (isClipReady()) {
        then();
        return;
    }
    m_then = std::move(then);
    m_askedIn = U7Controller::GetCutter().GetProjectPath();
    if (!m_download)
        Download();
}

void CloudManagerItem::Download()
{
    const QString address = GetMaterial()->GetOriginalFilePath();
    const QString file = CloudMediaManager::GetInstance().GetMediaSavePath(GetMaterial());
    QDir().mkpath(QFileInfo(file).path());
    const auto partial = std::make_shared<PartialFile>(file);
    m_percent = 0;
    ShowFailure({});
    m_download = new U7DownloadThread(this);
    connect(m_download, &U7DownloadThread::progressChanged, this, [this](qint64 received, qint64 total) {
        m_percent = total > 0 ? static_cast<int>(received * 100 / total) : 0;
        update();
    });
    connect(m_download, &U7DownloadThread::downloadFinished, this,
            [this, address, file, partial](bool success, const QString&, const QString& message) {
                QString failure = success ? QString() : message;
                if (success && !partial->Commit())
                    failure = tr("无法保存文件：%1").arg(QDir::toNativeSeparators(file));
                OnDownloaded(failure, address, file);
            });
    m_download->Download(address, partial->Path(),
                         GetMaterial()->GetType() == ResourceType::Cloudfont ? DownloadKind::Font
                                                                             : DownloadKind::CloudMedium);
    update();
}

void CloudManagerItem::OnDownloaded(const QString& failure, const QString& address, const QString& file)
{
    std::exchange(m_download, nullptr)->deleteLater();
    CloudMediaManager& cache = CloudMediaManager::GetInstance();
    if (failure.isEmpty())
        cache.AddMediaFile(address, file);
    if (U7Material* material = GetMaterial())
        material->SetLocalFilePath(cache.GetLocalFile(material->GetOriginalFilePath()));
    const bool ready = isClipReady();
    const QString reason = ready ? QString() : failure.isEmpty() ? tr("下载失败") : failure;
    ShowFailure(reason);
    if (const auto then = std::exchange(m_then, {}); ready)
        then();
    // The user asked for the file and waits for it: the picture has room for the state alone, so the box says why. One
    // who has closed the draft since waits no more.
    else if (!reason.isEmpty() && U7Controller::GetCutter().GetProjectPath() == m_askedIn)
        Prompts::DraftNotice(this, tr("下载失败"), GetText().isEmpty() ? reason : tr("%1：%2").arg(GetText(), reason));
}

void CloudManagerItem::ShowFailure(const QString& failure)
{
    m_failure = failure;
    // The picture has room for the state alone; its reason goes below the name in the tile's tool tip.
    const QString name = GetText().isEmpty() ? QString() : "<nobr>" + GetText().toHtmlEscaped() + "</nobr>";
    const QString reason = failure.toHtmlEscaped();
    setToolTip(failure.isEmpty() ? name : name.isEmpty() ? reason : name + "<br>" + reason);
    setAccessibleDescription(failure);
    update();
}

void CloudManagerItem::Preview()
{
    // The user may have asked the monitor for something else while the file was on its way.
    const auto lastSwitch = [] { return U7Controller::GetU7Controller()->GetLastSwitchTime(); };
    WhenReady([this, lastSwitch, asked = lastSwitch()] {
        if (lastSwitch() == asked && isVisible())
            ManagerItem::Preview();
    });
}

void CloudManagerItem::AddToTimeline()
{
    // Not into a draft that was opened while the file was on its way, and where the play head stood when the user
    // asked, who may have moved it since.
    const auto draft = [] { return U7Controller::GetCutter().GetProjectPath(); };
    WhenReady([this, draft, asked = draft(), at = U7Controller::GetCutter().GetCurTime()] {
        if (draft() == asked)
            AddToTimelineAt(at);
    });
}

void CloudManagerItem::PaintOverlay(QPainter& painter)
{
    ManagerItem::PaintOverlay(painter);
    if (m_download)
        PaintNotice(painter, QString::number(m_percent) + u'%', Theme::kText);
    else if (!m_failure.isEmpty())
        PaintNotice(painter, tr("下载失败"), Theme::kDanger);
    // A tile that does not go onto the timeline, such as a presenter to choose, offers no download.
    else if (GetMaterial() && !isClipReady() && CanAddToTimeline() && ShowsDownloadMark())
        painter.drawPixmap(AddIconRect(), QPixmap(":/icon/resources/icon/panel/Download.png"));
}
