/*
 * Asks a shader catalog for the pass programs of the plug-ins found under the content folder,
 * without drawing. One registry is built for each kind of plug-in, and its names go through one
 * shared loop that looks up a plug-in's passes and requests them in order. The programs that come
 * back are dropped, so what the caller gets out of it is the requests its catalog receives.
 */
#pragma once

#include "plugins/U7ClipAnimPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7TransitionPluginManager.h"
#include "render/IU7ShaderCatalog.h"
#include "support/Sandbox.h"
#include "text/anim/U7TextAnimPluginManager.h"

#include <algorithm>

namespace test {

template <class Registry>
void BuildPrograms(Registry& registry, const QStringList& names, IU7ShaderCatalog& catalog)
{
    for (const QString& name : names) {
        const auto desc = registry.GetPlugin(name);
        // An empty pass list still leads to one request, for pass 0: sizes 0 and 1 both give one
        // round, size 3 gives passes 0, 1 and 2.
        for (int pass = 0; pass < std::max<int>(static_cast<int>(desc->passes.size()), 1); ++pass)
            registry.GetPassProgram(&catalog, name, pass);
    }
}

/// Asks the catalog for every pass program of every shipped plug-in, as the registries do when they draw: clip and
/// text animations, the filters that are not built in, the texture effects and the transitions.
inline void BuildEveryShippedPlugin(IU7ShaderCatalog& catalog)
{
    const QString content = SourcePath("content");
    U7ClipAnimPluginManager clipAnims{content};
    U7TextAnimPluginManager textAnims{content};
    U7EffectLocalPluginManager filters{content};
    U7EffectPluginManager effects{content};
    U7TransitionPluginManager transitions{content};
    BuildPrograms(clipAnims, clipAnims.GetPluginList(ClipAnimSlot::In) + clipAnims.GetPluginList(ClipAnimSlot::Out),
                  catalog);
    BuildPrograms(textAnims,
                  textAnims.GetPluginList(TextAnimSlot::Enter) + textAnims.GetPluginList(TextAnimSlot::Exit) +
                      textAnims.GetPluginList(TextAnimSlot::Loop),
                  catalog);
    QStringList ownFilters;
    for (const QString& name : filters.GetPluginList()) {
        if (!filters.GetPlugin(name)->IsBuiltin())
            ownFilters << name;
    }
    BuildPrograms(filters, ownFilters, catalog);
    QStringList textureEffects = effects.GetPluginList();
    // The whole filter registry is asked here, not ownFilters, so a name is dropped even where the
    // filter was left out above.
    textureEffects.removeIf([&](const QString& name) { return filters.HasPlugin(name); });
    BuildPrograms(effects, textureEffects, catalog);
    BuildPrograms(transitions, transitions.GetPluginList(), catalog);
}

} // namespace test
