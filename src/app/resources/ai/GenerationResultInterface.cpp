#include "resources/ai/GenerationResultInterface.h"

#include "resources/ItemGrid.h"
#include "shell/U7VideoApp.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int kPollMs = 3000;

} // namespace

GenerationResultInterface::GenerationResultInterface(QWidget* parent)
    : QWidget(parent), m_updateTimer(new QTimer(this)), m_immediateTimer(new QTimer(this))
{
    m_updateTimer->setInterval(kPollMs);
    m_immediateTimer->setSingleShot(true);
    for (const QTimer* timer : {m_updateTimer, m_immediateTimer})
        connect(timer, &QTimer::timeout, this, &GenerationResultInterface::onUpdateTimeout);
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::loginSuccess, this, [this](const QString& name) {
        if (name.isEmpty())
            ClearResult();
    });
}

void GenerationResultInterface::LayOut(QLabel* heading, ItemGrid* grid)
{
    heading->setContentsMargins(11, 2, 12, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(5);
    layout->addWidget(heading);
    layout->addWidget(grid, 1);
}

void GenerationResultInterface::ClearResult()
{
    m_updateTimer->stop();
    m_pendingIds.clear();
}

void GenerationResultInterface::AddNewItems(const QList<QString>& ids, bool immediate, bool /*append*/)
{
    m_pendingIds.insert(ids.begin(), ids.end());
    if (immediate && !m_pendingIds.empty())
        m_immediateTimer->start();
    else
        StartUpdate();
}

void GenerationResultInterface::ItemFinished(const QString& id)
{
    m_pendingIds.erase(id);
    if (m_pendingIds.empty())
        m_updateTimer->stop();
}

void GenerationResultInterface::StartUpdate()
{
    if (!m_pendingIds.empty() && !m_updateTimer->isActive())
        m_updateTimer->start();
}

void GenerationResultInterface::onUpdateTimeout()
{
    onUpdate({m_pendingIds.begin(), m_pendingIds.end()});
    // Whatever came of this poll: one that failed must not be the last.
    StartUpdate();
}
