#pragma once

#include <QWidget>

#include <set>

class ItemGrid;
class QLabel;
class QTimer;

/// The base of a list of results that are still being made: it polls for all of them together until the last has
/// finished, and forgets them when the user logs out. GUI thread.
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
    void StartUpdate();
    void onUpdateTimeout();

    QTimer* m_updateTimer;
    QTimer* m_immediateTimer;
    std::set<QString> m_pendingIds;
};
