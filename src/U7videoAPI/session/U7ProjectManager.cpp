#include "session/U7ProjectManager.h"

#include "PlatformMemory.h"
#include "PlatformOpen.h"

#include "AtomicFile.h"
#include "Audio/U7AudioClip.h"
#include "PartialFile.h"
#include "aimodels/HighResWorker.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/FileCompare.h"
#include "clipmodel/MediaLinkManager.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "clips/VisualClip.h"
#include "convert/U7VideoProxyManager.h"
#include "editing/U7Cutter.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/LazyInstance.h"
#include "foundation/StampedCache.h"
#include "foundation/TimeAlgor.h"
#include "foundation/U7FileUtility.h"
#include "foundation/ffmpeg/FormatInput.h"
#include "media/U7VideoContext.h"
#include "playback/export/ExportStage.h"
#include "project/TemplateClipFiles.h"
#include "session/AssetLibraryManager.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>

#include <nlohmann/json.hpp>

#include <chrono>

using LoadError = U7Scene::LoadError;

namespace {

constinit LazyInstance<U7ProjectManager> s_instance;

constexpr std::chrono::minutes kAutoSaveInterval{1};
constexpr int kThumbnailReduction = 5;
/// Who a draft is said to be by when nobody is named.
constexpr auto kDefaultUser = "test";

/// Whether the scene names a file in the other draft's media folder.
bool UsesMediaOf(const QString& sceneFile, const DraftFolder& other)
{
    QFile scene(sceneFile);
    return platform::OpenForReading(scene) &&
           scene.readAll().contains((QDir(other.MediaFolder()).absolutePath() + '/').toUtf8());
}

} // namespace

U7ProjectManager& U7ProjectManager::Instance()
{
    return s_instance.Get();
}

void U7ProjectManager::Destroy()
{
    s_instance.Release();
}

U7ProjectManager::U7ProjectManager()
{
    m_autoSaveTimer.setParent(this);
    m_autoSaveTimer.setInterval(kAutoSaveInterval);
    connect(&m_autoSaveTimer, &QTimer::timeout, this, [this] {
        if (!AutoSaveHeld())
            AutoSave();
    });
}

bool U7ProjectManager::AutoSaveHeld() const
{
    return m_autoSaveHeld || ExportStage::AnyLive();
}

bool U7ProjectManager::CreateProject(const QString& name, const QString& user)
{
    if (!BeginNewDraft(name, user) || !SaveProject()) {
        DiscardNewDraft();
        return false;
    }
    Q_EMIT ProjectJsonPathChanged(m_sceneFile);
    return true;
}

LoadError U7ProjectManager::OpenTemplate(const QString& name, const QString& templateFile, const QString& token)
{
    LoadError result = BeginNewDraft(name, kDefaultUser)
                           ? m_scene.OpenTemplate(templateFile, DraftFolder(m_folder).MediaFolder(), token)
                           : LoadError::Unreadable;
    if (result == LoadError::None && !SaveProject())
        result = LoadError::Unreadable;
    if (result != LoadError::None)
        DiscardNewDraft();
    return result;
}

bool U7ProjectManager::BeginNewDraft(const QString& name, const QString& user)
{
    CloseProject();
    const QString folder = DirectoryUtility::EnsureNoDuplicatedDir(QDir(DefaultProjectRoot()).absoluteFilePath(name));
    UseFolder(folder, DraftFolder(folder).NewSceneFile());
    m_scene.ResetSettings();
    StampAsNew(user);
    m_isOpen = DirectoryUtility::createDirectory(folder);
    m_sceneSeen.reset();
    m_autoSaveSeen = SeenNow(DraftFolder(folder).AutoSaveFile());
    return m_isOpen;
}

void U7ProjectManager::DiscardNewDraft()
{
    ClearProject();
    Abandon();
}

