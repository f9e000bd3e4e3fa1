/*
 * Brings media files into the open draft's media folder and converts paths between their absolute
 * and draft-relative forms. The waiting and the asynchronous route for a cloud material both end
 * in DraftCopyOf, which copies the cached file and notes the copies that can be fetched again. One
 * mutex guards the draft path and that record; it is not held while files are copied or fetched.
 * Without an open draft no copy is made.
 */
#include "clipmodel/U7DraftResourceMgr.h"

#include "AtomicFile.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/FileCompare.h"
#include "clipmodel/U7Material.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/LazyInstance.h"
#include "foundation/U7FileUtility.h"

#include <QDir>
#include <QFileInfo>

namespace {

constinit LazyInstance<U7DraftResourceMgr> s_instance;

QString Cleaned(const QString& path)
{
    return QDir::cleanPath(QString(path).replace(u'\\', u'/'));
}

// Elsewhere than on Windows, Qt takes "C:/a.png" for a relative path; this check keeps Resolved
// from hanging it below the draft. Backslashes must have been replaced before.
bool HasDriveLetter(const QString& path)
{
    return path.size() > 2 && path[0].isLetter() && path[1] == u':' && path[2] == u'/';
}

// With the draft "/d", "Medias/a.png" becomes "/d/Medias/a.png" and "." becomes "/d". An absolute
// path passes through filePath unchanged.
QString Resolved(const QString& draft, const QString& path)
{
    return draft.isEmpty() || HasDriveLetter(path) ? path : QDir::cleanPath(QDir(draft).filePath(path));
}

} // namespace

U7DraftResourceMgr& U7DraftResourceMgr::GetInstance()
{
    return s_instance.Get();
}

void U7DraftResourceMgr::SetProjectPath(const QString& folder)
{
    const std::lock_guard lock(m_mutex);
    // An empty folder must stay empty, since QDir would take it for the working directory.
    const QString path = folder.isEmpty() ? folder : QDir(folder).absolutePath();
    // The record belongs to one draft; setting the same path again keeps it.
    if (path != m_projectPath)
        m_fetchedCopies.clear();
    m_projectPath = path;
}

QString U7DraftResourceMgr::GetProjectPath() const
{
    const std::lock_guard lock(m_mutex);
    return m_projectPath;
}

QString U7DraftResourceMgr::GetDraftResourceDir() const
{
    const QString draft = GetProjectPath();
    const QString folder = DraftFolder(draft).MediaFolder();
    // The draft is tested first, so no folder is created while none is open.
    return !draft.isEmpty() && DirectoryUtility::createDirectory(folder) ? folder : QString();
}

QString U7DraftResourceMgr::ToDraftResource(const QString& path) const
{
    return CopyIntoDraft(path, {});
}

QString U7DraftResourceMgr::CopyIntoDraft(const QString& path, const QString& name) const
{
    const QFileInfo source(path);
    // A missing file or a directory leaves `folder` empty and so ends in the warning below.
    const QString folder = source.isFile() ? GetDraftResourceDir() : QString();
    if (!folder.isEmpty()) {
        // The added slash keeps a sibling such as "/d/Medias2" from passing for "/d/Medias".
        if (source.absoluteFilePath().startsWith(folder + '/'))
            return path;
        const QString copy = PlaceForCopy(source, folder, name);
        if (QFileInfo::exists(copy) || AtomicFile::Copy(path, copy))
            return copy;
    }
    qWarning("U7DraftResourceMgr: 文件复制错误: %s", qUtf8Printable(path));
    return path;
}

QString U7DraftResourceMgr::ToDraftResource(const U7Material* material) const
{
    if (!material)
        return {};
    const QString address = material->GetOriginalFilePath();
    if (material->IsLocal())
        return address;
    return DraftCopyOf(address, CloudMediaManager::GetInstance().TryGetLocalFilePath(material, true),
                       material->GetResourceId() != U7Material::kNoResourceId);
}

void U7DraftResourceMgr::FetchDraftResource(const U7Material* material, QObject* context,
                                            std::function<void(const QString& path)> then) const
{
    if (!material)
        return then({});
    const QString address = material->GetOriginalFilePath();
    if (material->IsLocal())
        return then(address);
    const bool fetchable = material->GetResourceId() != U7Material::kNoResourceId;
    // The callback holds values taken from the material, not the pointer, as the material may be
    // gone when the download ends.
    CloudMediaManager::GetInstance().FetchLocalFile(
        material, context, [address, fetchable, then = std::move(then)](const QString& cached) {
            then(GetInstance().DraftCopyOf(address, cached, fetchable));
        });
}

QString U7DraftResourceMgr::DraftCopyOf(const QString& address, const QString& cached, bool fetchable) const
{
    if (cached.isEmpty() || cached == address)
        return address;
    // The cache is trimmed, so a draft must not point into it. The copy is named after the address's file, which the
    // user knows, not after the cache's name for it.
    QString name = U7FileUtility::GetFileNameFromUrl(address);
    // Such a name would place the copy outside the media folder.
    if (name == "." || name == ".." || name.contains(u'/') || name.contains(u'\\'))
        name.clear();
    QString copy = CopyIntoDraft(cached, name);
    // A name that no file can have (too long for the file system, say) leaves the cache's name, which always fits.
    if (copy == cached && !name.isEmpty())
        copy = CopyIntoDraft(cached, {});
    // CopyIntoDraft answers with its input when it fails, so equality means that there is no copy.
    if (copy == cached)
        return address;
    if (fetchable) {
        // Locked only now: CopyIntoDraft takes the same mutex through GetProjectPath, and it is
        // not recursive.
        const std::lock_guard lock(m_mutex);
        m_fetchedCopies.insert(QFileInfo(copy).absoluteFilePath());
    }
    return copy;
}

// A relative path is resolved against the working directory, not the draft, so make a stored path
// absolute first.
bool U7DraftResourceMgr::IsFetchedCopy(const QString& path) const
{
    const std::lock_guard lock(m_mutex);
    return m_fetchedCopies.contains(QFileInfo(path).absoluteFilePath());
}

QString U7DraftResourceMgr::AbsoluteToRelativePath(const QString& path) const
{
    const QString draft = GetProjectPath();
    if (path.isEmpty() || draft.isEmpty() || !U7FileUtility::IsLocalPath(path))
        return path;
    if (QDir::isRelativePath(path))
        return Cleaned(path);
    const QString absolute = QDir::cleanPath(path);
    if (absolute == draft)
        return QStringLiteral(".");
    // With the draft "/d/p", "/d/p/Medias/a.png" becomes "Medias/a.png", while "/d/p2/a.png" is
    // returned as it came.
    return absolute.startsWith(draft + '/') ? absolute.mid(draft.size() + 1) : path;
}

QString U7DraftResourceMgr::RelativeToAbsolutePath(const QString& path) const
{
    // A blank path must not turn into the draft folder itself.
    if (path.trimmed().isEmpty() || !U7FileUtility::IsLocalPath(path))
        return path;
    const QString draft = GetProjectPath();
    const QString tidy = Cleaned(path.trimmed());
    // Here a file's name may really hold a backslash or end in a blank.
    if (tidy != path && QFileInfo::exists(Resolved(draft, path)))
        return Resolved(draft, QDir::cleanPath(path));
    // The file need not exist: with the draft "/d", "Medias\a.png " gives "/d/Medias/a.png".
    return Resolved(draft, tidy);
}
