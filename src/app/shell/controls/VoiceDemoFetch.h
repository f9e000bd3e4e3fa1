#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class DownloadTaskManager;

/// Brings the demos of a voice list to local files for their players, so that no player is given an address on the
/// network: a player opens its source on the window's thread, where a server that does not answer would hold the
/// window. A demo that the cloud media cache holds, or a local file, is there at once; any other is downloaded by the
/// download queue, bounded as a sound that a service made, into the process's temporary folder, and kept there for as
/// long as this lives. One demo is on its way at a time: asking for another cancels the earlier one. Owned by the list;
/// GUI thread.
class VoiceDemoFetch : public QObject {
    Q_OBJECT

public:
    /// With the local file, or with the words for the user of why there is none, or with neither when another demo
    /// was asked for in its place.
    using Done = std::function<void(const QString& localFile, const QString& failure)>;

    explicit VoiceDemoFetch(QObject* parent = nullptr);
    /// Cancels the demo on its way and removes the demos it downloaded.
    ~VoiceDemoFetch() override;

    /// Calls `done` once, at once or when the download has ended, unless Cancel comes first or `requester` is gone.
    void Fetch(const QString& address, QObject* requester, Done done);
    /// Cancels the demo on its way when `requester` asked for it; its `done` is not called.
    void Cancel(const QObject* requester);
    /// Drops the downloaded demo of the address, so that the next Fetch downloads it again: for one that did not play.
    void Forget(const QString& address);
    /// Whether the demo that `requester` asked for is on its way.
    bool IsFetching(const QObject* requester) const;

private:
    struct Pending {
        QString taskId;
        QString address;
        QString path;
        QPointer<QObject> requester;
        Done done;
    };

    /// The file of an address that needs no download; empty when it needs one.
    QString Present(const QString& address) const;
    /// Ends the pending download, if it is that task, and tells its requester.
    void Ended(const QString& taskId, bool fetched, const QString& failure);
    /// Forgets the pending download, cancelling it in the queue.
    std::optional<Pending> Drop();

    QPointer<DownloadTaskManager> m_downloads;
    std::optional<Pending> m_pending;
    /// The downloaded demos, by address.
    QHash<QString, QString> m_kept;
    /// The files of the downloads that were cancelled, by task, until they report their end.
    QHash<QString, QString> m_dropped;
};
