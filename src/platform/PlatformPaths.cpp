#include "PlatformPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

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
