#include "session/U7Scene.h"

#include "AtomicFile.h"
#include "Audio/U7AudioContext.h"
#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/DraftLookups.h"
#include "clipmodel/MediaMeasure.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "clips/U7TemplateUtil.h"
#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "foundation/DraftWorkHold.h"
#include "foundation/FileStamp.h"
#include "foundation/NumberText.h"
#include "foundation/U7FileUtility.h"
#include "foundation/UserPrompts.h"
#include "media/VideoProbe.h"
#include "project/SceneJson.h"
#include "project/TemplateClipFiles.h"
#include "session/AssetLibraryManager.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using U7NetWorkResourceUtil::Lookup;

/// Whether a clip record of the text may name its media by a cloud id: a quick look, which spares the drafts of local
/// media reading their clip records ahead.
bool MayNameCloudMedia(std::string_view text)
{
    constexpr std::string_view kKey = "\"resource_id\"";
    for (auto at = text.find(kKey); at != std::string_view::npos; at = text.find(kKey, at + kKey.size())) {
        const auto value = text.find_first_not_of(" \t\r\n:", at + kKey.size());
        if (value != std::string_view::npos && text[value] >= '0' && text[value] <= '9')
            return true;
    }
    return false;
}

/// Whether the content of a template clip that the draft keeps names a cloud medium by its id alone, unpacked, where
/// the draft's own records may name none.
bool ContentsNameCloudMedia(const U7SceneLoadContext& context)
{
    return std::ranges::any_of(context.templateClipContents, [](const auto& content) {
        const auto byId = [&](const ClipData& clip) {
            return clip.resource_id >= 0 && !content.resourceMap.contains(QString::fromStdString(clip.media_path));
        };
        return std::ranges::any_of(content.document.tracks,
                                   [&](const TrackData& track) { return std::ranges::any_of(track.clips, byId); });
    });
}

/// The addresses of the cloud media that loading the draft will ask for, asked in the order of the load on a worker,
/// while a busy box keeps the window going. Then the load, on this thread, finds each answer in its batch. The clips'
/// records are `document`'s, or when it has none, those of `text`, read on the worker. What an earlier load of the
/// same open asked (`known`) is not asked again, and nothing is once the service proved unreachable.
U7NetWorkResourceUtil::LookupAnswers AskAhead(std::vector<Lookup> lookups, const SceneDocument* document,
                                              std::string_view text, const U7SceneLoadContext& context,
                                              const QString& token, U7NetWorkResourceUtil::LookupAnswers known)
{
    if (document)
        DraftLookups::AddTracks(*document, context, lookups);
    // A load after another of the same open (a draft whose autosave failed) asks only what the first did not, and
    // after a service that did not answer, nothing at all. Its records are still read behind the box, on its worker:
    // a large draft read on this thread would stand the window still.
    const bool readClips =
        !document && !known.unreachable && (MayNameCloudMedia(text) || ContentsNameCloudMedia(context));
    const auto leftToAsk = [&known](const Lookup& lookup) { return known.LeftToAsk(lookup); };
    if (!readClips && std::ranges::none_of(lookups, leftToAsk))
        return known;
    // Kept, should the box end before its work began.
    U7NetWorkResourceUtil::LookupAnswers answers = std::move(known);
    // The box's loop runs the events that come meanwhile; the edits among them that arrive by themselves wait until the
    // draft is whole.
    const DraftWorkHold held;
    UserPrompts::WaitBehindBox(QObject::tr("正在加载数据..."), [&] {
        if (readClips) {
            if (const std::optional<SceneData> whole = SceneJson::SceneFromText(text))
                DraftLookups::AddTracks(whole->doc, context, lookups);
        }
        answers = U7NetWorkResourceUtil::AskAhead(lookups, token, std::move(answers));
    });
    return answers;
}

/// From this many clip records on, the media files that they name are looked at on a worker, behind the busy box.
constexpr std::size_t kMeasuredAheadFrom = 200;

