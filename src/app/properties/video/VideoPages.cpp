/*
 * Ties page ids to functions that make the pages, so that a page can be created from its id alone.
 * Two helpers store one function per id in the page registry, differing in whether the page's
 * constructor is told the id. RegisterVideoPages() runs them, has the adjust pages register
 * themselves and adds the host widget under its own widget type.
 */
#include "properties/video/VideoPages.h"

#include "properties/PropertySelectionModel.h"
#include "properties/video/VideoAIEffectPropertySub.h"
#include "properties/video/VideoAudioVoiceChangePropertySub.h"
#include "properties/video/VideoBasePropertyBaseSub.h"
#include "properties/video/VideoBeautyRetouchPropertySub.h"
#include "properties/video/VideoColorFilterPropetySub.h"
#include "properties/video/VideoMaskPropetySub.h"
#include "properties/video/VideoPropertyWidget.h"
#include "properties/video/adjust/VideoAdjustPages.h"
#include "shell/Features.h"

namespace {

using Factories = Features::Pages<PropertyPageId>;

// The id is captured by value because the function runs after the loop has ended. It tells one
// class apart in its several places, such as Video_Base_Base and Decal_Base_Base.
template <class Page>
void Register(std::initializer_list<PropertyPageId> ids)
{
    for (const PropertyPageId id : ids)
        Factories::Register(id, [id](QWidget* parent) { return new Page(id, parent); });
}

/// For a page that has one id wherever it shows.
template <class Page>
void RegisterOneId(std::initializer_list<PropertyPageId> ids)
{
    for (const PropertyPageId id : ids)
        Factories::Register(id, [](QWidget* parent) { return new Page(parent); });
}

} // namespace

void RegisterVideoPages()
{
    using enum PropertyPageId;
    Register<VideoBasePropertyBaseSub>({Video_Base_Base, Decal_Base_Base, Template_Basic});
    RegisterOneId<VideoColorFilterPropetySub>({Video_Base_ColorFilter});
    // Both ids make the same page, which passes Video_Base_Mask to its base class in either case.
    RegisterOneId<VideoMaskPropetySub>({Video_Base_Mask, Decal_Base_Mask});
    RegisterOneId<VideoBeautyRetouchPropertySub>({Video_Beauty});
    RegisterOneId<VideoAudioVoiceChangePropertySub>({Video_Audio_VoiceChange});
    RegisterOneId<VideoAIEffectPropertySub>({Video_AIEffect});
    RegisterVideoAdjustPages();
    Features::Pages<PropertyWidgetType>::Register(PropertyWidgetType::Widget_Video,
                                                  [](QWidget* parent) { return new VideoPropertyWidget(parent); });
}
