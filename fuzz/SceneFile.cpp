// A draft's scene file, opened as the home page opens a draft, and saved again as the editor does.

#include "Environment.h"

#include "project/U7ProjectManager.h"
#include "support/Sandbox.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    U7ProjectManager& manager = U7ProjectManager::Instance();
    const QString folder = fuzz::DraftFolder();
    test::WriteFile(folder + "/草稿.json", fuzz::Bytes(data, size));
    if (manager.OpenProject(folder, {}) != U7Scene::LoadError::None)
        return 0;
    fuzz::RequireSoundScene();
    if (!manager.SaveProject())
        std::abort();
    return 0;
}