/// Each local file that the clips of the document name, once, with the kind of the first clip that names it.
std::vector<std::pair<QString, ResourceType>> LocalMediaOf(const SceneDocument& document)
{
    std::vector<std::pair<QString, ResourceType>> files;
    std::set<std::string> seen;
    for (const TrackData& track : document.tracks) {
        for (const ClipData& clip : track.clips) {
            const auto type = static_cast<ResourceType>(clip.type);
            const bool media =
                type == ResourceType::Video || type == ResourceType::Audio || type == ResourceType::Decal;
            if (!media || clip.resource_id >= 0 || clip.media_path.empty() || !seen.insert(clip.media_path).second)
                continue;
            const QString path = QString::fromStdString(clip.media_path);
            if (U7FileUtility::IsLocalPath(path))
                files.emplace_back(U7DraftResourceMgr::GetInstance().RelativeToAbsolutePath(path), type);
        }
    }
    return files;
}

/// Has the media files that a large draft's clips name probed (picture and sound) and measured on a worker, behind the
/// busy box, so that the clips made next on this thread find what they need to know of their files in the caches:
/// thousands of files looked at on this thread would stand the window still. The clips' records are `document`'s, or
/// when it has none, those of `text`, read on the worker.
void MeasureAhead(const SceneDocument* document, std::string_view text)
{
    constexpr std::string_view kKey = "\"media_path\"";
    std::size_t records = 0;
    for (auto at = text.find(kKey); at != std::string_view::npos && records < kMeasuredAheadFrom;
         at = text.find(kKey, at + kKey.size()))
        ++records;
    if (records < kMeasuredAheadFrom)
        return;
    const DraftWorkHold held;
    UserPrompts::WaitBehindBox(QObject::tr("正在加载数据..."), [&] {
        std::optional<SceneData> whole;
        if (!document && (whole = SceneJson::SceneFromText(text)))
            document = &whole->doc;
        if (!document)
            return;
        for (const auto& [path, type] : LocalMediaOf(*document)) {
            if (type == ResourceType::Video)
                std::ignore = VideoProbe::Describe(path);
            if (type != ResourceType::Decal) {
                U7AudioContext sound;
                std::ignore = sound.Initialize(path);
            }
            std::ignore = MediaMeasure::Of(path, type);
        }
    });
}

/// Whether a clip record of the text may name its media by a cloud address: a quick look, which spares the drafts of
/// local media reading their clip records ahead.
bool MayNameCloudAddress(std::string_view text)
{
    constexpr std::string_view kKey = "\"media_path\"";
    for (auto at = text.find(kKey); at != std::string_view::npos; at = text.find(kKey, at + kKey.size())) {
        const auto value = text.find_first_not_of(" \t\r\n:", at + kKey.size());
        if (value == std::string_view::npos || text[value] != '"')
            continue;
        // Long enough for the longest scheme, with its slashes written as "\/".
        QString start = QString::fromUtf8(text.substr(value + 1, 16));
        if (!U7FileUtility::IsLocalPath(start.remove('\\')))
            return true;
    }
    return false;
}

/// Each cloud address of a medium that the clips of the document name, once, with the kind of the first clip that
/// names it; of a template clip's content too, but for its own resources. A clip that names its medium by its id alone
/// has the address that the service gave for it ahead, in the load's batch.
void AddCloudMediaOf(const SceneDocument& document, const std::map<QString, QString>& resources,
                     std::vector<std::pair<QString, ResourceType>>& media, std::set<QString>& seen)
{
    for (const TrackData& track : document.tracks) {
        for (const ClipData& clip : track.clips) {
            const auto type = static_cast<ResourceType>(clip.type);
            const bool medium =
                type == ResourceType::Video || type == ResourceType::Audio || type == ResourceType::Decal;
            QString path = QString::fromStdString(clip.media_path);
            if (!medium || resources.contains(path))
                continue;
            if (path.isEmpty())
                path = U7NetWorkResourceUtil::GetNetworkResourceFromId(type, static_cast<ResourceSubType>(clip.subType),
                                                                       clip.resource_id, {});
            if (!path.isEmpty() && !U7FileUtility::IsLocalPath(path) && seen.insert(path).second)
                media.emplace_back(path, type);
        }
    }
}

