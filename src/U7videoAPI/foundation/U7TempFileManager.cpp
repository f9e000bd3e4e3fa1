#include "foundation/U7TempFileManager.h"

#include "foundation/DirectoryUtility.h"
#include "foundation/LazyInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constinit LazyInstance<U7TempFileManager> s_instance;

constexpr char kPrefix[] = "U7Temp_";

/// Never adopts a folder: in a shared temporary directory anyone may have made it. The claim comes first, so that
/// no other start ever sees the folder without it. When the directory can hold neither, the path is given all the
/// same, and its users fail when they write.
QString CreatePrivateFolder(std::unique_ptr<LiveClaim>& claim)
{
    QString path;
    bool made = false;
    do {
        path = QDir::temp().absoluteFilePath(kPrefix + QString::number(QRandomGenerator::global()->generate()));
        claim = std::make_unique<LiveClaim>(path);
        made = claim->IsHeld() && QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Another name only where this one is taken: a claim file that is our own says nothing of that, and a
        // directory that takes files but no folders would otherwise keep this loop going for ever.
    } while (!made && (QFileInfo::exists(path) || (!claim->IsHeld() && QFileInfo::exists(LiveClaim::FileOf(path)))));
    return path;
}

/// The folders of programs that were killed, or crashed past their handler, and could not remove their own.
void RemoveAbandonedFolders()
{
    LiveClaim::RemoveAbandoned(QDir::temp(), QString(kPrefix) + '*',
                               [](const QString& path) { DirectoryUtility::removeDirectory(path); });
}

} // namespace

U7TempFileManager& U7TempFileManager::GetInstance()
{
    return s_instance.Get();
}

void U7TempFileManager::ReleaseInstance()
{
    s_instance.Release();
}

U7TempFileManager::~U7TempFileManager()
{
    Uninitialize();
}

void U7TempFileManager::Initialize()
{
    const std::lock_guard lock(m_mutex);
    // A long session can outlive the system's clean-up of old temporary folders.
    if (!m_root.isEmpty() && QFileInfo::exists(m_root))
        return;
    m_root = CreatePrivateFolder(m_claim);
    RemoveAbandonedFolders();
}

void U7TempFileManager::Uninitialize()
{
    const std::lock_guard lock(m_mutex);
    if (!m_root.isEmpty())
        DirectoryUtility::removeDirectory(m_root);
    // Only once the folder is gone: until then no other start may take it for abandoned.
    m_claim.reset();
}

QString U7TempFileManager::GetTempDir(const QString& name)
{
    Initialize();
    const std::lock_guard lock(m_mutex);
    const QString path = m_root + '/' + name;
    DirectoryUtility::createDirectory(path);
    return path;
}