namespace {

/// Lists the file of every clip whose file is gone among the draft's missing media, whatever the clip came from: an
/// import, which the media list names too, or a result of a cloud page or of an AI feature, which it does not show.
/// A file that both name keeps the media list's measures where it has them.
void ListLostFilesOfClips()
{
    for (const U7TrackClip* clip : U7Cutter::Instance().GetClips()) {
        const auto* visual = dynamic_cast<const VisualClip*>(clip);
        const auto* audio = dynamic_cast<const U7AudioClip*>(clip);
        const QString path = clip->GetFilepath();
        const bool lost = (visual && visual->IsMaterialLost()) || (audio && audio->IsMaterialLost());
        if (!lost || !U7FileUtility::IsLocalPath(path) || QFileInfo::exists(path))
            continue;
        // What the clip remembers of its file is what a replacement is checked against.
        const MediaMeasure media = visual ? visual->MeasuredMedia() : MediaMeasure{audio->MeasuredLengthMs()};
        MediaLinkManager::GetInstance().AddLostMaterial(path, media.durationMs, media.width, media.height);
    }
}

} // namespace

LoadError U7ProjectManager::OpenProject(const QString& folder, const QString& token)
{
    CloseProject();
    const QString sceneFile = DraftFolder(folder).FindProjectJson();
    UseFolder(folder, sceneFile);
    const LoadError result = sceneFile.isEmpty() ? LoadError::NotFound : LoadDraft(token);
    if (result != LoadError::None) {
        Abandon();
        return result;
    }
    m_isOpen = true;
    // Read now, after the load: an autosave restored leaves the scene file as it was, and the draft's next save is
    // what replaces it.
    m_sceneSeen = SeenNow(m_sceneFile);
    m_autoSaveSeen = SeenNow(DraftFolder(m_folder).AutoSaveFile());
    // An enhancement or an export that was killed left its half-written files in the draft.
    HighResWorker::RemoveAbandonedTemporaries(DraftFolder(m_folder).EnhanceFolder());
    PartialFile::RemoveAbandoned(m_folder);
    StartAutoSave();
    Q_EMIT ProjectJsonPathChanged(m_sceneFile);
    return result;
}

LoadError U7ProjectManager::LoadDraft(const QString& token)
{
    const DraftFolder draft(m_folder);
    const bool recover = CheckAutoSave();
    // An autosave that fails may do so after its cloud media were asked for: the draft then asks only for the others,
    // so that the open waits for the service, and shows its busy box, once.
    U7NetWorkResourceUtil::LookupAnswers asked;
    // The lost files are listed before the load asks for its first frame, whose draw holds the scene and may find a
    // clip's file gone meanwhile.
    if (recover && m_scene.LoadScene(draft.AutoSaveFile(), draft.AutoSaveTemplateFolder(), token, &asked,
                                     ListLostFilesOfClips) == LoadError::None)
        return LoadError::None;
    const LoadError result =
        m_scene.LoadScene(m_sceneFile, draft.TemplateFolder(), token, &asked, ListLostFilesOfClips);
    // When neither loads, both stay: a newer program, or a person, may still read them.
    if (recover && result == LoadError::None)
        draft.RemoveAutoSave();
    return result;
}

bool U7ProjectManager::CheckAutoSave() const
{
    const QString autoSave = DraftFolder(m_folder).AutoSaveFile();
    return m_autoSavePrompt && QFileInfo::exists(autoSave) && !HaveSameContents(autoSave, m_sceneFile) &&
           m_autoSavePrompt({tr("发现自动保存文件"), tr("是否使用自动保存文件？"), tr("忽略"), tr("应用")});
}

bool U7ProjectManager::SaveProject()
{
    if (!m_isOpen)
        return false;
    // Two editors on one draft would otherwise each write over what the other saved, without a word. The autosave
    // goes on keeping this one's work meanwhile.
    if (SceneChangedElsewhere()) {
        qWarning().noquote() << "U7ProjectManager: not saved, as" << m_sceneFile
                             << "was changed by someone else since this draft read or last wrote it";
        AutoSave();
        return false;
    }
    // The next autosave counts from this save.
    m_autoSaveTimer.stop();
    const DraftFolder draft(m_folder);
    U7Cutter::Instance().SetProjectPath(m_folder);
    QByteArray written;
    const bool saved = m_scene.SaveScene(m_sceneFile, draft.TemplateFolder(), &written);
    if (saved) {
        m_sceneSeen = SeenFile{FileStamp::Of(m_sceneFile), written};
        RemoveOwnAutoSave();
        SaveSummary();
    }
    StartAutoSave();
    return saved;
}

bool U7ProjectManager::SceneChangedElsewhere() const
{
    return m_isOpen && ChangedSince(m_sceneSeen, m_sceneFile);
}

