#pragma once

#include "project/IAssetObserver.h"

#include <QObject>
#include <QStringList>

class WorkQueue;

/// Enters files into the libraries for one page. They are checked off the GUI thread and entered one at a time, so
/// that the window stays alive through a long import.
class MediaImporter : public QObject {
    Q_OBJECT
public:
    MediaImporter(AssetUIPageType page, QObject* parent);

    /// The kind of file that the page takes; None when it takes all three.
    ResourceType Kind() const;
    /// A folder stands for the media files in it.
    void Import(const QStringList& paths);
    /// Forgets the files that have not been entered yet.
    void Cancel();

Q_SIGNALS:
    /// At the end of an import: the files that are damaged or of the wrong kind.
    void refused(const QStringList& paths);

private:
    bool Takes(const QString& path) const;
    void CheckNext();

    AssetUIPageType m_page;
    WorkQueue* m_checker;
    QStringList m_waiting;
    QStringList m_refused;
    /// Counts the cancellations, so that a check that was under way during one is ignored.
    int m_round = 0;
};
