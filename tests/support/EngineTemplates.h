#pragma once

#include "foundation/U7Time.h"

#include <QString>

#include <cstdint>

struct SceneDocument;

namespace test {

class Draft;

/// Saves what the open draft holds as a template file at `path`; whether the save got to its end.
bool SaveAsTemplate(const QString& path);

/// Takes what `draft` holds out of it again, by undoing it and forgetting its steps, and adds it back at `at` as one
/// template clip, of the file "<name>.tpl" in the scratch folder.
void FoldIntoATemplate(Draft& draft, const QString& name, U7Time at);

/// A template file "<name>.tpl" in the scratch folder of `scene`'s tracks, `length` ms long, that packs nothing: its
/// clips' media are what their records name, cloud addresses and ids included.
QString TemplateOf(const QString& name, const SceneDocument& scene, std::int64_t length);

/// A template file in the scratch folder whose one clip, a second long, names a cloud picture by its id alone and
/// packs nothing: loading it asks the service for that picture's address.
QString TemplateNamingACloudPicture(const QString& name, int resourceId);

} // namespace test
