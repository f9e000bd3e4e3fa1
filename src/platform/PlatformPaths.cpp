#include "PlatformPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString FolderOfThisLibrary()
{
    Dl_info library{};
    dladdr(reinterpret_cast<void*>(&FolderOfThisLibrary), &library);
    return QFileInfo(QFile::decodeName(library.dli_fname)).canonicalPath();
}

// Resolved at load time: the loader may report a relative path, and a script may change directory later.
const QString kProgramFolder = FolderOfThisLibrary();

} // namespace

QString ProgramFolder()
{
    return kProgramFolder;
}

QString DataFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without a home there is still the machine's folder for temporary files.
    if (folder.isEmpty())
        folder = QDir(QDir::tempPath()).filePath(QCoreApplication::applicationName());
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

QString NameOfOpenFile(int descriptor)
{
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || status.st_nlink == 0)
        return {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(descriptor);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = readlink(link.constData(), target.data(), target.size());
    return length > 0 && length < target.size() ? QFile::decodeName(target.left(length)) : QString();
}

QString ToolProgram(const QString& name)
{
    const QString bundled = ProgramFolder() + '/' + name;
    return QFileInfo(bundled).isFile() ? bundled : name;
}

void ClaimApplicationName()
{
    QCoreApplication::setApplicationName("Veldra");
}

} // namespace platform
