#pragma once

#include "LiveClaim.h"

#include <QString>

#include <optional>

/// The program's one record of the files that it is still writing under a name of their own beside their final place:
/// one entry for each part file, in the program's data folder, made before the part file and removed after it, and
/// claimed by its writer for as long as that lives. A writer that is killed leaves its entry, and the next writer, or
/// the next start of the program, removes the part files of the entries whose writer has ended, wherever they are. A
/// file that no entry names is never touched, however like a part file it looks. Owned by the writer's thread.
class PartialFileRecord {
public:
    /// Enters `partPath`, before anything is there. A data folder that cannot hold the entry leaves the part file
    /// unrecorded: a killed writer's file then stays where it is.
    explicit PartialFileRecord(const QString& partPath);
    /// Removes the entry; the part file must be gone by then.
    ~PartialFileRecord();
    Q_DISABLE_COPY_MOVE(PartialFileRecord)

    bool IsEntered() const { return !m_entry.isEmpty(); }

    /// A new name for a part file beside `finalPath`, with its suffix, so that a writer that goes by the suffix
    /// (FFmpeg) writes the right kind of file. Nothing is there yet.
    static QString NewPartPath(const QString& finalPath);

    /// Removes what the writers that have ended left: each part file, and then its entry; with a `folder`, only the
    /// part files in it. A live writer, in this program or another, keeps its file and its entry.
    static void RemoveAbandoned(const QString& folder = {});

private:
    QString m_entry;
    /// Taken before the entry is written and given up after it is removed, so that no one sees the entry unclaimed
    /// while its writer lives.
    std::optional<LiveClaim> m_claim;
};
