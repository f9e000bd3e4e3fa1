/*
 * Checks a media file, makes a draft, puts the file on its timeline and starts the subtitle page
 * on it. The order matters: a refused file must leave no draft behind, and the clip must be
 * selected before the page starts. Each failed step returns early, and what was done before it
 * stays.
 */
#include "home/SubtitleGenerator.h"

#include "Audio/U7AudioContext.h"
#include "clipmodel/ResourceType.h"
#include "clipmodel/U7Material.h"
#include "clipmodel/U7Track.h"
#include "editing/U7Cutter.h"
#include "home/InitialWidget.h"
#include "kit/Prompts.h"
#include "session/AssetLibraryManager.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/QuickStartPage.h"

namespace {

/// The speech recognition takes at most a quarter of an hour of sound.
constexpr std::int64_t kLongestMs = 900000;

} // namespace

void SubtitleGenerator::Generate(const QString& mediaFile, InitialWidget* startWindow)
{
    if (!startWindow)
        return;
    const ResourceType type = GetMediaType(mediaFile);
    const bool video = type == ResourceType::Video;
    if (video) {
        // Local to this block, so it is destroyed before the draft opens the same file.
        U7AudioContext audio;
        if (!audio.Initialize(mediaFile)) {
            Prompts::Information(startWindow, tr("文件打开失败"), tr("不能处理视频剪辑，请检查是否包含音频"));
            return;
        }
        // Exactly 900000 ms still passes and 900001 is refused. The message spells out the 15
        // minutes, so it has to change along with the constant.
        if (audio.GetDuration() > kLongestMs) {
            Prompts::Information(startWindow, tr("请分割视频"), tr("视频剪辑太长，请将视频剪辑切割到15分钟以内"));
            return;
        }
    }
    if (!startWindow->onOpenOrCreateProjectClicked({}))
        return;
    EditorWindow* editor = startWindow->Editor();
    if (!editor)
        return;
    // Kept until the end, because the page can start only once the clip exists and is selected.
    QWidget* page = editor->switchPage(PageType::Text, PageSubType::Subtitle);
    // Whatever is not a video is filed as music.
    AssetLibraryManager::GetInstance().AddAsset(video ? AssetType::MEDIA_ASSET : AssetType::MUSIC_ASSET,
                                                AssetSourceType::LOCAL_MEDIA, mediaFile, AssetUIPageType::MEDIA_LOCAL);
    U7Cutter& cutter = U7Cutter::Instance();
    const U7Material material(type, mediaFile, {}, ResourceSubType::Local, U7Material::kNoResourceId);
    cutter.AddClip(&material, 0, true, 0);
    U7TrackClip* clip = cutter.GetClip(0, 0);
    if (!clip)
        return;
    cutter.SelectTrackClip({clip});
    // The subtitle page transcribes the selected clip as soon as it is set going.
    if (auto* subtitles = dynamic_cast<QuickStartPage*>(page))
        subtitles->QuickStart(mediaFile);
}
