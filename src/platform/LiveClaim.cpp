#include "LiveClaim.h"

#include "PlatformLock.h"

#include <QDir>

namespace {

constexpr char kSuffix[] = ".lock";

} // namespace

LiveClaim::LiveClaim(const QString& path) : m_lock(platform::FileLock::TryTake(FileOf(path))) {}

LiveClaim::~LiveClaim() = default;

QString LiveClaim::FileOf(const QString& path)
{
    return path + kSuffix;
}

void LiveClaim::RemoveAbandoned(const QDir& folder, const QString& pattern,
                                const std::function<void(const QString& path)>& remove)
{
    const QStringList claims = folder.entryList({pattern + kSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : claims) {
        // Only the lock tells a live owner from one that has ended: the number of a killed process can have passed to
        // another start of the program, such as each start in a fresh process namespace, which gets the same one.
        const std::unique_ptr<platform::FileLock> lock = platform::FileLock::TryTakeExisting(folder.filePath(name));
        if (lock)
            remove(folder.filePath(name.chopped(std::size(kSuffix) - 1)));
    }
}
