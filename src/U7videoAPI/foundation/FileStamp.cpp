#include "foundation/FileStamp.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

/// The outermost batch of this thread.
thread_local FileStamp::Batch* t_batch = nullptr;

FileStamp Look(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    return {.exists = true,
            .isFile = file.isFile(),
            .size = file.size(),
            .modifiedMs = file.lastModified().toMSecsSinceEpoch()};
}

} // namespace

FileStamp FileStamp::Of(const QString& path)
{
    if (!t_batch || path.isEmpty())
        return Look(path);
    const auto known = t_batch->m_known.constFind(path);
    return known != t_batch->m_known.cend() ? *known : *t_batch->m_known.insert(path, Look(path));
}

FileStamp::Batch::Batch()
{
    if (!t_batch)
        t_batch = this;
}

FileStamp::Batch::~Batch()
{
    if (t_batch == this)
        t_batch = nullptr;
}
