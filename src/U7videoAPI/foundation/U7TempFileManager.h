#pragma once

#include "LiveClaim.h"

#include <QString>

#include <memory>
#include <mutex>

/// The private temporary folder of this process, with one sub-folder per purpose. Safe on any thread.
/// The folder is claimed for as long as this process uses it, so that a program that is killed leaves a folder that
/// the next start removes, while the folders of programs still running stay.
class U7TempFileManager {
public:
    static U7TempFileManager& GetInstance();
    static void ReleaseInstance();

    ~U7TempFileManager();

    /// Creates the folder, unless that is done, and removes those that killed programs left.
    void Initialize();
    /// Removes it with everything in it.
    void Uninitialize();

    /// The absolute path of a purpose's folder, created when missing. `name` may hold slashes.
    QString GetTempDir(const QString& name);

private:
    std::mutex m_mutex;
    QString m_root;
    std::unique_ptr<LiveClaim> m_claim;
};
