/*
 * Replaces files through a part file that takes the old one's place only after every step has
 * succeeded. Both the byte-array Write and Copy hand a fill function to the first Write, which
 * alone does the flushing, the permissions and the commit.
 */
#include "AtomicFile.h"

#include "PlatformOpen.h"

#include "PartialFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <vector>

namespace {

/// The file that `path` names, following symbolic links, so that a link is kept and its target written.
QString FileNamedBy(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    // A link whose target does not exist has no canonical path; the target it names is used then,
    // so that the write creates that file.
    return target.isEmpty() ? info.symLinkTarget() : target;
}

} // namespace

namespace AtomicFile {

bool Write(const QString& path, const std::function<bool(QIODevice&)>& fill)
{
    const QString target = FileNamedBy(path);
    PartialFile part(target);
    const std::unique_ptr<QFile> file = part.Open();
    const QFileInfo old(target);
    // The order matters: flush() passes QFile's own buffer to the system, and only then can
    // fsync() force those bytes to the disk.
    bool written = file && fill(*file) && file->flush() && ::fsync(file->handle()) == 0;
    if (written && old.isFile())
        written = file->setPermissions(old.permissions());
    if (file)
        file->close();
    // The error is looked at after close(), so that a failure while closing also prevents the
    // commit.
    if (written && file->error() == QFileDevice::NoError &&
        part.Commit(old.isFile() ? PartialFile::Mode::Kept : PartialFile::Mode::Usual))
        return true;
    qWarning() << "AtomicFile: cannot write" << path << (file ? file->errorString() : QString());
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
    if (!platform::OpenForReading(input))
        return false;
    return Write(destination, [&input](QIODevice& output) {
        std::vector<char> block(1 << 20);
        qint64 count = 0;
        while ((count = input.read(block.data(), std::ssize(block))) > 0) {
            if (output.write(block.data(), count) != count)
                return false;
        }
        // read() gives 0 at the end and -1 on an error; false for the latter keeps a half-read
        // source from replacing the destination.
        return count == 0;
    });
}

} // namespace AtomicFile
