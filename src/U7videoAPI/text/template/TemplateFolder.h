#pragma once

#include <QString>

namespace TextTemplate {

inline constexpr char kTemplateFile[] = "template.json";
inline constexpr char kConfigFile[] = "config.json";
inline constexpr char kThumbFile[] = "thumb.png";
/// The members of "transform_anims", in the order of the clip's property ids.
inline constexpr const char* kTransformKeys[] = {"position", "rotation", "scale_x", "scale_y"};

/// The folder that a path or template id stands for. A path that is gone is looked up by its last part as an id, so
/// that a draft finds its templates on another machine; failing that, the name itself comes back.
QString ResolveTemplateDirectory(const QString& name);
/// A shipped template's folder relative to the program, wherever that is installed; any other path as it is.
QString MakePortableTemplatePath(const QString& path);

} // namespace TextTemplate
