/*
 * Turns a click on a feature tile into a new draft with the editor at the matching tool. Both Run
 * overloads pick a Tool constant, and OpenTool makes the draft before it switches the page. The
 * page it returns, or null, goes to SetGoing where the tool should start by itself, so a draft
 * that did not open ends the chain without a check in each case. Voice cloning and Rubber need a
 * clip on the timeline first, which EditAsFirstClip puts there.
 */
#include "home/QuickFunctions.h"

#include "clipmodel/U7Material.h"
#include "clipmodel/U7Track.h"
#include "editing/U7Cutter.h"
#include "home/InitialWidget.h"
#include "session/AssetLibraryManager.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/PropertyPageId.h"
#include "shell/QuickStartPage.h"
#include "shell/U7FileTimeUtil.h"

namespace QuickFunctions {
namespace {

/// A page of the editor's resource panel.
struct Tool {
    PageType category;
    PageSubType page;
};

// The category cannot be read off the page's name: AI_HighResolution sits under Toolbox and
// AIBubbling_Audio under Audio. switchPage takes both, so change them as a pair.
constexpr Tool kLocalMedia{PageType::Media, PageSubType::Local_Media};
constexpr Tool kDubbing{PageType::Audio, PageSubType::AIBubbling_Audio};
constexpr Tool kDigitalHuman{PageType::AI, PageSubType::DigitalHuman_Media};
constexpr Tool kTextToVideo{PageType::AI, PageSubType::AI_GenVideo};
constexpr Tool kImageToVideo{PageType::AI, PageSubType::AI_I2V};
constexpr Tool kVideoTranslation{PageType::AI, PageSubType::AI_VideoTranslate};
constexpr Tool kHighResolution{PageType::Toolbox, PageSubType::AI_HighResolution};
constexpr Tool kRemoveWatermark{PageType::Toolbox, PageSubType::Tool_RemoveWaterMark};
constexpr Tool kCompress{PageType::Toolbox, PageSubType::Tool_VideoCompress};
constexpr Tool kTranscode{PageType::Toolbox, PageSubType::Tool_VideoTranscode};

constexpr PropertyPageId kColorKeyProperties = PropertyPageId::Video_Base_ColorFilter;
constexpr PropertyPageId kVoiceCloneProperties = PropertyPageId::Text_Read_Clone;

/// Null when no draft came of it.
EditorWindow* OpenNewDraft(InitialWidget& start)
{
    return start.onOpenOrCreateProjectClicked({}) ? start.Editor() : nullptr;
}

// Null when no draft opened, or when switchPage itself gave no page; callers cannot tell the two
// apart.
QWidget* OpenTool(InitialWidget& start, const Tool& tool)
{
    EditorWindow* editor = OpenNewDraft(start);
    return editor ? editor->switchPage(tool.category, tool.page) : nullptr;
}

void SetGoing(QWidget* page, const QString& videoFile = {})
{
    // The cast gives null both for a null page and for one that is no QuickStartPage; such a page
    // stays open without being started.
    if (auto* tool = dynamic_cast<QuickStartPage*>(page))
        tool->QuickStart(videoFile);
}

void RunOnChosenVideo(InitialWidget& start, const Tool& tool)
{
    // The file is chosen before the draft is made, so a user who closes the dialog is not left
    // with an empty draft.
    if (const QString file = U7FileTimeUtil::selectVideo(&start, QObject::tr("选择素材")); !file.isEmpty())
        SetGoing(OpenTool(start, tool), file);
}

/// Puts the material at the start of a new first track, and shows that page of its properties.
QWidget* EditAsFirstClip(EditorWindow& editor, const U7Material& material, PropertyPageId properties)
{
    U7Cutter& cutter = U7Cutter::Instance();
    cutter.AddClip(&material, 0, true, 0);
    // The clip is fetched back by its position, 0 and 0, which holds only because AddClip has just
    // put it at the very start.
    U7TrackClip* clip = cutter.GetClip(0, 0);
    if (!clip)
        return nullptr;
    cutter.SelectTrackClip({clip});
    return editor.switchPropertyUI(properties, clip);
}

} // namespace

void Run(FunctionWidget2::FuncType function, InitialWidget& start)
{
    switch (function) {
    case FunctionWidget2::Bubbling: OpenTool(start, kDubbing); break;
    case FunctionWidget2::VideoGen: OpenTool(start, kTextToVideo); break;
    case FunctionWidget2::RemoveWaterMarker: SetGoing(OpenTool(start, kRemoveWatermark)); break;
    case FunctionWidget2::VideoCompress: RunOnChosenVideo(start, kCompress); break;
    case FunctionWidget2::VideoHighRes: RunOnChosenVideo(start, kHighResolution); break;
    case FunctionWidget2::VoiceClone:
        // The text material is a temporary. It lives until the whole statement ends, so its
        // address stays good while EditAsFirstClip runs.
        if (EditorWindow* editor = OpenNewDraft(start))
            SetGoing(EditAsFirstClip(*editor, U7Material(ResourceType::Text, {}, {}), kVoiceCloneProperties));
        break;
    // This overload has no video file to hand on; the colour key is reached through Rubber, which
    // takes one.
    case FunctionWidget2::Rubber2: break;
    }
}

void Run(RecommendFuncWidget::FuncType function, InitialWidget& start)
{
    switch (function) {
    case RecommendFuncWidget::DigitalHuman: OpenTool(start, kDigitalHuman); break;
    case RecommendFuncWidget::ArticleVideo: OpenTool(start, kImageToVideo); break;
    case RecommendFuncWidget::VideoTranslation: OpenTool(start, kVideoTranslation); break;
    // The one tile here that makes no draft: it only changes the page of the start window.
    case RecommendFuncWidget::PictureAgent: start.ShowPage(HomePage::ProductImages); break;
    }
}

void Rubber(const QString& videoFile, InitialWidget& start)
{
    EditorWindow* editor = OpenNewDraft(start);
    if (!editor)
        return;
    editor->switchPage(kLocalMedia.category, kLocalMedia.page);
    AssetLibraryManager::GetInstance().AddAsset(AssetType::MEDIA_ASSET, AssetSourceType::LOCAL_MEDIA, videoFile,
                                                AssetUIPageType::MEDIA_LOCAL);
    // The returned property page is not set going: the user picks the colour there.
    EditAsFirstClip(*editor, U7Material(ResourceType::Video, videoFile, {}), kColorKeyProperties);
}

void Transcode(const QString& videoFile, InitialWidget& start)
{
    SetGoing(OpenTool(start, kTranscode), videoFile);
}

} // namespace QuickFunctions
