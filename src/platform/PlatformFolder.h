#pragma once

#include <QString>

namespace platform {

/// An open folder that stays the same folder when it is renamed or moved away: the names in it are reached through it,
/// not through a path. Owned by one thread at a time.
class FolderHandle {
public:
    /// The folder that holds `filePath`; not valid when it cannot be opened.
    static FolderHandle OfFile(const QString& filePath);

    FolderHandle() = default;
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool IsValid() const { return m_descriptor >= 0; }
    /// Whether `path` still names this folder.
    bool IsAt(const QString& path) const;
    /// Removes the file of that name in it; false when there was none.
    bool Remove(const QString& name) const;
    /// Renames a file in it, replacing what had the new name, and has the folder's new entry written to the disk.
    bool Rename(const QString& from, const QString& to) const;

private:
    explicit FolderHandle(int descriptor) : m_descriptor(descriptor) {}

    int m_descriptor = -1;
};

} // namespace platform
