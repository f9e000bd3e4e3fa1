#include "editor/CloudMediaNotice.h"

#include "clipmodel/CloudMediaManager.h"
#include "kit/Prompts.h"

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
    // The cache reports on its download thread.
    connect(&CloudMediaManager::GetInstance(), &CloudMediaManager::downloadFailed, this, &CloudMediaNotice::Add,
            Qt::QueuedConnection);
}

void CloudMediaNotice::Add(const QString& address, const QString& name, const QString& reason)
{
    if (m_addresses.contains(address))
        return;
    m_told.removeIf([](const auto& told) { return told.value().since.hasExpired(kRetellAfterMs); });
    if (const auto told = m_told.constFind(address); told != m_told.cend() && told->reason == reason)
        return;
    m_addresses.append(address);
    m_lines.append(tr("%1：%2").arg(name, reason));
    Told& told = m_told[address];
    told.reason = reason;
    told.since.start();
    if (!m_gather.isActive())
        m_gather.start();
}

void CloudMediaNotice::Show()
{
    const QStringList lines = std::exchange(m_lines, {});
    m_addresses.clear();
    if (lines.isEmpty())
        return;
    QStringList named = lines.mid(0, kMostNamed);
    if (lines.size() > kMostNamed)
        named.append(tr("…及另外 %1 个文件").arg(lines.size() - kMostNamed));
    Prompts::Notice(m_window, tr("云端素材下载失败"), tr("以下云端素材未能下载：\n%1").arg(named.join('\n')));
}
