#pragma once

#include "PlatformFolder.h"
#include "foundation/LiveClaim.h"
#include "foundation/PartialFileRecord.h"

#include <QString>

#include <functional>
#include <optional>

/// A temporary name beside a file's final place, for writers that want a path and not a device (FFmpeg, downloads).
/// The final path never holds an unfinished file: what was written is removed unless it is committed.
/// A writer that is killed cannot remove its file, so each one holds a claim on it while it lives, and the next
/// writer into that folder removes the files whose claim nobody holds any more. A live writer, in this program or
/// another, keeps its file.
class PartialFile {
public:
    /// Whether the file is entered in the program's record of part files (`PartialFileRecord`), for a folder that
    /// nobody may write into again, so that the next start clears what a killed writer left there.
    enum class Recorded : bool { No, Yes };

    explicit PartialFile(const QString& finalPath, Recorded recorded = Recorded::No);
    ~PartialFile();
    Q_DISABLE_COPY_MOVE(PartialFile)

    /// Removes what killed writers left in the folder, as the next writer there would; for a start of the program, so
    /// that a folder that nobody writes into again is cleared too.
    static void RemoveAbandoned(const QString& folder);
    /// Removes what writers before the claimed names left: "name.part" beside the file it was to become, which no
    /// claim speaks for. Only for a folder that the program alone writes into, since anywhere else such a name may be
    /// someone's own file; `isKnown` spares a file that the folder's owner has finished under that name.
    static void RemoveUnclaimedParts(const QString& folder,
                                     const std::function<bool(const QString& path)>& isKnown = {});

    /// Has the suffix of the final path. Nothing exists there yet.
    QString Path() const { return m_path; }
    /// Gives the file its final name, replacing what is there. False when the folder is no longer at its path (renamed
    /// or moved away while the file was written): the file then stays unfinished, and goes with this object.
    [[nodiscard]] bool Commit();

private:
    QString m_finalPath;
    QString m_path;
    /// Made before the claim and the file, and removed after them.
    std::optional<PartialFileRecord> m_record;
    /// The file and its claim go from the folder wherever it has gone meanwhile.
    platform::FolderHandle m_folder;
    /// Taken before the file exists, so that no other writer ever sees the file without it. A folder where the claim
    /// cannot be made (missing, read-only) cannot hold the file either.
    LiveClaim m_claim;
};
