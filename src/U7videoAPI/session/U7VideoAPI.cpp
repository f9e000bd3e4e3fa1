#include "session/U7VideoAPI.h"

#include "Audio/U7AudioImageExtractor.h"
#include "PartialFile.h"
#include "PlatformMemory.h"
#include "PlatformPaths.h"
#include "aimodels/HighResWorker.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7ModelStore.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/CustomizeAttrManager.h"
#include "clipmodel/DraftFolder.h"
#include "clips/U7DecalImageExtractor.h"
#include "convert/U7VideoProxyManager.h"
#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "foundation/BackgroundTaskManager.h"
#include "foundation/U7ImageUtility.h"
#include "foundation/U7TempFileManager.h"
#include "foundation/ffmpeg/FormatInput.h"
#include "media/U7ThumbnailStore.h"
#include "plugins/U7ClipAnimPluginManager.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7TransitionPluginManager.h"
#include "services/CloudServices.h"
#include "services/U7CloudFontManager.h"
#include "session/U7ProjectManager.h"
#include "text/U7FontDatabase.h"

#include <QDir>
#include <QImageReader>

extern "C" {
#include <libavutil/log.h>
}

namespace {

/// Ends everything that uses the services. The draft is not closed, so its autosave stays.
void StopUsers()
{
    U7Cutter& cutter = U7Cutter::Instance();
    cutter.ClearScene();
    cutter.Reset();
    U7CommandManager::Destroy();
    cutter.UninitializeOutput();
    BackgroundTaskManager::ReleaseInstance();
    U7AudioImageExtractor::StopAll();
    U7DecalImageExtractor::WaitForAll();
    // An analysis reads its media with the decoders and services that stop next; a script's process may end soon after.
    U7FacePrivacyAnalyzer::Instance()->StopJobs();
}

} // namespace

void U7VideoAPI::Initialize(const std::string& version, const std::string& channel)
{
    // Frames freed by one thread and allocated by another would otherwise stay resident in the allocator's arenas.
    platform::KeepLargeBlocksInOwnMappings();
    // By default every encoder prints its statistics.
    av_log_set_level(AV_LOG_ERROR);
    QImageReader::setAllocationLimit(U7ImageUtility::kPictureReadLimitMegabytes);
    CloudServices::Start(QString::fromStdString(version), QString::fromStdString(channel));
    U7TempFileManager::GetInstance().Initialize();
    // What writers that were killed left half done, wherever they wrote: a model download, an enhancement, an export
    // into a draft's folder or any other, which may never be written into again.
    PartialFileRecord::RemoveAbandoned();
    // And what versions before the record of part files left in the program's own folders.
    PartialFile::RemoveUnclaimedParts(U7ModelStore::ModelDir());
    for (const QString& draft : DraftFolder::FindAll(U7ProjectManager::Instance().DefaultProjectRoot()))
        HighResWorker::RemoveAbandonedTemporaries(DraftFolder(draft).EnhanceFolder());
    HighResWorker::RemoveAbandonedTemporaries(QDir(platform::DataFolder()).filePath("enhance"));
    CloudMediaManager::GetInstance().Initialize(U7ProjectManager::Instance().DefaultProjectRoot());
    U7ThumbnailStore::Instance();
    U7FontDatabase::GetInstance()->Initialize();
    U7FontDatabase::GetInstance()->AddSystemFontOnFirstUse();
    U7CloudFontManager::GetInstance()->Initialize();
    CustomizeAttrManager::GetInstance();
}

void U7VideoAPI::Uninitialize()
{
    StopUsers();
    CustomizeAttrManager::ReleaseInstance();
    U7CloudFontManager::ReleaseInstance();
    U7FontDatabase::ReleaseInstance();
    CloudServices::Stop();
    U7VideoProxyManager::Destroy();
    U7ProjectManager::Destroy();
    U7ThumbnailStore::Destroy();
    // Once no worker gives one back.
    u7video::av::FormatInput::CloseKept();
    CloudMediaManager::ReleaseInstance();
    U7TempFileManager::ReleaseInstance();
    U7TransitionPluginManager::ReleaseInstance();
    U7EffectLocalPluginManager::ReleaseInstance();
    U7EffectPluginManager::ReleaseInstance();
    U7DecoratedLetterPluginManager::ReleaseInstance();
    U7ClipAnimPluginManager::ReleaseInstance();
}
