#include "resources/CategoryManager.h"

#include "resources/CloudMaterialPage.h"
#include "resources/MaterialListPage.h"
#include "resources/PageCloudSpace.h"
#include "resources/PageMediaLocal2.h"
#include "resources/PageVideoCompressWidget.h"
#include "resources/PageVideoTranscodeWidget.h"
#include "resources/ai/PageAISubtitle2.h"
#include "resources/ai/PageAdvancedI2VWidget.h"
#include "resources/ai/PageAiHighDefinitionFix.h"
#include "resources/ai/PageAiScriptSubWidget.h"
#include "resources/ai/PageFaceTransplantWidget.h"
#include "resources/ai/PageHighResFix.h"
#include "resources/ai/PageMusicAiVoiceWidget.h"
#include "resources/ai/PageRemoveWatermarkerWidget.h"
#include "resources/ai/PageT2IWidget.h"
#include "resources/ai/SharedAIWidgetManager.h"
#include "resources/ai/translation/PageSubtitleTranslateWidget.h"
#include "resources/ai/translation/PageVideoTranslateWidget.h"
#include "shell/AppIdentity.h"
#include "shell/Features.h"

namespace {

/// Made in the category's stack: made elsewhere and moved there, every widget of it would take its style again.
template <class Page, auto... kArguments>
QWidget* Make(QWidget* parent)
{
    return new Page(kArguments..., parent);
}

template <MaterialLists::List kList>
constexpr auto kListOf = Make<MaterialListPage, kList>;

struct TabRow {
    PageType category;
    PageSubType type;
    const char* title;
    /// Null for a page that comes from `Features::Pages`, where another folder or the timeline finds it too.
    QWidget* (*make)(QWidget* parent) = nullptr;
    /// Only in the e-commerce edition.
    bool commerceOnly = false;
    /// Made when asked for, but offered no tab: the page gathers its choices and has no job to start.
    bool withoutTab = false;
    /// A library of the draft's own files: made with the panel, so that it exists before a draft is opened and
    /// notices its lost files. Every other page is made when its tab is first on show or asked for.
    bool library = false;
};

using enum PageType;
using enum PageSubType;

constexpr TabRow kTabs[] = {
    {Media, Local_Media, QT_TR_NOOP("本地"), Make<PageMediaLocal2>, false, false, true},
    {Media, Stock_Media, QT_TR_NOOP("视频素材"), Make<CloudMaterialPage, CloudMaterialPage::Video>},
    {Media, Stock_Template, QT_TR_NOOP("视频模板"), Make<CloudMaterialPage, CloudMaterialPage::Template>},
    {Media, Cloud_Media, QT_TR_NOOP("云空间"), Make<PageCloudSpace>},
    {Media, DigitalHuman_Media, QT_TR_NOOP("数字人")},
    {Media, AI_Draw, QT_TR_NOOP("图片生成")},
    {Media, AI_GenVideo, QT_TR_NOOP("视频生成")},
    {Audio, Local_Audio, QT_TR_NOOP("本地"), Make<LocalLibraryPage, AssetUIPageType::MUSIC_LOCAL>, false, false, true},
    {Audio, Stock_Audio, QT_TR_NOOP("音乐素材"), Make<CloudMaterialPage, CloudMaterialPage::Audio>},
    {Audio, AIBubbling_Audio, QT_TR_NOOP("智能配音")},
    {Audio, AIMusicGen_Audio, QT_TR_NOOP("音乐生成")},
    {Text, Default_Text, QT_TR_NOOP("新建文本"), kListOf<MaterialLists::DefaultText>},
    {Text, Preset_Text, QT_TR_NOOP("我的预设"), kListOf<MaterialLists::TextStylePresets>},
    {Text, Decorated_Text, QT_TR_NOOP("花字"), kListOf<MaterialLists::DecoratedLetters>},
    {Text, Bubble_Text, QT_TR_NOOP("气泡字"), kListOf<MaterialLists::BubbleLetters>},
    {Text, Template_Text, QT_TR_NOOP("文字模板"), kListOf<MaterialLists::TextTemplates>},
    {Text, Subtitle, QT_TR_NOOP("智能字幕")},
    {Decal, Local_Decal, QT_TR_NOOP("本地"), Make<LocalLibraryPage, AssetUIPageType::DECAL>, false, false, true},
    {Decal, Stock_Decal, QT_TR_NOOP("贴纸素材"), Make<CloudMaterialPage, CloudMaterialPage::Sticker>},
    {Decal, AI_T2I, QT_TR_NOOP("生成图片"), Make<PageT2IWidget>},
    {Effect, Shader_Effect, QT_TR_NOOP("画面特效"), kListOf<MaterialLists::ShaderEffects>},
    {Effect, Texture_Effect, QT_TR_NOOP("贴图特效"), kListOf<MaterialLists::TextureEffects>},
    {Effect, TransFace_Effect, QT_TR_NOOP("人物换脸"), Make<PageFaceTransplantWidget>},
    {Transition, Local_Transition, QT_TR_NOOP("转场"), kListOf<MaterialLists::Transitions>},
    {Filter, Local_Filter, QT_TR_NOOP("滤镜"), kListOf<MaterialLists::Filters>},
    {AI, AI_Script, QT_TR_NOOP("标题脚本"), Make<PageAiScriptSubWidget>},
    {AI, AI_Draw, QT_TR_NOOP("图片生成")},
    {AI, AI_GenVideo, QT_TR_NOOP("视频生成")},
    {AI, AI_I2V, QT_TR_NOOP("图文成片")},
    {AI, AI_I2V_2, QT_TR_NOOP("商品视频"), Make<PageAdvancedI2VWidget>, true},
    {AI, AIMusicGen_Audio, QT_TR_NOOP("音乐生成")},
    {AI, AIBubbling_Audio, QT_TR_NOOP("智能配音")},
    {AI, Subtitle, QT_TR_NOOP("智能字幕")},
    {AI, DigitalHuman_Media, QT_TR_NOOP("数字人")},
    {AI, TransFace_Effect, QT_TR_NOOP("人物换脸")},
    {AI, AI_VideoTranslate, QT_TR_NOOP("视频翻译"), Make<PageVideoTranslateWidget>, true},
    {AI, AI_SubtitleTranslate, QT_TR_NOOP("字幕翻译"), Make<PageSubtitleTranslateWidget>, false, true},
    {Toolbox, Tool_VideoCompress, QT_TR_NOOP("压缩"), Make<PageVideoCompressWidget>},
    {Toolbox, Tool_VideoTranscode, QT_TR_NOOP("转码"), Make<PageVideoTranscodeWidget>},
    {Toolbox, Tool_RemoveWaterMark, QT_TR_NOOP("擦除水印")},
    {Toolbox, AI_HighResolution, QT_TR_NOOP("高清修复"), Make<PageAiHighDefinitionFix>},
    {Toolbox, AI_HighResolutionLocal, QT_TR_NOOP("本地修复"), Make<PageHighResFix>},
};

} // namespace

