#pragma once

#include "clipmodel/U7Material.h"

#include <vector>

/// What the program offers besides the user's files: texts, effects, filters and transitions. GUI thread.
namespace MaterialLists {

struct Entry {
    U7Material material;
    /// The name and the category are in the language of the interface.
    QString name;
    /// A picture or an animation.
    QString cover;
    QString category = {};
    /// Set for a text style preset.
    QString stylePresetId = {};
    bool isTemplatePreset = false;
};

using Entries = std::vector<Entry>;
using List = Entries (*)();

Entries DefaultText();
Entries TextStylePresets();
Entries DecoratedLetters();
Entries BubbleLetters();
Entries TextTemplates();
Entries ShaderEffects();
/// Without those that are shader effects too.
Entries TextureEffects();
Entries Filters();
Entries Transitions();

} // namespace MaterialLists
