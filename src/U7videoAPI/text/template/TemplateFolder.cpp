/*
 * Turns a stored template name into a folder, and a folder into a path that can be stored. Both
 * directions take relative paths from the parent of the plug-in root, so a path stored for a
 * template below that root is found again after the program has moved.
 */
#include "text/template/TemplateFolder.h"

#include "text/U7TextTemplatePluginManager.h"

#include <QDir>
#include <QFileInfo>

namespace TextTemplate {
namespace {

QString PluginRoot()
{
    return QDir::cleanPath(U7TextTemplatePluginManager::GetInstance()->GetPluginRootDir());
}

QString FromProgramFolder(const QString& path)
{
    return QDir::cleanPath(QFileInfo(PluginRoot()).dir().absoluteFilePath(path));
}

} // namespace

QString ResolveTemplateDirectory(const QString& name)
{
    const QString path = QDir::cleanPath(QString(name).replace(u'\\', u'/'));
    if (path.isEmpty())
        return {};
    // A path to a file gives the folder that holds it.
    if (const QFileInfo found(FromProgramFolder(path)); found.exists())
        return found.isDir() ? found.absoluteFilePath() : found.absolutePath();
    const QString registered = U7TextTemplatePluginManager::GetInstance()->GetDirectory(QFileInfo(path).fileName());
    return registered.isEmpty() ? path : registered;
}

QString MakePortableTemplatePath(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QString root = PluginRoot();
    const QString absolute = FromProgramFolder(path);
    // The slashes make the comparison end at a folder boundary: with a root of "/app/text", the
    // path "/app/text2/a" does not count as inside it.
    return (absolute + u'/').startsWith(root + u'/') ? QFileInfo(root).dir().relativeFilePath(absolute) : absolute;
}

} // namespace TextTemplate
