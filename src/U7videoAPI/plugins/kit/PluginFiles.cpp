#include "plugins/kit/PluginFiles.h"

#include <QDir>
#include <QSet>

namespace PluginFiles {
namespace {

QFileInfoList Entries(const QString& folder, QDir::Filters kinds)
{
    return QDir(folder).entryInfoList(kinds | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

/// The name with every run of digits padded to one length, so that comparing texts compares the numbers.
QString NaturalKey(const QString& name)
{
    constexpr qsizetype kPaddedDigits = 20;
    QString key;
    QString digits;
    // The closing null ends a run of digits at the end of the name.
    for (const QChar character : name.toCaseFolded() + QChar()) {
        if (character.isDigit()) {
            digits += character;
            continue;
        }
        if (!digits.isEmpty())
            key += std::exchange(digits, {}).rightJustified(kPaddedDigits, u'0');
        key += character;
    }
    return key;
}

/// `read` holds the real paths of the folders walked so far.
void AddJsonFilesBelow(const QString& folder, QSet<QString>& read, QFileInfoList& files)
{
    for (const QFileInfo& entry : Entries(folder, QDir::Dirs | QDir::Files)) {
        if (entry.isDir()) {
            // A link is followed, but to a folder that was read already, such as one above it, only once.
            if (const QString real = entry.canonicalFilePath(); !real.isEmpty() && !read.contains(real)) {
                read.insert(real);
                AddJsonFilesBelow(entry.absoluteFilePath(), read, files);
            }
        } else if (entry.isFile() && entry.fileName().endsWith(u".json", Qt::CaseInsensitive)) {
            files += entry;
        }
    }
}

} // namespace

QFileInfoList JsonFilesBelow(const QString& root)
{
    QSet<QString> read{QFileInfo(root).canonicalFilePath()};
    QFileInfoList files;
    AddJsonFilesBelow(root, read, files);
    return files;
}

bool IsSharedFolder(const QString& folderName)
{
    const QString name = folderName.toLower();
    return name == u"common" || name == u"_shared";
}

QFileInfoList CategoryFolders(const QString& root)
{
    QFileInfoList folders = Entries(root, QDir::Dirs);
    folders.removeIf([](const QFileInfo& folder) { return IsSharedFolder(folder.fileName()); });
    return folders;
}

QString Resolve(const QString& file, const QStringList& folders)
{
    if (file.isEmpty())
        return {};
    const QString found = FindFirst({file}, folders);
    return found.isEmpty() ? QDir(folders.first()).absoluteFilePath(file) : found;
}

QString FindFirst(const QStringList& files, const QStringList& folders)
{
    for (const QString& file : files) {
        for (const QString& folder : folders) {
            const QString path = QDir(folder).absoluteFilePath(file);
            if (QFileInfo(path).isFile())
                return QDir::cleanPath(path);
        }
    }
    return {};
}

bool NaturalLess(const QString& a, const QString& b)
{
    return std::pair(NaturalKey(a), a) < std::pair(NaturalKey(b), b);
}

} // namespace PluginFiles
