#include "text/font/SystemFontList.h"

#include "PlatformOpen.h"

#include "AtomicFile.h"
#include "text/U7FontDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

/// Raised whenever what a face is registered under would be read otherwise, so that a list of before is read anew.
constexpr int kVersion = 1;
constexpr qint64 kAbsent = -1;
/// The latest time that a list may hold, in milliseconds: 2^53, past which a double holds no longer every whole number.
constexpr double kLatestTime = 9'007'199'254'740'992.0;
/// Far above the list of any machine's fonts (a few hundred bytes a face): a larger file is not one of ours.
constexpr qint64 kMostListBytes = 64 << 20;

constexpr QLatin1StringView kVersionKey("version");
constexpr QLatin1StringView kFoldersKey("folders");
constexpr QLatin1StringView kFacesKey("faces");
constexpr QLatin1StringView kFamilyKey("family");
constexpr QLatin1StringView kReferenceKey("reference");
constexpr QLatin1StringView kLanguagesKey("languages");

qint64 Modified(const QFileInfo& folder)
{
    return folder.lastModified().toMSecsSinceEpoch();
}

/// A file written over where it lies leaves its folder's time as it was, and a copy that keeps the times of its
/// source sets the file's own modification time back; the time of its last change of any kind moves either way.
qint64 Changed(const QFileInfo& file)
{
    return file.metadataChangeTime().toMSecsSinceEpoch();
}

std::optional<FontFolderTimes> TimesOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    FontFolderTimes times;
    const QJsonObject folders = value.toObject();
    for (auto folder = folders.begin(); folder != folders.end(); ++folder) {
        // A time is a whole number of milliseconds that a double holds exactly, or the mark of an absent root: any
        // other number (a fraction, one beyond the range of a time, not a number) is of a damaged list.
        const double time = folder->isDouble() ? folder->toDouble() : std::nan("");
        if (!(time == static_cast<double>(kAbsent) || (time >= 0 && time <= kLatestTime)) || time != std::floor(time))
            return std::nullopt;
        times.insert(folder.key(), static_cast<qint64>(time));
    }
    return times;
}

std::optional<SystemFace> FaceOf(const QJsonValue& value)
{
    const QJsonObject face = value.toObject();
    const QJsonValue family = face.value(kFamilyKey);
    const QJsonValue reference = face.value(kReferenceKey);
    const QJsonValue languages = face.value(kLanguagesKey);
    if (!family.isString() || family.toString().isEmpty() || !reference.isString() || reference.toString().isEmpty() ||
        !languages.isArray())
        return std::nullopt;
    SystemFace read{family.toString(), reference.toString(), {}};
    for (const QJsonValue& language : languages.toArray()) {
        if (!language.isString())
            return std::nullopt;
        read.languages << language.toString();
    }
    return read;
}

} // namespace

namespace SystemFontList {

FontFolderTimes FolderTimes(const QStringList& roots)
{
    FontFolderTimes times;
    for (const QString& root : roots) {
        const QFileInfo rootInfo(root);
        const QString rootPath = QDir::cleanPath(rootInfo.absoluteFilePath());
        // A folder already seen below another root has been walked with it.
        if (times.contains(rootPath))
            continue;
        times.insert(rootPath, rootInfo.isDir() ? Modified(rootInfo) : kAbsent);
        if (!rootInfo.isDir())
            continue;
        // Linked folders too: the system's configuration follows them, and watching a folder more costs nothing. The
        // files as well as the folders: the scan reads what a file holds now, whatever its folder's time says.
        QDirIterator walk(root, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                          QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (walk.hasNext()) {
            const QFileInfo entry = walk.nextFileInfo();
            times.insert(QDir::cleanPath(entry.absoluteFilePath()), entry.isDir() ? Modified(entry) : Changed(entry));
        }
    }
    return times;
}

std::optional<std::vector<SystemFace>> Read(const QString& file, const FontFolderTimes& times)
{
    QFile stored(file);
    if (!platform::OpenForReading(stored) || stored.size() > kMostListBytes)
        return std::nullopt;
    const QJsonObject list = QJsonDocument::fromJson(stored.readAll()).object();
    if (list.value(kVersionKey).toInt() != kVersion || TimesOf(list.value(kFoldersKey)) != times ||
        !list.value(kFacesKey).isArray())
        return std::nullopt;
    std::vector<SystemFace> faces;
    for (const QJsonValue& value : list.value(kFacesKey).toArray()) {
        std::optional<SystemFace> face = FaceOf(value);
        if (!face)
            return std::nullopt;
        // The scan reads only files below the watched folders, each of which the times hold: a face of any other file
        // was not written by it.
        QString path;
        SplitFontFaceIndex(face->reference, path);
        if (!times.contains(QDir::cleanPath(path)))
            return std::nullopt;
        faces.push_back(std::move(*face));
    }
    return faces;
}

bool Write(const QString& file, const FontFolderTimes& times, const std::vector<SystemFace>& faces)
{
    QJsonObject folders;
    for (auto folder = times.begin(); folder != times.end(); ++folder)
        folders.insert(folder.key(), folder.value());
    QJsonArray faceList;
    for (const SystemFace& face : faces) {
        faceList.append(QJsonObject{{kFamilyKey, face.family},
                                    {kReferenceKey, face.reference},
                                    {kLanguagesKey, QJsonArray::fromStringList(face.languages)}});
    }
    const QJsonObject list{{kVersionKey, kVersion}, {kFoldersKey, folders}, {kFacesKey, faceList}};
    return QDir().mkpath(QFileInfo(file).path()) &&
           AtomicFile::Write(file, QJsonDocument(list).toJson(QJsonDocument::Compact));
}

} // namespace SystemFontList
