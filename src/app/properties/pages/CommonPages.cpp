/*
 * Fills the table from which a property page is made by its id. Nothing is built here: each entry
 * made by `Register` is a factory that runs when a page is asked for. An id that is taken keeps
 * its first factory, so the order of the calls decides which page wins.
 */
#include "properties/pages/CommonPages.h"

#include "properties/pages/AnimPresetPage.h"
#include "properties/pages/AudioPages.h"
#include "properties/pages/DefaultWidget.h"
#include "properties/pages/PluginHosts.h"
#include "properties/pages/TransformPage.h"
#include "properties/pages/TransitionPropety.h"
#include "properties/speed/SpeedPages.h"
#include "properties/template/TemplatePages.h"
#include "properties/text/DecoratedLetterPropertyWidget.h"
#include "properties/text/TextPropertyWidget.h"
#include "properties/video/VideoPages.h"
#include "shell/Features.h"

namespace {

template <class Page>
void Register(std::initializer_list<PropertyPageId> ids)
{
    using Factories = Features::Pages<PropertyPageId>;
    for (const PropertyPageId id : ids) {
        // The factory copies `id`, since the loop variable is gone when it runs.
        if (!Factories::Has(id))
            Factories::Register(id, [id](QWidget* parent) { return new Page(id, parent); });
    }
}

} // namespace

void RegisterCommonPages()
{
    using enum PropertyPageId;
    RegisterVideoPages();
    RegisterSpeedPages();
    RegisterTextPages();
    RegisterTemplatePages();
    // An id that one of the groups above has entered is skipped here.
    Register<DefaultWidget>({Default_Project});
    Register<TransformPage>({Text_Text});
    RegisterDecoratedLetterPages();
    Register<AudiBasePropety>({Audio_Base, Video_Audio_Base});
    Register<AudioSpeedPropety>({Audio_Speed});
    Register<ClipAnimPresetPage>({Video_Anim_In, Video_Anim_Out});
    Register<TextAnimPresetPage>({Text_Anim_In, Text_Anim_Out, Text_Anim_Loop});
    RegisterPluginHosts();
    Register<TransitionPropety>({Transition_Param});
}
