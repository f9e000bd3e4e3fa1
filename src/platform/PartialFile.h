#pragma once

#include "PartialFileRecord.h"
#include "PlatformFolder.h"

#include <QString>

#include <functional>
#include <memory>

class QFile;

/// A file not yet whole: a name of its own beside the file's final place (".partial-", 32 hexadecimal digits and the
/// final suffix), entered in the program's one record of such files (`PartialFileRecord`), for every writer that wants
/// a path (FFmpeg, downloads) or a device (`AtomicFile`). The final path never holds an unfinished file: what was
/// written is removed unless it is committed, and a commit renames it over any earlier file in one step, so that a
/// crash at any moment leaves either the old file or the new one. A writer that is killed cannot remove its file; the
/// next writer, or the next start of the program, does, through the record, once no live writer holds its entry. Files
/// that the record does not name are never touched, however like a part file they look. Owned by the writer's thread.
class PartialFile {
public:
    /// The mode that a committed file is given.
    enum class Mode : bool {
        /// The user's usual mode for a new file (0666 less the umask), whatever the writer made it with.
        Usual,
        /// As the writer left it, for one that gives the file the mode of the file it replaces.
        Kept,
    };

    explicit PartialFile(const QString& finalPath);
    ~PartialFile();
    Q_DISABLE_COPY_MOVE(PartialFile)

    /// Removes what killed writers left in `folder`, as the next writer anywhere would; for a start of the program.
    static void RemoveAbandoned(const QString& folder);
    /// Removes "name.part" files that writers of earlier versions left beside the file it was to become, which no
    /// record names. Only for a folder that the program alone writes into, since anywhere else such a name may be
    /// someone's own file; `isKnown` spares a file that the folder's owner has finished under that name.
    static void RemoveUnclaimedParts(const QString& folder,
                                     const std::function<bool(const QString& path)>& isKnown = {});

    /// Has the suffix of the final path. Nothing exists there until the writer makes it.
    QString Path() const { return m_path; }
    QString FinalPath() const { return m_finalPath; }
    /// Makes the file at Path() and opens it for writing; null, with the system's words in `error`, when it cannot be
    /// made. The file is still this object's: it goes unless it is committed.
    std::unique_ptr<QFile> Open(QString* error = nullptr) const;

    /// Gives the file its final name in one rename, replacing what is there. False when the file was not made, or the
    /// folder is no longer at its path (renamed or moved away while the file was written): the file then stays
    /// unfinished, and goes with this object.
    [[nodiscard]] bool Commit(Mode mode = Mode::Usual);
    /// As Commit, for a writer that learns the final name only at the end (a download named by its last address):
    /// `finalPath` must be in the same folder.
    [[nodiscard]] bool CommitAs(const QString& finalPath, Mode mode = Mode::Usual);

    /// The user's usual mode for a new file: 0666 less the process's umask.
    static unsigned UsualMode();

private:
    QString m_finalPath;
    QString m_path;
    /// Made before the file, and removed after it.
    PartialFileRecord m_record;
    /// The file goes from the folder wherever it has gone meanwhile.
    platform::FolderHandle m_folder;
    bool m_committed = false;
};
