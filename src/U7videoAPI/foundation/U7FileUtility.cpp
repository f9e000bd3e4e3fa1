/*
 * Works on one file or folder per call: splits names out of paths and addresses, finds free names,
 * copies, moves, removes, reads and measures. Copying and moving take the same path: the target
 * folder is created first, an error code is handed from step to step, and the first error ends the
 * work and is logged at the end. No state is kept between calls. Failures come back as an empty
 * value, a zero or false, so an empty file and an unreadable one look alike to callers of the
 * reading functions.
 */
#include "foundation/U7FileUtility.h"

#include "PlatformOpen.h"

#include "AtomicFile.h"
#include "foundation/DirectoryUtility.h"

#include <QDebug>
#include <QDir>
#include <QImageReader>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace U7FileUtility {
namespace {

namespace fs = std::filesystem;

// Binary units: 1 KB is 1024 bytes here.
constexpr std::int64_t kKilobyte = 1 << 10;
constexpr std::int64_t kMegabyte = 1 << 20;
constexpr std::int64_t kGigabyte = 1 << 30;

fs::path NativePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString FileNameOf(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the whole text is the name; a path that ends in a
    // slash gives an empty one.
    return path.mid(path.lastIndexOf('/') + 1);
}

QString ExtensionOfName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    // A dot in first place starts a hidden file's name, not an extension: ".profile" gives
    // nothing, "a.tar.gz" gives ".gz". The name ".." needs its own test, since its last dot is at
    // index 1.
    return dot > 0 && name != ".." ? name.mid(dot) : QString();
}

QString FreeStem(const QString& folder, const QString& stem, const QString& extension)
{
    QString candidate = stem;
    // The extension takes part in the test but not in the result: with a.txt and a(1).txt present,
    // the answer is "a(2)". Nothing is created, so the name stays free only until somebody uses
    // it.
    for (qint64 number = 1; QFileInfo::exists(QDir(folder).filePath(candidate + extension)); ++number)
        candidate = stem + '(' + QString::number(number) + ')';
    return candidate;
}

/// Creates the folder, and names the place there for a file that keeps its name.
QString PlaceIn(const QString& folder, const QString& source, std::error_code& error)
{
    // A folder that already exists is no error. The returned place is of use only while `error` is
    // clear, which both callers test first.
    fs::create_directories(NativePath(folder), error);
    return QDir(folder).filePath(FileNameOf(source));
}

std::error_code CopyReplacing(const QString& source, const QString& target)
{
    // A folder fails here too, so only plain files can be copied.
    if (!QFileInfo(source).isFile())
        return std::make_error_code(std::errc::no_such_file_or_directory);
    // Copying a file into the folder it already lies in ends here as an error, before the file
    // could be replaced by itself.
    if (QFileInfo(source) == QFileInfo(target))
        return std::make_error_code(std::errc::file_exists);
    return AtomicFile::Copy(source, target) ? std::error_code() : std::make_error_code(std::errc::io_error);
}

bool Succeeded(const std::error_code& error, const char* failurePrefix)
{
    // Logs the error, if there is one, and turns it into the caller's yes or no.
    if (error)
        std::cerr << failurePrefix << error.message() << '\n';
    return !error;
}

