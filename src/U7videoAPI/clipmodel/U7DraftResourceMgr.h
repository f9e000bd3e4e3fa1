#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <set>

class QObject;
class U7Material;

/// The open draft's media folder, and paths relative to the draft. Process-wide; safe on any thread.
class U7DraftResourceMgr {
public:
    static U7DraftResourceMgr& GetInstance();

    /// The editing facade hands its project path on; empty while no draft is open.
    void SetProjectPath(const QString& folder);
    QString GetProjectPath() const;
    /// "Medias" in the draft, created when missing; empty without a draft or when it cannot be made.
    QString GetDraftResourceDir() const;

    /// A copy of the file in the media folder, or `path` when none could be made. An equal file of that name is
    /// reused; a different one keeps its name and the copy takes another.
    QString ToDraftResource(const QString& path) const;
    /// The path that a new clip should use: local media stay where they are, cloud media are fetched and copied. Waits
    /// for a download of the cloud media cache without running events: on the GUI thread, FetchDraftResource.
    QString ToDraftResource(const U7Material* material) const;
    /// The same path without the wait: `then` gets it at once when the file is at hand, or else once the cache's
    /// download has ended (the address after a failure or its limit), in `context`'s thread, unless `context` has gone
    /// first. GUI thread.
    void FetchDraftResource(const U7Material* material, QObject* context,
                            std::function<void(const QString& path)> then) const;

    /// Whether the file is a copy that the open draft took, since it was opened, of a file of the cloud's library or of
    /// the user's cloud space (a material with a resource id): one that can be fetched again, unlike a result made for
    /// the user, such as a generated video, whose material names no resource.
    bool IsFetchedCopy(const QString& path) const;

    /// A path inside the draft becomes relative to it; addresses and other paths stay.
    QString AbsoluteToRelativePath(const QString& path) const;
    QString RelativeToAbsolutePath(const QString& path) const;

private:
    /// What a clip of the cloud file at `address` uses, given the cache's copy of it (empty when it has none).
    /// `fetchable` tells a file that can be fetched again (`IsFetchedCopy`).
    QString DraftCopyOf(const QString& address, const QString& cached, bool fetchable) const;
    /// ToDraftResource, with the copy named `name` (the file's own name when empty).
    QString CopyIntoDraft(const QString& path, const QString& name) const;

    mutable std::mutex m_mutex;
    QString m_projectPath;
    /// Those of `IsFetchedCopy`, as absolute paths; forgotten when the draft changes.
    mutable std::set<QString> m_fetchedCopies;
};
