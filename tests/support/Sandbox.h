#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace test {

/// Cuts the process off from the user's home, display and sound server. Made once, before the application object.
class Sandbox {
public:
    Sandbox();

private:
    QTemporaryDir m_root;
};

/// Runs `end` when the running test ends, however it ends: for what a test leaves armed in the process, such as a
/// watch for a dialog that never came, which would otherwise act in a later test. GUI thread.
void WhenThisTestEnds(std::function<void()> end);

/// A path in this process's scratch folder; the folders above it exist.
QString ScratchPath(const QString& name);
/// A path in the source tree.
QString SourcePath(const QString& name);
/// The Python 3.11 that the module is built for.
QString PythonProgram();

/// Writes a file, making its folders, and returns its path.
QString WriteFile(const QString& path, const QByteArray& contents);
QByteArray ReadFile(const QString& path);
/// What a writer of `finalPath` that was killed half-way leaves: its part file, holding `contents`, and the program's
/// record of it, which no live writer claims. Gives the part file's path.
QString WriteAbandonedPartFile(const QString& finalPath, const QByteArray& contents);
/// The part files beside `path` of downloads into it that have not ended: what has arrived of each.
QStringList PartFilesOf(const QString& path);
/// The bytes that have arrived of the downloads into `path` that have not ended.
qint64 PartBytesOf(const QString& path);

/// While one lives, writing any file past `bytes` fails as it does on a full disk.
class FullDisk {
public:
    explicit FullDisk(qint64 bytes);
    ~FullDisk();
    Q_DISABLE_COPY_MOVE(FullDisk)
};

} // namespace test
