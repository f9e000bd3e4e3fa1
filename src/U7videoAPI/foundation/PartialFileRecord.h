#pragma once

#include "foundation/LiveClaim.h"

#include <QString>

#include <optional>

/// Where this program's writers keep part files in folders that it does not clear by itself, such as an export into a
/// folder of the user's choice: one entry for each part file, in the program's data folder, made before the part file
/// and removed after it, and claimed by its writer for as long as that lives. A writer that is killed leaves its entry,
/// and the next start of the program, or the next writer that keeps an entry, removes the part files of the entries
/// whose writer has ended, wherever they are. A file that no entry names is never touched, however like a part file it
/// looks. Owned by the writer's thread.
class PartialFileRecord {
public:
    /// Enters `partPath`, before anything is there. A data folder that cannot hold the entry leaves the part file
    /// unrecorded, and to the next writer into its own folder.
    explicit PartialFileRecord(const QString& partPath);
    /// Removes the entry; the part file must be gone by then.
    ~PartialFileRecord();
    Q_DISABLE_COPY_MOVE(PartialFileRecord)

    /// Removes what the writers that have ended left: each part file and its claim, and then their entry. A live
    /// writer, in this program or another, keeps its file and its entry.
    static void RemoveAbandoned();

    /// Removes a part file of a writer that has ended, with what a download into it left beside it. False when the
    /// part file is there still.
    static bool RemovePartFile(const QString& part);

private:
    QString m_entry;
    /// Taken before the entry is written and given up after it is removed, so that no one sees the entry unclaimed
    /// while its writer lives.
    std::optional<LiveClaim> m_claim;
};