QByteArray ReadAll(const QString& path, QIODevice::OpenMode mode)
{
    QFile file(path);
    // The reading flag is taken out of the mode, so that only extras such as Text are handed on.
    return platform::OpenForReading(file, mode & ~QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool IsLocalPath(const QString& pathOrUrl)
{
    // Blanks around the address and the case of its scheme don't matter. Whatever has none of the
    // four schemes counts as local, an empty text included.
    const QString text = pathOrUrl.trimmed();
    constexpr std::array kRemoteSchemes{u"http://", u"https://", u"ftp://", u"sftp://"};
    return std::ranges::none_of(kRemoteSchemes,
                                [&](QStringView scheme) { return text.startsWith(scheme, Qt::CaseInsensitive); });
}

QString ShownFile(const QString& file)
{
    // Local paths leave before QUrl sees them: it would take a '#' or '?' in a file name for the
    // start of a fragment or query and cut the name there.
    if (IsLocalPath(file))
        return file;
    return QUrl(file).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toDisplayString();
}

QString GetFileNameFromUrl(const QString& url)
{
    // Decoding comes before the split, so an encoded slash separates as well: "a%2Fb.mp4" gives
    // "b.mp4", and the name never holds a slash.
    return FileNameOf(QUrl(url).path(QUrl::FullyDecoded));
}

QString GetFileSuffixFromUrl(const QString& url)
{
    return QFileInfo(GetFileNameFromUrl(url)).suffix();
}

QString GetFilePathFromUrl(const QString& url)
{
    const QUrl parsed(url);
    return parsed.authority() + '/' + parsed.path(QUrl::FullyDecoded);
}

QString GetFileExtension(const QString& path)
{
    // This looks at the disk: a path that doesn't exist is treated as a file's name.
    if (!QFileInfo(path).isDir())
        return ExtensionOfName(FileNameOf(path));
    // Subfolders and hidden entries count as well, and the last one in name order decides. An
    // empty folder has no extension.
    const QStringList names = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    return names.isEmpty() ? QString() : ExtensionOfName(names.last());
}

QString EnsureNoDuplicatedFile(const QString& folder, const QString& fileName)
{
    // Folders in front of the name are dropped, and the caller puts the extension back:
    // "x/clip.mp4" gives "clip(1)" when clip.mp4 is taken.
    const QString name = FileNameOf(fileName);
    const QString extension = ExtensionOfName(name);
    return FreeStem(folder, name.chopped(extension.size()), extension);
}

QString EnsureNoDuplicatedDir(const QString& parent, const QString& folderName)
{
    // A folder's name isn't split at its dot: "v1.2" becomes "v1.2(1)".
    return FreeStem(parent, folderName, {});
}

QString CopyFile2(const QString& source, const QString& targetFolder)
{
    std::error_code error;
    const QString target = PlaceIn(targetFolder, source, error);
    if (!error)
        error = CopyReplacing(source, target);
    return Succeeded(error, "文件复制错误: ") ? target : QString();
}

bool MoveFile(const QString& source, const QString& targetFolder)
{
    std::error_code error;
    const QString target = PlaceIn(targetFolder, source, error);
    if (!error)
        fs::rename(NativePath(source), NativePath(target), error);
    // A rename can't cross volumes, so the file is copied and then removed. The assignment in the
    // condition clears the rename's error when the copy succeeds, and the source is removed only
    // then. If that removal fails, the result is false and both files exist. Folders can't take
    // this way, because CopyReplacing refuses them.
    if (error == std::errc::cross_device_link && !(error = CopyReplacing(source, target)))
        fs::remove(NativePath(source), error);
    return Succeeded(error, "文件移动错误: ");
}

bool RemoveFile(const QString& path)
{
    std::error_code error;
    // A path that doesn't exist is no error to fs::remove: the result is false without a log line.
    // A folder that still has entries is an error and is logged.
    const bool removed = fs::remove(NativePath(path), error);
    return Succeeded(error, "文件删除错误: ") && removed;
}

std::string ReadFileToString(const QString& path)
{
    // Straight into the string: a draft of a few hundred clips is large enough for a second copy to show.
    QFile file(path);
    if (!platform::OpenForReading(file))
        return {};
    std::string text(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)), '\0');
    // Cuts off the zeros that the read didn't fill: of 100 bytes expected and 80 read, 80 stay. A
    // failed read returns -1, which must become 0 before the cast makes a huge size of it.
    text.resize(static_cast<std::size_t>(std::max<qint64>(file.read(text.data(), std::ssize(text)), 0)));
    // What a file that grew meanwhile, or one that states no size, still holds.
    const QByteArray rest = file.readAll();
    text.append(rest.constData(), static_cast<std::size_t>(rest.size()));
    return text;
}

QString readFileToQString(const QString& path)
{
    QFile file(path);
    // Text mode turns CRLF into LF, so the result can be shorter than what ReadFileToString gives.
    if (!platform::OpenForReading(file, QIODevice::Text)) {
        qWarning() << "无法打开文件:" << file.errorString();
        return {};
    }
    return QTextStream(&file).readAll();
}

bool writeStringToFile(const QString& path, const QString& text)
{
    return AtomicFile::Write(path, text.toUtf8());
}

int getFileContentLength(const QString& path)
{
    // A CRLF counts as one unit and a character beyond the basic plane as two: "a", CRLF and one
    // emoji make 4.
    return static_cast<int>(QString::fromUtf8(ReadAll(path, QIODevice::ReadOnly | QIODevice::Text)).size());
}

std::int64_t GetDirectorySize(const QString& folder)
{
    std::int64_t bytes = 0;
    // An empty path would make QDir stand for the current directory, and that would be measured
    // instead.
    if (folder.isEmpty())
        return bytes;
    // Each visited folder adds just the files directly in it, hidden ones included; the traversal
    // brings in the subfolders.
    DirectoryUtility::RecursiveTraverseDirectory(QDir(folder), [&bytes](const QDir& each) {
        for (const QFileInfo& file : each.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted))
            bytes += file.size();
    });
    return bytes;
}

std::pair<int, int> GetImageResolution(const QString& path)
{
    // The reader only borrows the device, so the file is declared first and outlives it.
    const auto file = platform::OpenForReading(path);
    QImageReader reader(file.get());
    if (!reader.canRead()) {
        qWarning() << "Cannot read image:" << path << reader.errorString();
        return {0, 0};
    }
    const QSize size = reader.size();
    return {size.width(), size.height()};
}

QString FormatByteSize(std::int64_t bytes)
{
    // The unit is chosen before rounding: 1536 bytes give "1.5 KB", and 1048575 bytes, one short
    // of a megabyte, give "1024.0 KB".
    const auto in = [bytes](std::int64_t unit, int decimals) {
        return QString::number(static_cast<double>(bytes) / static_cast<double>(unit), 'f', decimals);
    };
    if (bytes < 0)
        return "0 B";
    if (bytes < kKilobyte)
        return QObject::tr("%1 B").arg(bytes);
    if (bytes < kMegabyte)
        return QObject::tr("%1 KB").arg(in(kKilobyte, 1));
    if (bytes < kGigabyte)
        return QObject::tr("%1 MB").arg(in(kMegabyte, 2));
    return QObject::tr("%1 GB").arg(in(kGigabyte, 2));
}

} // namespace U7FileUtility
