#pragma once

#include <QString>

#include <mutex>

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
    /// The path that a new clip should use: local media stay where they are, cloud media are fetched and copied.
    QString ToDraftResource(const U7Material* material) const;

    /// A path inside the draft becomes relative to it; addresses and other paths stay.
    QString AbsoluteToRelativePath(const QString& path) const;
    QString RelativeToAbsolutePath(const QString& path) const;

private:
    mutable std::mutex m_mutex;
    QString m_projectPath;
};