CategoryManager::CategoryManager(PageType category, QWidget* parent) : PageManagerUI(parent), m_category(category)
{
    RegisterSubtitlePage();
    RegisterDubbingPage();
    RegisterEraserPage();
    for (const TabRow& row : kTabs) {
        if (row.category != category || row.withoutTab || (row.commerceOnly && !AppIdentity::IsCormy()))
            continue;
        // A page that two categories show is made by the first row of its type.
        const bool made = std::ranges::find(kTabs, row.type, &TabRow::type)->make != nullptr;
        if (made || Features::Pages<PageSubType>::Has(row.type) || SharedAIWidgetManager::CanCreate(row.type))
            addPage(nullptr, tr(row.title), row.type);
    }
    highlightDefaultButton(0);
    // The libraries are first tabs.
    const auto first = std::ranges::find(kTabs, CurrentType(), &TabRow::type);
    if (first != std::ranges::end(kTabs) && first->library)
        onShowPage();
}

QWidget* CategoryManager::GetPageUI(PageSubType type)
{
    // A page that several categories show is taken from the one that showed it last.
    if (SharedAIWidgetManager::isSharedSubPage(type))
        return SharedAIWidgetManager::GetInstance().addSubPageWidget(this, type);
    const TabRow* row = std::ranges::find(kTabs, type, &TabRow::type);
    return row->make ? row->make(PageParent()) : Features::Pages<PageSubType>::Create(type, PageParent());
}

void CategoryManager::retranslateUi()
{
    for (const TabRow& row : kTabs) {
        if (row.category == m_category)
            SetTitle(row.type, tr(row.title));
    }
    PageManagerUI::retranslateUi();
}
