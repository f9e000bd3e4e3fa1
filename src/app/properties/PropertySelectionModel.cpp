#include "properties/PropertySelectionModel.h"

#include "clipmodel/U7TrackClip.h"
#include "properties/video/VideoHost.h"

#include <algorithm>
#include <set>

using enum PropertyPageId;
using enum PropertyWidgetType;

namespace {

const PropertySelectionResult kNoCommonHost{Widget_MultiSelectEmpty, {}, true, false};
const PropertySelectionResult kPlacementOnly{Widget_CommonTransform, {Video_Base_Base}, true};

bool IsVisual(ResourceType type)
{
    using enum ResourceType;
    return std::set{Video, Decal, Text, Template, Decoratedletter, TextTemplate}.contains(type);
}

PropertySelectionResult WithColourPages(PropertyWidgetType host, std::vector<PropertyPageId> pages)
{
    pages.insert(pages.end(),
                 {Video_Beauty, Video_Adjust_Base, Video_Adjust_HSL, Video_Adjust_Curve, Video_Adjust_Wheel});
    return {host, std::move(pages), true};
}

PropertySelectionResult SeveralOfOneKind(PropertyWidgetType host)
{
    switch (host) {
    case Widget_Decal: return WithColourPages(host, {Decal_Base_Base});
    case Widget_Audio: return {host, {Audio_Base, Audio_Speed}, true};
    case Widget_Text: return {host, {Text_Text}, true};
    case Widget_Filter: return {host, {Filter_Param}, true};
    case Widget_DecoratedLetter: return {host, {DecoratedLetter}, true};
    case Widget_Template:
    case Widget_TextTemplate: return kPlacementOnly;
    default: return {host};
    }
}

} // namespace

PropertySelectionResult PropertySelectionModel::Resolve(const std::vector<U7TrackClip*>& clips)
{
    std::set<ResourceType> kinds;
    for (const U7TrackClip* clip : clips) {
        if (clip)
            kinds.insert(clip->GetType());
    }
    if (kinds.empty())
        return {};
    if (kinds.size() == 1) {
        const PropertyWidgetType host = WidgetTypeFromResource(*kinds.begin());
        if (host == Widget_Video)
            return VideoHost::Resolve(clips);
        if (host == Widget_Default)
            return kNoCommonHost;
        return clips.size() > 1 ? SeveralOfOneKind(host) : PropertySelectionResult{host};
    }
    if (kinds == std::set{ResourceType::Video, ResourceType::Decal})
        return VideoHost::Resolve(clips);
    return std::ranges::all_of(kinds, IsVisual) ? kPlacementOnly : kNoCommonHost;
}

bool PropertySelectionModel::AllowsPage(const PropertySelectionResult& result, PropertyPageId page)
{
    return !result.restrictPages || std::ranges::count(result.allowedPages, page) > 0;
}

PropertyWidgetType PropertySelectionModel::WidgetTypeFromResource(ResourceType type)
{
    switch (type) {
    case ResourceType::Video: return Widget_Video;
    case ResourceType::Audio: return Widget_Audio;
    case ResourceType::Decal: return Widget_Decal;
    case ResourceType::Text: return Widget_Text;
    case ResourceType::Filter: return Widget_Filter;
    case ResourceType::Template: return Widget_Template;
    case ResourceType::Decoratedletter: return Widget_DecoratedLetter;
    case ResourceType::Effect: return Widget_Effect;
    case ResourceType::TextTemplate: return Widget_TextTemplate;
    default: return Widget_Default;
    }
}
