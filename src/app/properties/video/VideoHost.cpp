/*
 * Lists the tabs of the video host and works out which pages a selection may see. Tabs() gives the
 * page ids of each tab, while Resolve() reduces the clips to four flags through
 * SummarizeSelection() and appends page ids by those flags. The two meet only in the
 * PropertyPageId values, so a page has to appear in both to be offered in its tab. The adjust
 * pages come from one shared list for that reason. Nothing is kept between calls, so the same
 * clips and deployment settings give the same answer.
 */
#include "properties/video/VideoHost.h"

#include "api/Deployment.h"
#include "clipmodel/U7TrackClip.h"
#include "properties/pages/ClipAnimPropertySub.h"
#include "properties/speed/VideoSpeedPropertySub.h"
#include "properties/video/VideoAudioPropertySub.h"
#include "properties/video/VideoBasePropertySub.h"
#include "properties/video/adjust/VideoAdjustPropertySub.h"

using enum PropertyPageId;

namespace {

const std::vector<PropertyPageId> kAdjust{Video_Adjust_Base, Video_Adjust_HSL, Video_Adjust_Curve, Video_Adjust_Wheel};

/// What a selection holds. A null entry counts among the clips and is nothing else.
struct SelectionSummary {
    bool multiple = false;
    bool hasVideo = false;
    bool hasDecal = false;
    bool hasAudio = false;
};

SelectionSummary SummarizeSelection(const std::vector<U7TrackClip*>& clips)
{
    SelectionSummary summary{.multiple = clips.size() > 1};
    for (const U7TrackClip* clip : clips) {
        if (!clip)
            continue;
        const bool video = clip->GetType() == ResourceType::Video;
        summary.hasVideo = summary.hasVideo || video;
        summary.hasDecal = summary.hasDecal || clip->GetType() == ResourceType::Decal;
        // Sound counts only on a video, so a sticker can never bring in the audio pages.
        summary.hasAudio = summary.hasAudio || (video && clip->HasAudio());
    }
    return summary;
}

} // namespace

namespace VideoHost {

std::vector<PropertyTabsHost::Tab> Tabs()
{
    // The base tab has to stay first: VideoHost::kBaseTab is 0, and VideoPropertyWidget casts the
    // page at that place to VideoBasePropertySub. QT_TRANSLATE_NOOP only marks a title for
    // translation and leaves the text as it is.
    return {{QT_TRANSLATE_NOOP("VideoPropertyWidget", "Base"),
             {Video_Base_Base, Video_Base_ColorFilter, Video_Base_Mask, Video_Beauty},
             [](QWidget* parent) { return new VideoBasePropertySub(parent); }},
            PropertyTabsHost::SharedTab<ClipAnimPropertySub>(QT_TRANSLATE_NOOP("VideoPropertyWidget", "动画"),
                                                             {Video_Anim_In, Video_Anim_Out},
                                                             SharedPropertyWidgetManager::Shared_ClipAnim),
            PropertyTabsHost::SharedTab<VideoAdjustPropertySub>(QT_TRANSLATE_NOOP("VideoPropertyWidget", "Adjust"),
                                                                kAdjust,
                                                                SharedPropertyWidgetManager::Shared_VideoAdjust),
            {QT_TRANSLATE_NOOP("VideoPropertyWidget", "Speed"),
             {Video_Speed, Video_Curve_Speed},
             [](QWidget* parent) { return new VideoSpeedPropertySub(parent); }},
            {QT_TRANSLATE_NOOP("VideoPropertyWidget", "音频"),
             {Video_Audio_Base, Video_Audio_VoiceChange},
             [](QWidget* parent) { return new VideoAudioPropertySub(parent); }},
            {.title = QT_TRANSLATE_NOOP("VideoPropertyWidget", "AI特效"),
             .pages = {Video_AIEffect},
             .followsPlayHead = false}};
}

PropertySelectionResult Resolve(const std::vector<U7TrackClip*>& clips)
{
    const SelectionSummary summary = SummarizeSelection(clips);
    std::vector<PropertyPageId> pages;
    const auto add = [&](std::initializer_list<PropertyPageId> more) { pages.insert(pages.end(), more); };
    // An empty selection takes this branch too, since multiple is true only from two entries on;
    // it gets the eight pages below and the adjust pages, with a clipCount of 0.
    if (!summary.multiple) {
        add({Video_Base_Base, Video_Base_ColorFilter, Video_Base_Mask, Video_Beauty, Video_Anim_In, Video_Anim_Out,
             Video_Speed, Video_Curve_Speed});
        if (summary.hasAudio)
            add({Video_Audio_Base, Video_Audio_VoiceChange});
        // Only a deployment with a style-transfer service restyles.
        if (summary.hasVideo && !deployment::Value(deployment::Setting::StyleTransferBase).isEmpty())
            add({Video_AIEffect});
    } else {
        // The pages that work on one clip only are left out.
        add({Video_Base_Base, Video_Beauty});
        // Two videos, one of them with sound, end up with base, beauty, speed, audio base and the
        // four adjust pages, eight in all. A video with a sticker, or two stickers, keep base,
        // beauty and adjust, six in all.
        if (summary.hasVideo && !summary.hasDecal) {
            add({Video_Speed});
            if (summary.hasAudio)
                add({Video_Audio_Base});
        }
    }
    // Adjusting is offered to one clip and to several alike, so these pages are added after both
    // branches.
    pages.insert(pages.end(), kAdjust.begin(), kAdjust.end());
    PropertySelectionResult result;
    result.kind = Kind_Video;
    result.widgetType = PropertyWidgetType::Widget_Video;
    result.displayWidgetType = PropertyWidgetType::Widget_Video;
    result.allowedPages = std::move(pages);
    result.restrictPages = true;
    result.multiSelection = summary.multiple;
    result.clipCount = static_cast<std::int32_t>(clips.size());
    return result;
}

} // namespace VideoHost
