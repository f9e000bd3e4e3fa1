#include "foundation/AtomicFile.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <vector>

namespace AtomicFile {

bool Write(const QString& path, const std::function<bool(QIODevice&)>& fill)
{
    QSaveFile file(path);
    // commit() does not notice when writing out the last buffered bytes fails, so flush first.
    if (file.open(QIODevice::WriteOnly) && fill(file) && file.flush() && file.commit())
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
