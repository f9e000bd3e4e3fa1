/*
 * Moves a whole project between a scene JSON file and two live singletons: the cutter, which holds
 * the document, and the asset library, which holds the media list. A load parses and checks the
 * file first, then takes over the two settings records, then fills library and cutter. A save
 * gathers the same four records into one SceneData and writes it together with the contents of the
 * template clips. Opening a template takes a shorter path that fills the cutter alone.
 */
#include "project/U7Scene.h"

#include "clips/U7TemplateUtil.h"
#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "foundation/AtomicFile.h"
#include "foundation/NumberText.h"
#include "foundation/U7FileUtility.h"
#include "media/FileStamp.h"
#include "project/AssetLibraryManager.h"
#include "project/DraftFolder.h"
#include "project/SceneJson.h"
#include "project/TemplateClipFiles.h"
#include "project/U7NetWorkResourceUtil.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

// Made from the loader's number, so the text stamped into files and compared on load follows that
// constant when it is raised.
const std::string U7Scene::sVersion = std::to_string(U7SceneLoadContext::kCurrentFileVersion);

// Each failure returns before the settings, the library or the cutter are touched, so the former
// scene is still in memory then.
U7Scene::LoadError U7Scene::LoadScene(const QString& sceneFile, const QString& templateFolder, const QString& token)
{
    if (!QFileInfo::exists(sceneFile)) {
        qWarning("U7Scene: Failed to find scene file (json): %s", qUtf8Printable(sceneFile));
        return LoadError::NotFound;
    }
    qDebug("U7Scene: Found scene file (json): %s", qUtf8Printable(sceneFile));
    const std::string text = U7FileUtility::ReadFileToString(sceneFile);
    std::optional<SceneData> scene = SceneJson::SceneFromText(text);
    if (!scene)
        return LoadError::Unreadable;
    const std::string& version = scene->global_settings.version;
    if (version > sVersion) {
        qWarning("Warning: file version %s, application supported version: %s", version.c_str(), sVersion.c_str());
        return LoadError::NewerVersion;
    }

    // The draft stays usable without a template's content, but its next save replaces the file that may still hold it.
    // It is the draft's own files that are at stake, also when this is its autosave.
    TemplateClipFiles::Loaded templates = TemplateClipFiles(templateFolder).LoadTemplates(text);
    const DraftFolder draft(U7Cutter::Instance().GetProjectPath());
    if (!templates.whole && !TemplateClipFiles(draft.TemplateFolder()).BackUp())
        return LoadError::Unreadable;

    m_globalSettings = scene->global_settings;
    m_uiSettings = scene->ui_settings;
    U7SceneLoadContext context;
    context.templateFolder = templateFolder;
    context.templateClipContents = std::move(templates.contents);
    context.rootContainer = &U7Cutter::Instance();
    context.fileVersion = NumberText::ToInt(version);

    // Both batches are named locals so that they last until the return and span the two loads
    // below; an unnamed temporary would end at its own semicolon.
    const U7NetWorkResourceUtil::LookupBatch lookups;
    const FileStamp::Batch files;
    AssetLibraryManager::GetInstance().LoadScene(scene->medias, token);
    U7Cutter::Instance().LoadScene(std::move(scene->doc), token, context);
    return LoadError::None;
}

bool U7Scene::SaveScene(const QString& sceneFile, const QString& templateFolder)
{
    // Whatever version was loaded, the records are written in this one.
    m_globalSettings.version = sVersion;
    // Handed to the cutter while the braces below are filled, and read for the template clip
    // contents only after that.
    U7SceneSaveContext context;
    const SceneData scene{.global_settings = m_globalSettings,
                          .ui_settings = m_uiSettings,
                          .doc = U7Cutter::Instance().SaveScene(context),
                          .medias = AssetLibraryManager::GetInstance().SaveScene()};
    return TemplateClipFiles(templateFolder)
        .SaveWithScene(sceneFile, SceneJson::ToText(scene), context.templateClipContents);
}

U7Scene::LoadError U7Scene::OpenTemplate(const QString& templateFile, const QString& resourceFolder,
                                         const QString& token)
{
    if (!QFileInfo::exists(templateFile))
        return LoadError::NotFound;
    if (U7TemplateUtil::IsNewerTemplate(templateFile))
        return LoadError::NewerVersion;

    U7SceneLoadContext context;
    context.useResourceMap = true;
    context.rootContainer = &U7Cutter::Instance();
    std::vector<VideoImageInfo> firstFrames;
    QString folder = resourceFolder;
    // The resource map goes through the reader before the context that owns it goes to the cutter.
    // Settings and asset library stay as they were, unlike in LoadScene.
    auto document = U7TemplateUtil::ReadTemplate(templateFile, context.resourceMap, firstFrames, folder);
    if (!document)
        return LoadError::Unreadable;

    const U7NetWorkResourceUtil::LookupBatch lookups;
    const FileStamp::Batch files;
    U7Cutter::Instance().LoadScene(std::move(*document), token, context);
    return LoadError::None;
}

void U7Scene::ClearScene()
{
    // The two settings records survive this; ResetSettings clears them separately.
    U7Cutter::Instance().ClearScene();
    AssetLibraryManager::GetInstance().ClearScene();
    U7CommandManager::Instance()->ClearAllCommands();
}

void U7Scene::ResetSettings()
{
    m_globalSettings = {};
    m_uiSettings = {};
}

bool U7Scene::readJsonFile(const QString& path, nlohmann::json& value)
{
    // On a parse failure `value` keeps its old content. has_value() still answers true after the
    // move, because moving out of an optional's value does not empty the optional.
    auto json = SceneJson::Parse(U7FileUtility::ReadFileToString(path));
    if (json)
        value = std::move(*json);
    return json.has_value();
}

bool U7Scene::writeJsonFile(const QString& path, const nlohmann::json& value)
{
    return AtomicFile::Write(path, SceneJson::ToText(value));
}
