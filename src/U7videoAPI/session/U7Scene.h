#pragma once

#include "project/SceneData.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>

struct U7SceneLoadContext;
namespace U7NetWorkResourceUtil {
struct LookupAnswers;
}

/// Moves the editing scene and the asset libraries to and from a scene file and its template clip files.
/// Owned by the project manager; GUI thread.
class U7Scene {
public:
    enum class LoadError {
        None = 0,
        NotFound = 1,
        Unreadable = 2,
        NewerVersion = 3,
    };

    /// The format that this engine writes. Versions compare as text.
    static const std::string sVersion;

    /// Loads into a scene that the caller has cleared. A failure changes nothing. `token` is the user's access
    /// token, for cloud media. `asked`, where given, is what earlier loads of the same open learnt of the service:
    /// the load asks only for what they did not, and adds what it learns, also when it fails. `timelineLoaded`, where
    /// given, is called once the clips are made and before they are announced (`U7SceneLoadContext`).
    LoadError LoadScene(const QString& sceneFile, const QString& templateFolder, const QString& token,
                        U7NetWorkResourceUtil::LookupAnswers* asked = nullptr,
                        const std::function<void()>& timelineLoaded = {});
    /// Whatever happens, and whenever the process dies, the files hold the old draft or the new one. False, with no
    /// file written, for a scene that runs past what a draft can hold (`FitsADraft`), which could not be read again.
    /// `writtenDigest`, where given, receives the SHA-256 of the scene file's bytes as written.
    bool SaveScene(const QString& sceneFile, const QString& templateFolder, QByteArray* writtenDigest = nullptr);
    /// Loads a ".tpl" file into a cleared scene, unpacking its media into `resourceFolder`.
    LoadError OpenTemplate(const QString& templateFile, const QString& resourceFolder, const QString& token);
    /// Empties the editing scene, the asset libraries and the undo history.
    void ClearScene();

    /// Those of the last load; the project manager fills them in before a save.
    GlobalSettings& Settings() { return m_globalSettings; }
    /// Forgets what was carried over from the last load.
    void ResetSettings();

    /// False, leaving `value` alone, unless the file begins with a JSON value.
    static bool readJsonFile(const QString& path, nlohmann::json& value);
    /// Compact, and atomically.
    static bool writeJsonFile(const QString& path, const nlohmann::json& value);

private:
    /// Whether `scene` holds the clip records, or they are read from the text as the timeline loads.
    enum class RecordsRead : bool { Already, WhileTheClipsAreMade };
    /// All of a load but the timeline, which `loadTimeline` makes; when it answers false, the rest is undone too.
    LoadError Load(const SceneData& scene, std::string_view text, RecordsRead records, const QString& templateFolder,
                   const QString& token, U7NetWorkResourceUtil::LookupAnswers* asked,
                   const std::function<void()>& timelineLoaded,
                   const std::function<bool(U7SceneLoadContext&)>& loadTimeline);

    GlobalSettings m_globalSettings;
    UISettings m_uiSettings;
};