/// Under a script, which waits for each cloud file where its clip is made, has every cloud medium of the draft or
/// template downloaded at once, before the first clip waits, and the waits of the load end together while `waits`
/// lives: a load of many files that do not come waits once. Elsewhere, nothing. The clips' records are `document`'s,
/// or when it has none, those of `text`; what a template packs (the context's resources) needs no download.
void WaitForCloudMediaTogether(std::optional<CloudMediaManager::WaitsTogether>& waits, const SceneDocument* document,
                               std::string_view text, const U7SceneLoadContext& context)
{
    if (!ArrivedMedia::Current().waitForFiles)
        return;
    waits.emplace();
    std::vector<std::pair<QString, ResourceType>> media;
    std::set<QString> seen;
    std::optional<SceneData> whole;
    if (!document && (MayNameCloudAddress(text) || MayNameCloudMedia(text)) && (whole = SceneJson::SceneFromText(text)))
        document = &whole->doc;
    if (document)
        AddCloudMediaOf(*document, context.resourceMap, media, seen);
    for (const auto& content : context.templateClipContents)
        AddCloudMediaOf(content.document, content.resourceMap, media, seen);
    CloudMediaManager::GetInstance().FetchAhead(media);
}

} // namespace

const std::string U7Scene::sVersion = std::to_string(U7SceneLoadContext::kCurrentFileVersion);

U7Scene::LoadError U7Scene::LoadScene(const QString& sceneFile, const QString& templateFolder, const QString& token,
                                      U7NetWorkResourceUtil::LookupAnswers* asked,
                                      const std::function<void()>& timelineLoaded)
{
    if (!QFileInfo::exists(sceneFile)) {
        qWarning("U7Scene: Failed to find scene file (json): %s", qUtf8Printable(sceneFile));
        return LoadError::NotFound;
    }
    qDebug("U7Scene: Found scene file (json): %s", qUtf8Printable(sceneFile));
    const std::string text = U7FileUtility::ReadFileToString(sceneFile);
    U7Cutter& cutter = U7Cutter::Instance();

    // Read in two passes: all but the clip records first, then each record right before its clip is made, into the
    // memory that the record before has just given back. A draft of many clips then never holds all their records.
    if (std::optional<SceneJson::SceneOutline> outline = SceneJson::QuickOutline(text)) {
        return Load(outline->scene, text, RecordsRead::WhileTheClipsAreMade, templateFolder, token, asked,
                    timelineLoaded, [&](U7SceneLoadContext& context) {
                        SceneJson::OutlineClipRecords records(*outline);
                        if (cutter.LoadScene(std::move(outline->scene.doc), &records, token, context))
                            return true;
                        // The quick reader gave up on a clip record, and nothing of the timeline is left. The tree
                        // reads the text as it would have from the start; all but the clips it reads as the outline
                        // did.
                        std::optional<SceneData> scene = SceneJson::SceneFromText(text);
                        return scene && cutter.LoadScene(std::move(scene->doc), token, context);
                    });
    }
    std::optional<SceneData> scene = SceneJson::SceneFromText(text);
    if (!scene)
        return LoadError::Unreadable;
    return Load(*scene, text, RecordsRead::Already, templateFolder, token, asked, timelineLoaded,
                [&](U7SceneLoadContext& context) { return cutter.LoadScene(std::move(scene->doc), token, context); });
}