U7ProjectManager::SeenFile U7ProjectManager::SeenNow(const QString& path)
{
    SeenFile seen{FileStamp::Of(path), {}};
    if (QFile file(path); seen.stamp.exists && platform::OpenForReading(file))
        seen.digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    return seen;
}

bool U7ProjectManager::ChangedSince(const std::optional<SeenFile>& seen, const QString& path)
{
    // Not mtime alone: a copy that keeps times, or a write within the clock's step, would pass for the old file; and a
    // touch alone changes no byte.
    const FileStamp now = FileStamp::Of(path);
    if (!seen || !now.exists || now == seen->stamp)
        return false;
    const SeenFile current = SeenNow(path);
    return current.digest.isEmpty() || current.digest != seen->digest;
}

void U7ProjectManager::RemoveOwnAutoSave() const
{
    if (!ChangedSince(m_autoSaveSeen, DraftFolder(m_folder).AutoSaveFile()))
        DraftFolder(m_folder).RemoveAutoSave();
}

void U7ProjectManager::SaveSummary() const
{
    const DraftFolder draft(m_folder);
    U7Cutter& cutter = U7Cutter::Instance();
    // Neither is worth failing a save for.
    if (const QImage frame = cutter.GetThumbnail(U7Time()); !frame.isNull()) {
        const QImage thumbnail =
            frame.scaled(frame.width() / kThumbnailReduction, frame.height() / kThumbnailReduction);
        std::ignore =
            AtomicFile::Write(draft.ThumbnailFile(), [&](QIODevice& out) { return thumbnail.save(&out, "PNG"); });
    }
    // In a folder named "ProjInfo" that name is the scene file's.
    if (QFileInfo(draft.InfoFile()).fileName() != QFileInfo(m_sceneFile).fileName())
        SaveJson(draft.InfoFile(),
                 {{"video_length", static_cast<std::int32_t>(cutter.GetTimeLength().toNormalTime())}});
}

bool U7ProjectManager::SaveProjectAs(const QString& folder)
{
    const DraftFolder draft(folder);
    if (folder.isEmpty() || !draft.Adopt())
        return false;

    const QString oldFolder = m_folder;
    const QString oldSceneFile = m_sceneFile;
    const GlobalSettings oldSettings = m_scene.Settings();
    const bool wasOpen = std::exchange(m_isOpen, true);
    // The user chose the folder, and was asked before another draft in it is written over.
    auto oldSceneSeen = std::exchange(m_sceneSeen, std::nullopt);
    auto oldAutoSaveSeen = std::exchange(m_autoSaveSeen, SeenNow(draft.AutoSaveFile()));
    UseFolder(folder, draft.NewSceneFile());
    StampAsNew(kDefaultUser);
    if (!SaveProject()) {
        m_isOpen = wasOpen;
        m_scene.Settings() = oldSettings;
        UseFolder(oldFolder, oldSceneFile);
        m_sceneSeen = std::move(oldSceneSeen);
        m_autoSaveSeen = std::move(oldAutoSaveSeen);
        return false;
    }
    if (wasOpen) {
        const DraftFolder old(oldFolder);
        // The work is saved here now; an autosave that another editor of the old draft wrote there is its own.
        if (!ChangedSince(oldAutoSaveSeen, old.AutoSaveFile()))
            old.RemoveAutoSave();
        // Such as a frame frozen before: the copy plays it from the old draft's folder, which must not take it along.
        if (QFileInfo(oldFolder).canonicalFilePath() != QFileInfo(folder).canonicalFilePath() &&
            UsesMediaOf(m_sceneFile, old))
            old.KeepMedia();
    }
    Q_EMIT ProjectJsonPathChanged(m_sceneFile);
    return true;
}

