#pragma once

#include "clipmodel/U7NetWorkResourceUtil.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

struct ClipData;
struct SceneDocument;
struct U7SceneLoadContext;

/// Which cloud resources loading a draft's tracks asks the service for, so that they can be asked ahead.
namespace DraftLookups {

/// The resource that a clip's record names by its id alone, whose address a load asks for; nothing for a record that
/// names its file, or a template's resource that the context has unpacked.
std::optional<U7NetWorkResourceUtil::Lookup> Of(const ClipData& record, const U7SceneLoadContext& context);

/// Those of every clip of the document, in the order in which a load asks: track by track, clip by clip, and a video
/// template clip's content right after the clip.
void AddTracks(const SceneDocument& document, const U7SceneLoadContext& context,
               std::vector<U7NetWorkResourceUtil::Lookup>& lookups);

/// Those of the clips of a template read on its own, whose packed media are `resources` (by resource name): what
/// loading it into a template clip asks the service for, in that order.
std::vector<U7NetWorkResourceUtil::Lookup> OfTemplate(const SceneDocument& document,
                                                      const std::map<QString, QString>& resources);

} // namespace DraftLookups
