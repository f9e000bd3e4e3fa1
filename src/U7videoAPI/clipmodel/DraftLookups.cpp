/*
 * Lists the service lookups that loading a draft will need, by walking its tracks in load order.
 * AddTracks passes each clip's record through Of, then has OfTemplate handle a template clip's
 * content, which calls AddTracks again on the inner document. Repeated resources are not merged,
 * so a lookup may appear more than once.
 */
#include "clipmodel/DraftLookups.h"

#include "clipmodel/SceneDocument.h"
#include "clipmodel/U7SceneLoadContext.h"

#include <algorithm>

namespace DraftLookups {

std::optional<U7NetWorkResourceUtil::Lookup> Of(const ClipData& record, const U7SceneLoadContext& context)
{
    // An id of 0 still counts as a resource; only negative ones are passed over.
    if (record.resource_id < 0 ||
        (context.useResourceMap && context.resourceMap.contains(QString::fromStdString(record.media_path))))
        return std::nullopt;
    return U7NetWorkResourceUtil::Lookup{static_cast<ResourceType>(record.type),
                                         static_cast<ResourceSubType>(record.subType), record.resource_id};
}

void AddTracks(const SceneDocument& document, const U7SceneLoadContext& context,
               std::vector<U7NetWorkResourceUtil::Lookup>& lookups)
{
    for (const TrackData& track : document.tracks) {
        for (std::size_t clip = 0; clip < track.clips.size(); ++clip) {
            if (const auto lookup = Of(track.clips[clip], context))
                lookups.push_back(*lookup);
            // A template clip loads the scene inside it as it reads its own record, from the resources of that scene.
            const auto content = std::ranges::find_if(context.templateClipContents, [&](const auto& each) {
                return each.trackIndex == track.index && each.clipIndex == static_cast<int>(clip);
            });
            if (content == context.templateClipContents.end())
                continue;
            // Clips with ids 5, -1 and 9, the second holding a template with ids 7 and 8, give 5,
            // 7, 8, 9.
            const auto inner = OfTemplate(content->document, content->resourceMap);
            lookups.insert(lookups.end(), inner.begin(), inner.end());
        }
    }
}

std::vector<U7NetWorkResourceUtil::Lookup> OfTemplate(const SceneDocument& document,
                                                      const std::map<QString, QString>& resources)
{
    // With a context of its own, the inner scene is checked against its own resources and not the
    // outer draft's.
    U7SceneLoadContext context;
    context.resourceMap = resources;
    context.useResourceMap = true;
    std::vector<U7NetWorkResourceUtil::Lookup> lookups;
    AddTracks(document, context, lookups);
    return lookups;
}

} // namespace DraftLookups
