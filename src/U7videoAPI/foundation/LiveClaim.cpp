#include "foundation/LiveClaim.h"

#include <QDir>
#include <QLockFile>

namespace {

constexpr char kSuffix[] = ".lock";

/// The lock of a claim, held; null when it cannot be taken at once.
std::unique_ptr<QLockFile> TakeLock(const QString& claimPath)
{
    auto lock = std::make_unique<QLockFile>(claimPath);
    // Only an owner that has ended gives its claim up: never one that merely held it long.
    lock->setStaleLockTime(0);
    return lock->tryLock(0) ? std::move(lock) : nullptr;
}

} // namespace

LiveClaim::LiveClaim(const QString& path) : m_lock(TakeLock(FileOf(path))) {}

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
        const std::unique_ptr<QLockFile> lock = TakeLock(folder.filePath(name));
        if (lock)
            remove(folder.filePath(name.chopped(std::size(kSuffix) - 1)));
    }
}