void U7ProjectManager::CloseProject()
{
    Q_EMIT projectAboutToClose();
    m_autoSaveTimer.stop();
    // Work that could not be saved over another's stays in the autosave, which the next open offers.
    const bool keepsAutoSave = SceneChangedElsewhere();
    const bool closesADraft = std::exchange(m_isOpen, false);
    if (closesADraft && !keepsAutoSave)
        RemoveOwnAutoSave();
    U7VideoProxyManager::GetInstance()->ClearVideos();
    // The last few finished analyses stay: they are the same for the same media in the next draft.
    U7FacePrivacyAnalyzer::Instance()->CancelAll();
    U7FacePrivacyAnalyzer::Instance()->ForgetClips();
    MediaLinkManager::GetInstance().Reset();
    m_scene.ClearScene();
    U7Cutter::Instance().Reset();
    u7video::av::FormatInput::CloseKept();
    // Not before a draft's open, whose clips take them over, nor what was learnt of its files meanwhile.
    if (closesADraft) {
        U7VideoContext::CloseDecodedAhead();
        StampedCacheBase::ForgetAll();
    }
    // A large draft leaves the heap at a high-water mark that the next one may not need.
    platform::GiveBackFreedMemory();
}

void U7ProjectManager::Abandon()
{
    m_isOpen = false;
    UseFolder({}, {});
    CloseProject();
    U7VideoContext::CloseDecodedAhead();
}

void U7ProjectManager::ClearProject()
{
    if (m_folder.isEmpty())
        return;
    // Another editor of this draft saved its work there, or keeps it in the autosave: the draft is no longer this
    // editor's empty one to throw away.
    const DraftFolder draft(m_folder);
    const bool othersWork = SceneChangedElsewhere() || ChangedSince(m_autoSaveSeen, draft.AutoSaveFile());
    // Or the next autosave would bring the folder back.
    m_isOpen = false;
    if (othersWork) {
        qWarning().noquote() << "U7ProjectManager: the draft in" << m_folder
                             << "is left as it is, as someone else wrote to it since this draft read or last wrote it";
        return;
    }
    TemplateClipFiles(draft.TemplateFolder()).Clear();
    draft.RemoveDraft(m_sceneFile);
}

bool U7ProjectManager::HoldsNothing() const
{
    // A copy of a cloud library's file that a clip took, since removed, is no work of the user's: it can be fetched
    // again.
    const auto fetchable = [](const QString& file) { return U7DraftResourceMgr::GetInstance().IsFetchedCopy(file); };
    return U7Cutter::Instance().GetTrackCount() == 0 && AssetLibraryManager::GetInstance().SaveScene().empty() &&
           (m_folder.isEmpty() || !DraftFolder(m_folder).HoldsMadeFiles(fetchable));
}

void U7ProjectManager::UseFolder(const QString& folder, const QString& sceneFile)
{
    m_folder = folder;
    m_sceneFile = sceneFile;
    U7Cutter::Instance().SetProjectPath(folder);
    if (!sceneFile.isEmpty())
        qDebug() << "U7ProjectManager: 当前草稿路径->" << sceneFile;
}

void U7ProjectManager::StampAsNew(const QString& user)
{
    GlobalSettings& settings = m_scene.Settings();
    settings.user = user.toStdString();
    settings.create_time = settings.update_time = TimeAlgor::getTimeStamp(false, true);
    settings.projectDir_path = m_folder.toStdString();
    settings.creator = "U7 veldra";
}

QString U7ProjectManager::GetProjectTemplatePath(bool clear) const
{
    if (m_folder.isEmpty())
        return {};
    const QString folder = DraftFolder(m_folder).TemplateFolder();
    if (clear)
        TemplateClipFiles(folder).Clear();
    DirectoryUtility::createDirectory(folder);
    return folder;
}

QString U7ProjectManager::GetVoiceActingDir() const
{
    return m_folder.isEmpty() ? QString() : DraftFolder(m_folder).VoiceActingFolder();
}

void U7ProjectManager::StartAutoSave()
{
    if (m_autoSaveEnabled)
        m_autoSaveTimer.start();
}

bool U7ProjectManager::AutoSave()
{
    const DraftFolder draft(m_folder);
    if (!m_isOpen)
        return false;
    // Another editor of the same draft keeps its own work there: neither writes over the other's.
    if (ChangedSince(m_autoSaveSeen, draft.AutoSaveFile())) {
        qWarning().noquote() << "U7ProjectManager: no autosave, as" << draft.AutoSaveFile()
                             << "was written by someone else";
        return false;
    }
    QByteArray written;
    if (!m_scene.SaveScene(draft.AutoSaveFile(), draft.AutoSaveTemplateFolder(), &written))
        return false;
    m_autoSaveSeen = SeenFile{FileStamp::Of(draft.AutoSaveFile()), written};
    return true;
}
