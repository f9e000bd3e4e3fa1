#include "foundation/AtomicFile.h"

#include "PlatformPaths.h"
#include "foundation/LiveClaim.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <vector>

namespace {

/// The temporaries that QSaveFile names where the file system has no unnamed ones: the file's name, a dot and six
/// characters. Only those that a writer of ours claimed are ever removed.
constexpr char kNamedTemporaries[] = "*.??????";
constexpr int kRandomLetters = 6;
/// A writer's claim on its temporary has a name of our own beside it. A bare "name.lock" could be another program's
/// lock (say "notes.sqlite.lock", left by its crash), and taking that for ours would remove the file that it guarded.
constexpr char kClaimPrefix[] = ".saving-";

/// The named temporary beside `path` that `file` writes to; empty when it has none.
QString NamedTemporaryOf(const QSaveFile& file, const QString& path)
{
    const QString temporary = platform::NameOfOpenFile(file.handle());
    const QString name = QFileInfo(path).fileName() + '.';
    const QFileInfo info(temporary);
    const bool ofThisFile = info.fileName().size() == name.size() + kRandomLetters &&
                            info.fileName().startsWith(name) && info.dir() == QFileInfo(path).dir();
    return ofThisFile ? temporary : QString();
}

/// What the claim on `temporary` is made on.
QString ClaimedNameOf(const QString& temporary)
{
    const QFileInfo info(temporary);
    return info.dir().filePath(kClaimPrefix + info.fileName());
}

void RemoveAbandonedTemporaries(const QString& path)
{
    const QDir folder = QFileInfo(path).dir();
    LiveClaim::RemoveAbandoned(folder, kClaimPrefix + QString(kNamedTemporaries), [&folder](const QString& claimed) {
        const QString temporary = folder.filePath(QFileInfo(claimed).fileName().mid(std::size(kClaimPrefix) - 1));
        if (QFileInfo(temporary).isFile())
            QFile::remove(temporary);
    });
}

} // namespace

namespace AtomicFile {

bool Write(const QString& path, const std::function<bool(QIODevice&)>& fill)
{
    RemoveAbandonedTemporaries(path);
    // Given up only after the temporary is gone, so declared before the file.
    std::optional<LiveClaim> claim;
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // Where the file system has no unnamed temporaries (FAT drives, some network shares), QSaveFile's temporary has a
    // name beside the file, which a writer that is killed leaves there. Claimed, it is removed by the next write into
    // that folder once its writer has gone.
    if (const QString temporary = opened ? NamedTemporaryOf(file, path) : QString(); !temporary.isEmpty())
        claim.emplace(ClaimedNameOf(temporary));
    // commit() does not notice when writing out the last buffered bytes fails, so flush first.
    if (opened && fill(file) && file.flush() && file.commit())
        return true;
    qWarning() << "AtomicFile: cannot write" << path << file.errorString();
    return false;
}

bool Write(const QString& path, QByteArrayView contents)
{
    return Write(
        path, [contents](QIODevice& file) { return file.write(contents.data(), contents.size()) == contents.size(); });
}

bool Copy(const QString& source, const QString& destination)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return false;
    return Write(destination, [&input](QIODevice& output) {
        std::vector<char> block(1 << 20);
        qint64 count = 0;
        while ((count = input.read(block.data(), std::ssize(block))) > 0) {
            if (output.write(block.data(), count) != count)
                return false;
        }
        return count == 0;
    });
}

} // namespace AtomicFile
