// U7ProjectManager: the drafts root, the list of drafts and the markers in the root.

#include "session/U7ProjectManager.h"

#include "AtomicFile.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/Saturate.h"
#include "foundation/DirectoryUtility.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// Starts with a slash because it is appended to the root as it stands, with no separator added.
constexpr auto kFirstLoadMarker = "/.firstLoad";
constexpr auto kOnboardingMarker = "/.newUserOnboardingDone";

bool HasMarker(const char* marker)
{
    return QFileInfo::exists(U7ProjectManager::DefaultProjectRoot() + marker);
}

// Only the file's existence counts, so it is written empty.
void SetMarker(const char* marker)
{
    const QString root = U7ProjectManager::DefaultProjectRoot();
    // Without the marker the user is merely welcomed once more.
    if (DirectoryUtility::createDirectory(root))
        std::ignore = AtomicFile::Write(root + marker, QByteArrayView());
}

} // namespace

QString U7ProjectManager::DefaultProjectRoot()
{
    return DraftFolder::Root();
}

// The markers are looked up under the root too, so a change of root also changes what
// `IsAppFirstLoad` and `ShouldShowNewUserOnboarding` answer.
void U7ProjectManager::SetDefaultRoot(const QString& root)
{
    DraftFolder::SetRoot(root);
}

void U7ProjectManager::GetProjectDirs(std::vector<DraftEntry>& drafts)
{
    // Entries that the caller already had keep their places; only those added after them are
    // sorted.
    const auto known = std::ssize(drafts);
    for (const QString& folder : DraftFolder::FindAll(DefaultProjectRoot())) {
        std::error_code failure;
        const auto written = std::filesystem::last_write_time(
            QFile::encodeName(DraftFolder(folder).FindProjectJson()).toStdString(), failure);
        // A draft whose scene file cannot be dated is left out of the list, and no exception is
        // thrown.
        if (!failure)
            drafts.emplace_back(written, folder);
    }
    // Pairs compare by time first, so drafts written at the same time are ordered by folder,
    // descending.
    std::sort(drafts.begin() + known, drafts.end(), std::greater());
}

int U7ProjectManager::GetDurationTime(const QString& folder)
{
    const QString file = DraftFolder(folder).InfoFile();
    nlohmann::json info;
    if (!QFileInfo(file).isFile() || !ReadJson(file, info))
        return 0;
    // On JSON that is not an object, `find` gives `end()`, so such a file yields 0, as does a
    // length stored as the string "1500".
    const auto length = info.find("video_length");
    return length != info.end() && length->is_number() ? TruncateTo<int>(length->get<double>()) : 0;
}

QString U7ProjectManager::GetThumbnailFile(const QString& folder)
{
    return DraftFolder(folder).ThumbnailFile();
}

bool U7ProjectManager::IsAppFirstLoad()
{
    return !HasMarker(kFirstLoadMarker);
}

void U7ProjectManager::MarkAppLoaded()
{
    SetMarker(kFirstLoadMarker);
}

bool U7ProjectManager::ShouldShowNewUserOnboarding()
{
    return !HasMarker(kOnboardingMarker);
}

void U7ProjectManager::MarkNewUserOnboardingFinished()
{
    SetMarker(kOnboardingMarker);
}

// When the file cannot be parsed, `value` keeps what it held.
bool U7ProjectManager::ReadJson(const QString& path, nlohmann::json& value)
{
    return U7Scene::readJsonFile(path, value);
}

bool U7ProjectManager::SaveJson(const QString& path, const nlohmann::json& value)
{
    return U7Scene::writeJsonFile(path, value);
}
