// A draft's scene file, opened as the home page opens a draft, and saved again as the editor does. Before that, the
// reader that goes record by record without a tree must give what the tree gives, whole or in its two passes.

#include "Environment.h"

#include "project/SceneJson.h"
#include "session/U7ProjectManager.h"
#include "support/Sandbox.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

std::optional<SceneData> ThroughTree(std::string_view text)
{
    try {
        if (const auto json = SceneJson::Parse(text))
            return json->get<SceneData>();
    } catch (const nlohmann::json::exception&) {
    }
    return std::nullopt;
}

std::string Written(const SceneData& scene)
{
    return SceneJson::ToText(nlohmann::json(scene));
}

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

/// Where the quick reader reads the text, whole or as an outline and its records one at a time, it reads what the
/// tree reads; where it gives up, the tree alone decides.
void CompareReaders(std::string_view text)
{
    const std::optional<SceneData> tree = ThroughTree(text);
    if (const std::optional<SceneData> quick = SceneJson::QuickRead<SceneData>(text))
        Require(tree && Written(*quick) == Written(*tree));

    const std::optional<SceneData> usable = SceneJson::SceneFromText(text);
    Require(usable.has_value() <= tree.has_value());
    std::optional<SceneJson::SceneOutline> outline = SceneJson::QuickOutline(text);
    if (!outline)
        return;
    SceneJson::OutlineClipRecords records(*outline);
    SceneData read = outline->scene;
    for (std::size_t track = 0; track < read.doc.tracks.size(); ++track) {
        while (const ClipData* record = records.Next(track))
            read.doc.tracks[track].clips.push_back(*record);
    }
    // A record that the quick reader gives up on leaves the whole text to the tree, which may refuse it.
    if (!records.Failed())
        Require(usable && Written(read) == Written(*usable));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    CompareReaders(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));

    U7ProjectManager& manager = U7ProjectManager::Instance();
    const QString folder = fuzz::DraftFolder();
    test::WriteFile(folder + "/草稿.json", bytes);
    if (manager.OpenProject(folder, {}) != U7Scene::LoadError::None)
        return 0;
    fuzz::RequireSoundScene();
    if (!manager.SaveProject())
        std::abort();
    return 0;
}
