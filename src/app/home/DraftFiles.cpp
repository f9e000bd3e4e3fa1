/*
 * Renames or copies a draft's folder and then renames the scene file inside it to match. Both
 * operations look the scene up in the source folder, change the folder first, and go through
 * NameSceneAfterFolder. If that second step fails, the first is undone: Rename moves the folder
 * back and Copy deletes the copy. A draft without a scene file therefore can be neither renamed
 * nor copied.
 */
#include "home/DraftFiles.h"

#include "clipmodel/DraftFolder.h"
#include "foundation/DirectoryUtility.h"
#include "kit/Translations.h"

#include <QDir>
#include <QRegularExpression>

namespace DraftFiles {
namespace {

/// The name of the draft's scene file; empty when it has none.
QString SceneFileName(const QString& folder)
{
    return QFileInfo(DraftFolder(folder).FindProjectJson()).fileName();
}

bool NameSceneAfterFolder(const QString& folder, const QString& sceneFileName)
{
    const QString current = QDir(folder).absoluteFilePath(sceneFileName);
    const QString wanted = DraftFolder(folder).NewSceneFile();
    // The next save would write the draft's information over a scene of that file's name.
    if (sceneFileName.isEmpty() || wanted == QFileInfo(DraftFolder(folder).InfoFile()).absoluteFilePath())
        return false;
    // QFile::rename does not overwrite, so an existing file of the wanted name makes this fail.
    return current == wanted || QFile::rename(current, wanted);
}

} // namespace

bool isValidProjectName(const QString& name)
{
    // Refuses "a.", ".a", "a/b" and "con.txt", but takes "console", because a device name counts
    // only when a dot or the end follows it.
    static const QRegularExpression refused(
        R"(^\.|[ .]$|[\x00-\x1f\\/:*?"<>|]|^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\.|$))",
        QRegularExpression::CaseInsensitiveOption);
    return !name.isEmpty() && !name.contains(refused);
}

QString Rename(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return Tr("名称不能为空");
    if (!isValidProjectName(name))
        return Tr("名称包含非法字符");
    const QString target = QFileInfo(folder).dir().filePath(name);
    if (QFileInfo::exists(target) && QFileInfo(target) != QFileInfo(folder))
        return Tr("已存在同名草稿");

    // Must be read before the move, after which the old path is gone.
    const QString sceneFileName = SceneFileName(folder);
    if (QDir().rename(folder, target)) {
        if (NameSceneAfterFolder(target, sceneFileName))
            return {};
        QDir().rename(target, folder);
    }
    return Tr("重命名失败");
}

QString Copy(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return Tr("草稿不存在或已被删除");
    const QString target = DirectoryUtility::EnsureNoDuplicatedDir(folder);
    const bool copied = DirectoryUtility::copyDirectory(folder, target);
    if (copied && NameSceneAfterFolder(target, SceneFileName(folder)))
        return {};
    DirectoryUtility::removeDirectory(target);
    return copied ? Tr("Fail to rename json file") : Tr("复制草稿失败");
}

} // namespace DraftFiles
