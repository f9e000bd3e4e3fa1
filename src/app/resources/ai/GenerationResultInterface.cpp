/*
 * Keeps the set of generation ids that are still pending and drives one repeating poll for them.
 * AddNewItems fills the set and wakes the poll, a poll hands the ids to the subclass through
 * onUpdate, and ItemFinished takes out those that have ended. Once the set is empty the poll is
 * paused; the results themselves are the subclass's business.
 */
#include "resources/ai/GenerationResultInterface.h"

#include "resources/ItemGrid.h"
#include "shell/U7VideoApp.h"

#include <QBoxLayout>
#include <QLabel>

GenerationResultInterface::GenerationResultInterface(QWidget* parent) : QWidget(parent)
{
    // The lambda runs after construction, so the virtual ClearResult reaches the subclass's
    // override, which empties its own state too. A login with a non-empty name leaves the list as
    // it is.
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
    m_poll.Pause();
    m_pendingIds.clear();
}

void GenerationResultInterface::AddNewItems(const QList<QString>& ids, bool immediate, bool /*append*/)
{
    m_pendingIds.insert(ids.begin(), ids.end());
    if (m_pendingIds.empty())
        return;
    if (immediate)
        Poll().AskNow();
    else
        StartUpdate();
}

void GenerationResultInterface::ItemFinished(const QString& id)
{
    m_pendingIds.erase(id);
    if (m_pendingIds.empty())
        m_poll.Pause();
}

void GenerationResultInterface::StartUpdate()
{
    if (!m_pendingIds.empty())
        Poll().Resume();
}

CloudJob<>& GenerationResultInterface::Poll()
{
    if (m_poll.Running())
        return m_poll;
    m_poll.Start({.poll = CloudJob<>::Poll{.ask =
                                               [this](const QString&, const CloudJob<>::Turn& turn) {
                                                   // The ids are handed over as a copy, so onUpdate may
                                                   // call ItemFinished, which erases from m_pendingIds,
                                                   // while it loops over them.
                                                   onUpdate({m_pendingIds.begin(), m_pendingIds.end()});
                                                   // The answers come to the subclass, which tells the list of
                                                   // each generation.
                                                   turn.StillRunning();
                                                   // Whatever came of this poll: one that failed must not be the
                                                   // last.
                                                   StartUpdate();
                                               },
                                           .period = CloudJobTimes::Get(CloudJobTimes::ResultListPoll),
                                           .paused = true},
                  .name = "result list"});
    return m_poll;
}
