#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace test {

/// Cuts the process off from the user's home, display and sound server. Made once, before the application object.
class Sandbox {
public:
    Sandbox();

private:
    QTemporaryDir m_root;
};

/// A path in this process's scratch folder; the folders above it exist.
QString ScratchPath(const QString& name);
/// A path in the source tree.
QString SourcePath(const QString& name);
/// The Python 3.11 that the module is built for.
QString PythonProgram();

/// Writes a file, making its folders, and returns its path.
QString WriteFile(const QString& path, const QByteArray& contents);
QByteArray ReadFile(const QString& path);

/// While one lives, writing any file past `bytes` fails as it does on a full disk.
class FullDisk {
public:
    explicit FullDisk(qint64 bytes);
    ~FullDisk();
    Q_DISABLE_COPY_MOVE(FullDisk)
};

} // namespace test
