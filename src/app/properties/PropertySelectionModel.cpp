/*
 * Reduces a selection to the set of its clip kinds and derives from that set which host edits it
 * and which pages stay reachable. Resolve tells three cases apart: no kind at all, a single kind,
 * and a mixture. A lone clip has no page restriction; for several clips the pages come from a
 * table by kind, or from what the mixture has in common. AllowsPage then reads the finished
 * result, so callers need no rules of their own.
 */
#include "properties/PropertySelectionModel.h"

#include "clipmodel/U7TrackClip.h"

#include <algorithm>
#include <set>

using enum PropertyPageId;
using enum PropertyWidgetType;

namespace {

const std::vector<PropertyPageId> kColourPages{Video_Beauty, Video_Adjust_Base, Video_Adjust_HSL, Video_Adjust_Curve,
                                               Video_Adjust_Wheel};

bool IsVisual(ResourceType type)
{
    using enum ResourceType;
    return std::set{Video, Decal, Text, Template, Decoratedletter, TextTemplate}.contains(type);
}

std::int32_t KindOf(ResourceType type)
{
    switch (type) {
    case ResourceType::Video: return Kind_Video;
    case ResourceType::Audio: return Kind_Audio;
    case ResourceType::Decal: return Kind_Decal;
    case ResourceType::Text: return Kind_Text;
    case ResourceType::Filter: return Kind_Filter;
    case ResourceType::Template: return Kind_Template;
    case ResourceType::Decoratedletter: return Kind_DecoratedLetter;
    case ResourceType::Effect: return Kind_Effect;
    case ResourceType::TextTemplate: return Kind_TextTemplate;
    default: return Kind_Unsupported;
    }
}

std::vector<PropertyPageId> WithColourPages(std::vector<PropertyPageId> pages)
{
    pages.insert(pages.end(), kColourPages.begin(), kColourPages.end());
    return pages;
}

/// What a multi-selection of one kind may edit; `restrict` is false for a kind without a restriction.
std::vector<PropertyPageId> PagesOfSeveral(ResourceType type, bool& restrict)
{
    // Set before the switch, so that only a kind without a list of its own has to clear it.
    restrict = true;
    switch (type) {
    case ResourceType::Video: return WithColourPages({Video_Base_Base, Video_Speed});
    case ResourceType::Decal: return WithColourPages({Decal_Base_Base});
    case ResourceType::Audio: return {Audio_Base, Audio_Speed};
    case ResourceType::Text: return {Text_Text};
    case ResourceType::Filter: return {Filter_Param};
    case ResourceType::Decoratedletter: return {DecoratedLetter};
    default: restrict = false; return {};
    }
}

void MarkSeveral(PropertySelectionResult& result)
{
    // With the restriction on, an `allowedPages` left empty means that no page is allowed, not
    // that all are.
    result.restrictPages = true;
    result.multiSelection = true;
    std::ranges::fill(result.reserved, true);
}

} // namespace

PropertySelectionResult PropertySelectionModel::Resolve(const std::vector<U7TrackClip*>& clips)
{
    PropertySelectionResult result;
    result.clipCount = static_cast<std::int32_t>(clips.size());
    // The last entry alone decides the display host. When it is null the default stays, even if
    // earlier entries are clips.
    if (!clips.empty() && clips.back())
        result.displayWidgetType = WidgetTypeFromResource(clips.back()->GetType());
    std::set<ResourceType> kinds;
    for (const U7TrackClip* clip : clips) {
        if (clip)
            kinds.insert(clip->GetType());
    }
    // An empty selection and one of null entries only both end here with Kind_None; two nulls
    // still give a `clipCount` of 2, but `multiSelection` stays false.
    if (kinds.empty())
        return result;
    // Counts entries, not clips: one clip and one null entry have a single kind, yet take the path
    // for several clips below.
    result.multiSelection = clips.size() > 1;

    if (kinds.size() == 1) {
        const ResourceType type = *kinds.begin();
        result.kind = KindOf(type);
        result.widgetType = WidgetTypeFromResource(type);
        result.bindable = result.kind != Kind_Unsupported;
        if (clips.size() <= 1)
            return result;
        // Several templates are edited as plain visual clips: they share the transform host and
        // its one page, not the host that a single template gets.
        if (type == ResourceType::Template || type == ResourceType::TextTemplate) {
            result.kind = Kind_CommonVisual;
            result.widgetType = Widget_CommonTransform;
            result.allowedPages = {Video_Base_Base};
            MarkSeveral(result);
            return result;
        }
        bool restrict = true;
        result.allowedPages = PagesOfSeveral(type, restrict);
        std::ranges::fill(result.reserved, true);
        // For several effects this is false and the list is empty, so AllowsPage lets every page
        // through.
        result.restrictPages = restrict;
        return result;
    }
    MarkSeveral(result);
    // Has to come before the test for visual kinds, which this pair would pass too, losing its
    // colour pages. The match is exact: video and decal keep them, while video, decal and text
    // fall to the next branch.
    if (kinds == std::set{ResourceType::Video, ResourceType::Decal}) {
        result.kind = Kind_Video;
        result.widgetType = Widget_Video;
        result.allowedPages = WithColourPages({Video_Base_Base});
    } else if (std::ranges::all_of(kinds, IsVisual)) {
        result.kind = Kind_CommonVisual;
        result.widgetType = Widget_CommonTransform;
        result.allowedPages = {Video_Base_Base};
    } else {
        // MarkSeveral has turned the restriction on and no page is listed, so AllowsPage refuses
        // every page, for example for a video together with an audio clip.
        result.kind = Kind_Unsupported;
        result.widgetType = Widget_MultiSelectEmpty;
        result.bindable = false;
    }
    return result;
}

bool PropertySelectionModel::AllowsPage(const PropertySelectionResult& result, PropertyPageId page)
{
    return !result.restrictPages || std::ranges::count(result.allowedPages, page) > 0;
}

U7TrackClip* PropertySelectionModel::DisplayClip(const std::vector<U7TrackClip*>& clips)
{
    return clips.empty() ? nullptr : clips.back();
}

PropertyWidgetType PropertySelectionModel::WidgetTypeFromResource(int resourceType)
{
    // Takes a plain number; one that matches no listed kind ends in the default case.
    switch (static_cast<ResourceType>(resourceType)) {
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
