/*
 * Keeps one randomly named folder in the system's temporary directory and hands out sub-folders of
 * it; the mutex guards the root path the methods share.
 */
#include "project/U7TempFileManager.h"

#include "foundation/DirectoryUtility.h"
#include "foundation/LazyInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

constinit LazyInstance<U7TempFileManager> s_instance;

/// Never adopts a folder: in a shared temporary directory anyone may have made it.
QString CreatePrivateFolder()
{
    QString path;
    // mkdir fails on a name already taken, and the loop draws another. After any other failure the
    // path does not exist, so the loop ends instead of spinning.
    do {
        path = QDir::temp().absoluteFilePath("U7Temp_" + QString::number(QRandomGenerator::global()->generate()));
    } while (!QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) && QFileInfo::exists(path));
    return path;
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
    if (m_root.isEmpty() || !QFileInfo::exists(m_root))
        m_root = CreatePrivateFolder();
}

void U7TempFileManager::Uninitialize()
{
    const std::lock_guard lock(m_mutex);
    // m_root keeps its text; Initialize notices that the folder is gone and makes a new one.
    if (!m_root.isEmpty())
        DirectoryUtility::removeDirectory(m_root);
}

QString U7TempFileManager::GetTempDir(const QString& name)
{
    // Comes before the lock, as one thread cannot lock a std::mutex twice.
    Initialize();
    const std::lock_guard lock(m_mutex);
    const QString path = m_root + '/' + name;
    DirectoryUtility::createDirectory(path);
    return path;
}
