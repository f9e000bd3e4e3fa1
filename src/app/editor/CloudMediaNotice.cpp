#include "editor/CloudMediaNotice.h"

#include "clipmodel/CloudMediaManager.h"
#include "foundation/U7FileUtility.h"
#include "kit/Prompts.h"
#include "session/U7ProjectManager.h"

#include <QWidget>

namespace {

/// Within this, the same failure of an address is not told again.
constexpr qint64 kRetellAfterMs = 60'000;

} // namespace

CloudMediaNotice::CloudMediaNotice(QWidget* window) : QObject(window), m_window(window)
{
    m_gather.setSingleShot(true);
    m_gather.setInterval(kGatherMs);
    connect(&m_gather, &QTimer::timeout, this, &CloudMediaNotice::Show);
    CloudMediaManager& cache = CloudMediaManager::GetInstance();
    // Asked as the open draft's clips want their media, on this thread, before the download can end.
    connect(&cache, &CloudMediaManager::copyAsked, this,
            [this](const QString& address) { m_asked.insert(U7FileUtility::GetFilePathFromUrl(address)); });
    // The cache reports on its download thread.
    connect(&cache, &CloudMediaManager::downloadFailed, this, &CloudMediaNotice::Add, Qt::QueuedConnection);
    // What the closed draft's clips failed to get is no news over the next draft or the start window, whether it failed
    // already or fails later.
    connect(&U7ProjectManager::Instance(), &U7ProjectManager::projectAboutToClose, this, [this] {
        m_gather.stop();
        m_lines.clear();
        m_addresses.clear();
        m_reasons.clear();
        m_asked.clear();
    });
}

void CloudMediaNotice::Add(const QString& address, const QString& name, const QString& reason)
{
    // A download that the closed draft started may end after it, and one that no clip of the open draft asked for (a
    // font's preview, say) is told where it was asked for.
    if (m_addresses.contains(address) || !U7ProjectManager::Instance().IsOpen() ||
        !m_asked.contains(U7FileUtility::GetFilePathFromUrl(address)))
        return;
    m_told.removeIf([](const auto& told) { return told.value().since.hasExpired(kRetellAfterMs); });
    if (const auto told = m_told.constFind(address); told != m_told.cend() && told->reason == reason)
        return;
    m_addresses.append(address);
    m_reasons.append(reason);
    m_lines.append(tr("%1：%2").arg(name, reason));
    if (!m_gather.isActive())
        m_gather.start();
}

void CloudMediaNotice::Show()
{
    const QStringList lines = std::exchange(m_lines, {});
    const QStringList addresses = std::exchange(m_addresses, {});
    const QStringList reasons = std::exchange(m_reasons, {});
    if (lines.isEmpty())
        return;
    // Only what the user has read counts as told.
    for (qsizetype each = 0; each < addresses.size(); ++each) {
        Told& told = m_told[addresses[each]];
        told.reason = reasons[each];
        told.since.start();
    }
    QStringList named = lines.mid(0, kMostNamed);
    if (lines.size() > kMostNamed)
        named.append(tr("…及另外 %1 个文件").arg(lines.size() - kMostNamed));
    Prompts::DraftNotice(m_window, tr("云端素材下载失败"), tr("以下云端素材未能下载：\n%1").arg(named.join('\n')));
}
