#pragma once

#include "kit/CloudJob.h"

#include <QWidget>

#include <set>

class ItemGrid;
class QLabel;

/// The base of a list of results that are still being made: it polls for all of them together, every
/// `CloudJobTimes::ResultListPoll`, until the last has finished, and forgets them when the user logs out. The poll
/// has no limit: each generation ends in the service's own time, and the list polls no more once none is pending.
/// GUI thread.
class GenerationResultInterface : public QWidget {
    Q_OBJECT
public:
    explicit GenerationResultInterface(QWidget* parent = nullptr);

    virtual void ClearResult();
    /// For the form, when it has submitted something.
    virtual void NewItemStartGenerate() {}

protected:
    /// Makes the ids pending. With `immediate`, the first poll is in the next pass of the event loop.
    /// `append` is for a list that keeps an order.
    virtual void AddNewItems(const QList<QString>& ids, bool immediate, bool append);
    /// The id needs no more polling.
    void ItemFinished(const QString& id);
    /// Asks how the pending ids are getting on.
    virtual void onUpdate(const QList<QString>& ids) = 0;

    /// Fills the widget with that heading above those tiles.
    void LayOut(QLabel* heading, ItemGrid* grid);

private:
    /// Polls at the period while an id is pending.
    void StartUpdate();
    /// The one job of the list's poll, started paused the first time it is needed; it runs until the list goes.
    CloudJob<>& Poll();

    CloudJob<> m_poll{this};
    std::set<QString> m_pendingIds;
};
