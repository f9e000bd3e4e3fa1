#pragma once

#include <QString>

#include <mutex>

/// The private temporary folder of this process, with one sub-folder per purpose. Safe on any thread.
class U7TempFileManager {
public:
    static U7TempFileManager& GetInstance();
    static void ReleaseInstance();

    ~U7TempFileManager();

    /// Creates the folder, unless that is done.
    void Initialize();
    /// Removes it with everything in it.
    void Uninitialize();

    /// The absolute path of a purpose's folder, created when missing. `name` may hold slashes.
    QString GetTempDir(const QString& name);

private:
    std::mutex m_mutex;
    QString m_root;
};
