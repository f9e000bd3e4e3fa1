/*
 * Compares the count of placed files, the model folder's time and the clock with what the last
 * look recorded; a difference in either of the first two cuts the wait short.
 */
#include "aimodels/MissingModelLook.h"

#include "aimodels/U7ModelStore.h"

namespace {

std::filesystem::file_time_type ModelFolderTime()
{
    std::error_code failed;
    const auto time = std::filesystem::last_write_time(U7ModelStore::ModelDir().toStdString(), failed);
    // An unreadable folder counts as the default time, so its later appearance shows as a change.
    return failed ? std::filesystem::file_time_type{} : time;
}

} // namespace

bool MissingModelLook::WouldBeDue() const
{
    return !m_last || U7ModelStore::FilesPlaced() != m_placed || ModelFolderTime() != m_folderTime ||
           std::chrono::steady_clock::now() - *m_last >= kPatience;
}

bool MissingModelLook::Due()
{
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t placed = U7ModelStore::FilesPlaced();
    const auto folderTime = ModelFolderTime();
    const bool due = !m_last || placed != m_placed || folderTime != m_folderTime || now - *m_last >= kPatience;
    if (due) {
        m_last = now;
        m_placed = placed;
        m_folderTime = folderTime;
    }
    return due;
}
