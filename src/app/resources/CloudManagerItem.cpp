#include "resources/CloudManagerItem.h"

#include "PartialFile.h"
#include "clipmodel/CloudMediaManager.h"
#include "editing/U7Cutter.h"
#include "foundation/U7DownloadThread.h"
#include "foundation/U7FileUtility.h"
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
    m_failed = false;
    m_download = new U7DownloadThread(this);
    connect(m_download, &U7DownloadThread::progressChanged, this, [this](qint64 received, qint64 total) {
        m_percent = total > 0 ? static_cast<int>(received * 100 / total) : 0;
        update();
    });
    connect(m_download, &U7DownloadThread::downloadFinished, this, [this, address, file, partial](bool success) {
        OnDownloaded(success && partial->Commit(), address, file);
    });
    m_download->Download(address, partial->Path());
    update();
}

void CloudManagerItem::OnDownloaded(bool success, const QString& address, const QString& file)
{
    std::exchange(m_download, nullptr)->deleteLater();
    CloudMediaManager& cache = CloudMediaManager::GetInstance();
    if (success)
        cache.AddMediaFile(address, file);
    if (U7Material* material = GetMaterial())
        material->SetLocalFilePath(cache.GetLocalFile(material->GetOriginalFilePath()));
    m_failed = !isClipReady();
    update();
    if (const auto then = std::exchange(m_then, {}); !m_failed)
        then();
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
    // Not into a draft that was opened while the file was on its way.
    const auto draft = [] { return U7Controller::GetCutter().GetProjectPath(); };
    WhenReady([this, draft, asked = draft()] {
        if (draft() == asked)
            ManagerItem::AddToTimeline();
    });
}

void CloudManagerItem::PaintOverlay(QPainter& painter)
{
    ManagerItem::PaintOverlay(painter);
    if (m_download)
        PaintNotice(painter, QString::number(m_percent) + u'%', Theme::kText);
    else if (m_failed)
        PaintNotice(painter, tr("下载失败"), Theme::kDanger);
    // A tile that does not go onto the timeline, such as a presenter to choose, offers no download.
    else if (GetMaterial() && !isClipReady() && CanAddToTimeline() && ShowsDownloadMark())
        painter.drawPixmap(AddIconRect(), QPixmap(":/icon/resources/icon/panel/Download.png"));
}
