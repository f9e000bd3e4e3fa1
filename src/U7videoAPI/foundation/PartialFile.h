#pragma once

#include <QString>

/// A temporary name beside a file's final place, for writers that want a path and not a device (FFmpeg, downloads).
/// The final path never holds an unfinished file: what was written is removed unless it is committed.
class PartialFile {
public:
    explicit PartialFile(const QString& finalPath);
    ~PartialFile();
    Q_DISABLE_COPY_MOVE(PartialFile)

    /// Has the suffix of the final path. Nothing exists there yet.
    QString Path() const { return m_path; }
    /// Gives the file its final name, replacing what is there.
    [[nodiscard]] bool Commit();

private:
    QString m_finalPath;
    QString m_path;
};
