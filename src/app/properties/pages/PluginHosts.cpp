/*
 * Defines the property hosts of filters, effects and stickers as lists of tabs, each with a
 * caption and the ids of its pages, and registers factories for the hosts and for the two
 * parameter pages. A host is built when its factory runs. Filters also pass `FilterPages`, which
 * narrows the tabs by the clips selected. Types and ids that are already registered are left as
 * they are.
 */
#include "properties/pages/PluginHosts.h"
#include "properties/pages/ClipAnimPropertySub.h"
#include "properties/video/DecalBasePropertySub.h"
#include "properties/video/adjust/VideoAdjustPropertySub.h"

#include "clips/U7EffectLocalPlugin.h"
#include "shell/Features.h"

#include <algorithm>

namespace {

using enum PropertyPageId;
using Tab = PropertyTabsHost::Tab;

/// A built-in or colour-table filter offers its filter page alone.
PropertySelectionResult FilterPages(const std::vector<U7TrackClip*>& clips)
{
    PropertySelectionResult result = PropertySelectionModel::Resolve(clips);
    // The clip on display decides for the whole selection; a shader filter keeps the resolved
    // pages, its mask included.
    if (dynamic_cast<U7EffectLocalPlugin*>(PropertySelectionModel::DisplayClip(clips)))
        return result;
    // Without a restriction the list is replaced by the filter page. An existing restriction is
    // kept and only loses the mask, so a list of `Filter_Param` and `Video_Base_Mask` becomes
    // `Filter_Param` alone.
    if (!result.restrictPages)
        result.allowedPages = {Filter_Param};
    std::erase(result.allowedPages, Video_Base_Mask);
    // Set in both cases, so that the list built here counts as a restriction.
    result.restrictPages = true;
    return result;
}

template <class Host>
void RegisterHost(PropertyWidgetType type)
{
    using Hosts = Features::Pages<PropertyWidgetType>;
    if (!Hosts::Has(type))
        Hosts::Register(type, [](QWidget* parent) { return new Host(parent); });
}

template <class Page>
void RegisterPage(PropertyPageId id)
{
    using Pages = Features::Pages<PropertyPageId>;
    if (!Pages::Has(id))
        Pages::Register(id, [id](QWidget* parent) { return new Page(id, parent); });
}

} // namespace

// `QT_TR_NOOP` only marks a caption for translation and passes the source text on; the same holds
// for the other hosts.
FilterPropertyWidget::FilterPropertyWidget(QWidget* parent)
    : PropertyTabsHost({{QT_TR_NOOP("滤镜"), {Filter_Param}}, {QT_TR_NOOP("蒙版"), {Video_Base_Mask}}}, parent,
                       &FilterPages)
{
}

EffectPropertyWidget::EffectPropertyWidget(QWidget* parent)
    : PropertyTabsHost({{QT_TR_NOOP("特效"), {Effect_Param}}, {QT_TR_NOOP("蒙版"), {Video_Base_Mask}}}, parent)
{
}

// The first tab brings a factory that makes its own widget for this host. The other two name a key
// of `SharedPropertyWidgetManager` instead, so their widgets come from there.
DecalPropertyWidget::DecalPropertyWidget(QWidget* parent)
    : PropertyTabsHost(
          {
              {QT_TR_NOOP("基础"),
               {Decal_Base_Base, Video_Base_ColorFilter, Decal_Base_Mask, Video_Beauty},
               [](QWidget* parent) { return new DecalBasePropertySub(parent); }},
              PropertyTabsHost::SharedTab<ClipAnimPropertySub>(QT_TR_NOOP("动画"), {Video_Anim_In, Video_Anim_Out},
                                                               SharedPropertyWidgetManager::Shared_ClipAnim),
              PropertyTabsHost::SharedTab<VideoAdjustPropertySub>(
                  QT_TR_NOOP("调整"), {Video_Adjust_Base, Video_Adjust_HSL, Video_Adjust_Curve, Video_Adjust_Wheel},
                  SharedPropertyWidgetManager::Shared_VideoAdjust),
          },
          parent)
{
}

// A second call changes nothing, since each helper asks `Has` first.
void RegisterPluginHosts()
{
    RegisterPage<FilterPropety>(Filter_Param);
    RegisterPage<EffectPropety>(Effect_Param);
    RegisterHost<FilterPropertyWidget>(PropertyWidgetType::Widget_Filter);
    RegisterHost<EffectPropertyWidget>(PropertyWidgetType::Widget_Effect);
    RegisterHost<DecalPropertyWidget>(PropertyWidgetType::Widget_Decal);
}
