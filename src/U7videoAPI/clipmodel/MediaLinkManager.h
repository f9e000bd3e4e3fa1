#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <mutex>
#include <vector>

/// The media files that the open draft refers to but that are gone, with what they were like, so that a replacement
/// can be checked. Process-wide; edited on the GUI thread, safe to ask from any.
class MediaLinkManager : public QObject {
    Q_OBJECT

public:
    static MediaLinkManager& GetInstance();

    /// A path that is known keeps the values it has; one it lacks is taken. A value of 0 or less is one that is not
    /// known.
    void AddLostMaterial(const QString& path, int durationMs, int width, int height);
    void RemoveLostMaterial(const QString& path);
    void Reset();

    bool HasLostMaterial() const;
    bool HasLostMaterial(const QString& path) const;
    /// Sorted.
    std::vector<QString> GetLostMaterials() const;
    /// How long the lost file was as the draft recorded it; 0 when that is not known.
    int LostDurationMs(const QString& path) const;

    /// What a check of a replacement found, the first of these that holds.
    enum class Replacement {
        Matches,
        /// The path is not that of a lost file.
        NotLost,
        OtherKind,
        /// Missing, or not a regular file (a folder, a pipe, a device).
        NotAFile,
        /// A regular file that does not read as its kind.
        Unreadable,
        OtherLength,
        OtherSize,
    };
    /// Whether `candidate` is of the same kind and size as the lost file, and as long to within a second. What is not
    /// known of the lost file is not compared, but the candidate must be a readable file of its kind all the same.
    Replacement CheckReplacement(const QString& lostPath, const QString& candidate) const;
    bool IsFileMatch(const QString& lostPath, const QString& candidate) const
    {
        return CheckReplacement(lostPath, candidate) == Replacement::Matches;
    }
    /// Forgets the lost file and announces its replacement; nothing for an empty `newPath`.
    void FixLostMaterial(const QString& oldPath, const QString& newPath);

Q_SIGNALS:
    void materialRelinked(const QString& oldPath, const QString& newPath);

private:
    struct LostFile {
        int durationMs;
        int width;
        int height;
    };

    mutable std::mutex m_mutex;
    std::map<QString, LostFile> m_lostFiles;
};