U7Scene::LoadError U7Scene::Load(const SceneData& scene, std::string_view text, RecordsRead records,
                                 const QString& templateFolder, const QString& token,
                                 U7NetWorkResourceUtil::LookupAnswers* asked,
                                 const std::function<void()>& timelineLoaded,
                                 const std::function<bool(U7SceneLoadContext&)>& loadTimeline)
{
    // Where the clip records are yet to be read, a text that the tree cannot read either must be refused as unreadable
    // before it is refused for anything else or anything is done for it, as when it was read whole first.
    const auto unreadable = [&] {
        return records == RecordsRead::WhileTheClipsAreMade && !SceneJson::SceneFromText(text).has_value();
    };
    const std::string& version = scene.global_settings.version;
    if (version > sVersion) {
        if (unreadable())
            return LoadError::Unreadable;
        qWarning("Warning: file version %s, application supported version: %s", version.c_str(), sVersion.c_str());
        return LoadError::NewerVersion;
    }

    // The draft stays usable without a template's content, but its next save replaces the file that may still hold it.
    // It is the draft's own files that are at stake, also when this is its autosave.
    TemplateClipFiles::Loaded templates = TemplateClipFiles(templateFolder).LoadTemplates(text);
    const DraftFolder draft(U7Cutter::Instance().GetProjectPath());
    if (!templates.whole && (unreadable() || !TemplateClipFiles(draft.TemplateFolder()).BackUp()))
        return LoadError::Unreadable;

    U7SceneLoadContext context;
    context.templateFolder = templateFolder;
    context.templateClipContents = std::move(templates.contents);
    context.rootContainer = &U7Cutter::Instance();
    context.fileVersion = NumberText::ToInt(version);
    context.timelineLoaded = timelineLoaded;

    AssetLibraryManager& assets = AssetLibraryManager::GetInstance();
    U7NetWorkResourceUtil::LookupAnswers answers =
        AskAhead(assets.CloudLookups(scene.medias), records == RecordsRead::Already ? &scene.doc : nullptr, text,
                 context, token, asked ? std::move(*asked) : U7NetWorkResourceUtil::LookupAnswers());
    if (asked)
        *asked = answers;
    const U7NetWorkResourceUtil::LookupBatch lookups(std::move(answers));
    MeasureAhead(records == RecordsRead::Already ? &scene.doc : nullptr, text);
    const FileStamp::Batch files;
    std::optional<CloudMediaManager::WaitsTogether> waitsTogether;
    WaitForCloudMediaTogether(waitsTogether, records == RecordsRead::Already ? &scene.doc : nullptr, text, context);
    assets.LoadScene(scene.medias, token);
    if (!loadTimeline(context)) {
        assets.ClearScene();
        return LoadError::Unreadable;
    }
    // The draft opens without them, and the user is to know that what shows is not all of it.
    U7Cutter& cutter = U7Cutter::Instance();
    if (cutter.HoldsUnreadRecords())
        Q_EMIT cutter.timelinePrompt(QObject::tr("草稿中有此版本无法读取的片段或轨道，未显示，保存时原样保留"));
    m_globalSettings = scene.global_settings;
    m_uiSettings = scene.ui_settings;
    return LoadError::None;
}

bool U7Scene::SaveScene(const QString& sceneFile, const QString& templateFolder, QByteArray* writtenDigest)
{
    // Whatever version was loaded, the records are written in this one.
    m_globalSettings.version = sVersion;
    U7SceneSaveContext context;
    const SceneData scene{.global_settings = m_globalSettings,
                          .ui_settings = m_uiSettings,
                          .doc = U7Cutter::Instance().SaveScene(context),
                          .medias = AssetLibraryManager::GetInstance().SaveScene()};
    // A draft that its own reader would refuse as damaged is not written: the one on disk stays as it was.
    const auto fits = [](const U7SceneSaveContext::TemplateClipContent& content) {
        return FitsADraft(content.document);
    };
    if (!FitsADraft(scene.doc) || !std::ranges::all_of(context.templateClipContents, fits)) {
        qWarning("U7Scene: the draft runs past what a draft can hold and is not saved");
        return false;
    }
    const std::string text = SceneJson::ToText(scene);
    if (!TemplateClipFiles(templateFolder).SaveWithScene(sceneFile, text, context.templateClipContents))
        return false;
    if (writtenDigest)
        *writtenDigest = QCryptographicHash::hash(QByteArrayView(text), QCryptographicHash::Sha256);
    return true;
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
    auto document = U7TemplateUtil::ReadTemplate(templateFile, context.resourceMap, firstFrames, folder);
    if (!document)
        return LoadError::Unreadable;

    const U7NetWorkResourceUtil::LookupBatch lookups(AskAhead({}, &*document, {}, context, token, {}));
    const FileStamp::Batch files;
    std::optional<CloudMediaManager::WaitsTogether> waitsTogether;
    WaitForCloudMediaTogether(waitsTogether, &*document, {}, context);
    // A template whose times lie beyond what a draft can hold is as damaged as such a draft.
    return U7Cutter::Instance().LoadScene(std::move(*document), token, context) ? LoadError::None
                                                                                : LoadError::Unreadable;
}

void U7Scene::ClearScene()
{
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
    auto json = SceneJson::Parse(U7FileUtility::ReadFileToString(path));
    if (json)
        value = std::move(*json);
    return json.has_value();
}

bool U7Scene::writeJsonFile(const QString& path, const nlohmann::json& value)
{
    return AtomicFile::Write(path, SceneJson::ToText(value));
}
