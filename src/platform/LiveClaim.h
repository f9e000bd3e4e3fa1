#pragma once

#include <QString>

#include <functional>
#include <memory>

class QDir;

namespace platform {
class FileLock;
}

/// Says that whoever made the thing at a path is still alive: a lock beside it ("name.lock") that its owner holds for
/// as long as it lives, and that the system takes back from an owner that is killed. Another program, or a later start
/// of this one, can then tell what a killed owner left from what a live one is still using, and remove only the former.
/// Age says nothing here: an export of a long film holds its claim for hours. Owned by one thread at a time.
class LiveClaim {
public:
    /// Claims `path`, whether or not anything is there yet; fails when a live owner, in this program or another,
    /// holds the claim, or when the folder cannot hold it (missing, read-only).
    explicit LiveClaim(const QString& path);
    /// Gives the claim up.
    ~LiveClaim();
    Q_DISABLE_COPY_MOVE(LiveClaim)

    bool IsHeld() const { return m_lock != nullptr; }

    /// The lock file of the claim on `path`, for one who knows that its owner has ended.
    static QString FileOf(const QString& path);

    /// For each thing in `folder` whose name matches the wildcard `pattern` and whose claim no live owner holds:
    /// claims it, lets `remove` remove it and gives the claim up. What has no claim is left alone.
    static void RemoveAbandoned(const QDir& folder, const QString& pattern,
                                const std::function<void(const QString& path)>& remove);

private:
    std::unique_ptr<platform::FileLock> m_lock;
};
