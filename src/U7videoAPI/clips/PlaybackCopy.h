#pragma once

#include "clipmodel/ParamMap.h"

#include <QString>
#include <QStringList>

#include <set>

/// A file that a video clip plays in place of its material, such as a reversed or an enhanced copy. It belongs in a
/// folder of its kind among the draft's media, and is found there again by its name when the draft has moved.
class PlaybackCopy {
public:
    /// `kind` names the folder and begins the parameter keys.
    explicit PlaybackCopy(QString kind) : m_kind(std::move(kind)) {}

    const QString& Path() const { return m_path; }
    bool Exists() const;
    bool IsFile(const QString& path) const;
    /// An empty path forgets the copy.
    void SetPath(const QString& path);

    /// Copies a file into the draft's folder and gives the path to use: the file's own when that is not possible.
    QString CopyIntoDraft(const QString& path) const;
    /// Does so with the file in use, and uses the copy from then on.
    void KeepInDraft();
    /// Where the copy may be, the stored path first.
    QStringList Candidates() const;
    /// Adds every form of path under which the draft may hold the copy.
    void ListDraftFiles(std::set<QString>& files) const;

    void GetParameters(ParamMap& params, bool onlyIfChanged) const;
    void SetParameters(const ParamMap& params);

    /// For stream records, which store the name apart from the path.
    const QString& StoredName() const { return m_name; }
    void SetStoredName(const QString& name) { m_name = name; }

private:
    QString FileName() const;
    QString Folder() const;
    QString PathInDraft() const;

    QString m_kind;
    QString m_path;
    QString m_name;
};
