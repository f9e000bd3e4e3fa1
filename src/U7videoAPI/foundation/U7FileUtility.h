#pragma once

#include "DownloadBounds.h"

#include <QString>

#include <cstdint>
#include <string>
#include <utility>

class QImage;

/// Single files, local and remote. Any thread.
namespace U7FileUtility {

/// False for http, https, ftp and sftp addresses.
bool IsLocalPath(const QString& pathOrUrl);
QString GetFileNameFromUrl(const QString& url);
/// Without the dot.
QString GetFileSuffixFromUrl(const QString& url);
/// Authority and path: what identifies a remote file whatever its query.
QString GetFilePathFromUrl(const QString& url);
/// A media file as a box, a log or a message names it: a storage address without its query, fragment and user, which
/// may carry signed fields; a local path as it is.
QString ShownFile(const QString& file);

/// With the dot and in its own case. For a folder, the extension of its last entry.
QString GetFileExtension(const QString& path);
/// The stem (no extension) of the first of name.ext, name(1).ext, ... that is free in the folder.
QString EnsureNoDuplicatedFile(const QString& folder, const QString& fileName);
/// The first of name, name(1), ... that is free in the parent.
QString EnsureNoDuplicatedDir(const QString& parent, const QString& folderName);

/// Copies into a folder, replacing a file of that name. The copy's path, or empty on failure.
QString CopyFile2(const QString& source, const QString& targetFolder);
bool MoveFile(const QString& source, const QString& targetFolder);
/// Removes a file or an empty folder; true when something was removed.
bool RemoveFile(const QString& path);

/// The bytes as they are; empty when the file cannot be opened.
std::string ReadFileToString(const QString& path);
QString readFileToQString(const QString& path);
/// UTF-8. On failure an existing file keeps its contents.
bool writeStringToFile(const QString& path, const QString& text);
/// The length of a UTF-8 file's text in UTF-16 units.
int getFileContentLength(const QString& path);

std::int64_t GetDirectorySize(const QString& folder);
/// Width and height from the header; (0, 0) when the file is no image.
std::pair<int, int> GetImageResolution(const QString& path);

// The calls below block the calling thread until a download thread of their own has ended, within its limits; they
// run no events meanwhile. For a worker: on the GUI thread the window would stand still.

bool DownloadImage(const QString& pathOrUrl, QImage& image);
/// Bounded as a download of `kind`. On failure the target stays as it was, and `failure`, when given, says why, for the
/// user.
bool DownloadFile(const QString& url, const QString& targetPath, DownloadKind kind, QString* failure = nullptr);
/// A local copy of a remote file, downloaded once per folder as one of `kind`; the input when it is local or the
/// download fails, when `failure`, if given, says why. An empty `folder` is set to the shared temporary one.
QString ToLocalFile(const QString& pathOrUrl, QString& folder, DownloadKind kind, QString* failure = nullptr);

/// "1.5 KB", "2.00 MB".
QString FormatByteSize(std::int64_t bytes);

} // namespace U7FileUtility
