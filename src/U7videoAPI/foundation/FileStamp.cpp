/*
 * Builds a stamp from the file system, or from the answers of this thread's batch while one lives.
 */
#include "foundation/FileStamp.h"

#include <QDateTime>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

/// The outermost batch of this thread.
thread_local FileStamp::Batch* t_batch = nullptr;

FileStamp Look(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    FileStamp stamp{.exists = true,
                    .isFile = file.isFile(),
                    .size = file.size(),
                    .modifiedMs = file.lastModified().toMSecsSinceEpoch()};
#ifdef Q_OS_UNIX
    constexpr std::int64_t kNsPerSecond = 1'000'000'000;
    // stat follows links, as QFileInfo's size and time do, so the node is that of the target.
    if (struct stat status{}; ::stat(QFile::encodeName(path).constData(), &status) == 0) {
        stamp.node = status.st_ino;
        stamp.touchedNs = std::int64_t{status.st_ctim.tv_sec} * kNsPerSecond + status.st_ctim.tv_nsec;
    }
#else
    stamp.touchedNs = file.metadataChangeTime().toMSecsSinceEpoch() * 1'000'000;
#endif
    return stamp;
}

} // namespace

FileStamp FileStamp::Of(const QString& path)
{
    if (!t_batch || path.isEmpty())
        return Look(path);
    const auto known = t_batch->m_known.constFind(path);
    // A missing file is remembered too, so one that appears during the batch goes unseen until it
    // ends.
    return known != t_batch->m_known.cend() ? *known : *t_batch->m_known.insert(path, Look(path));
}

FileStamp::Batch::Batch()
{
    // A nested batch leaves the outer one in place and stays empty itself.
    if (!t_batch)
        t_batch = this;
}

FileStamp::Batch::~Batch()
{
    if (t_batch == this)
        t_batch = nullptr;
}
