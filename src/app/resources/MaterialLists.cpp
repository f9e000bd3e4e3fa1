/*
 * Builds the lists of tiles from the plug-in registries, the built-in tables and the preset store.
 * Each public function makes a new vector per call and keeps nothing, with names looked up in the
 * language of that moment, so a list has to be built again after the language changes. AddPlugins
 * serves the registries that have categories, Letters serves both letter styles, and Named makes
 * the material for most entries.
 */
#include "resources/MaterialLists.h"

#include "kit/Translations.h"
#include "plugins/U7DecoratedLetterPluginManager.h"
#include "plugins/U7EffectLocalPluginManager.h"
#include "plugins/U7EffectPluginManager.h"
#include "plugins/U7FilterLocal.h"
#include "plugins/U7LutFilterManager.h"
#include "plugins/U7TransitionLocal.h"
#include "plugins/U7TransitionPluginManager.h"
#include "resources/TextStylePresetStore.h"
#include "shell/U7Controller.h"
#include "text/U7TextTemplatePluginManager.h"

namespace MaterialLists {
namespace {

constexpr char kCoverFolder[] = ":/image/resources/panel/";
/// For a letter style that brings no picture of its own.
constexpr char kLetterPlaceholder[] = ":/image/resources/panel/LetterStyle.png";
constexpr char kPluginPlaceholder[] = ":/image/resources/panel/PluginCover.png";

// The language as the flag that the GetDisplayName functions take. It is read at each call and not
// cached, so the next list follows a switch of language.
bool English()
{
    return U7Controller::GetU7Controller()->GetUiLanguage();
}

// The same string becomes the path and the label of the material. TextureEffects relies on this
// when it takes a plug-in's name back from the label.
U7Material Named(const QString& name, ResourceType type, ResourceSubType subType = ResourceSubType::Local)
{
    return {type, name, name, subType};
}

/// Appends a registry's plug-ins, category by category.
template <class Registry, class Cover = decltype(&Registry::GetPluginGif)>
void AddPlugins(Entries& entries, ResourceType type, ResourceSubType subType, Cover cover = &Registry::GetPluginGif)
{
    const Registry* registry = Registry::GetInstance();
    QStringList names;
    for (const QString& category : registry->GetCategories())
        names << registry->GetPluginList(category);
    // The full list is added after the categories to catch plug-ins that belong to none of them.
    // removeDuplicates keeps the first occurrence, so the grouping survives: categories {a} and
    // {b} with a full list {b, c, a} give a, b, c.
    names << registry->GetPluginList();
    names.removeDuplicates();
    for (const QString& name : names) {
        // A plug-in that brings no picture of its own shows ours, rather than a blank tile that tries to open no file.
        const QString picture = (registry->*cover)(name);
        entries.push_back({Named(name, type, subType), registry->GetDisplayName(name, English()),
                           picture.isEmpty() ? QString(kPluginPlaceholder) : picture,
                           registry->GetCategoryDisplayName(registry->GetPlugin(name)->category, English())});
    }
}

Entries Letters(DecoratedLetterType type)
{
    const auto* styles = U7DecoratedLetterPluginManager::GetInstance();
    Entries entries;
    // Letters get no category, so Entry's empty default stays.
    for (const QString& name : styles->GetPluginList(type)) {
        const QString picture = styles->GetPluginImage(name);
        entries.push_back({Named(name, ResourceType::Decoratedletter), styles->GetDisplayName(name, English()),
                           picture.isEmpty() ? QString(kLetterPlaceholder) : picture});
    }
    return entries;
}

} // namespace

Entries DefaultText()
{
    // The material's path and label are both empty; the translated text is just the name on the
    // tile.
    return {{Named({}, ResourceType::Text), Tr("默认文本"), ":/image/resources/panel/DefaultText.png"}};
}

Entries TextStylePresets()
{
    const TextStylePresetStore& store = TextStylePresetStore::Instance();
    Entries entries;
    // A preset for which the store gives no material is left out. The others carry their id, which
    // ties the tile to its preset.
    for (const auto& [id, name] : store.Presets()) {
        if (const auto material = store.MaterialOf(id))
            entries.push_back(
                {.material = *material, .name = name, .cover = store.ThumbnailFile(id), .stylePresetId = id});
    }
    return entries;
}

Entries DecoratedLetters()
{
    return Letters(DecoratedLetterType::Decorated);
}

Entries BubbleLetters()
{
    return Letters(DecoratedLetterType::Bubble);
}

Entries TextTemplates()
{
    auto* templates = U7TextTemplatePluginManager::GetInstance();
    Entries entries;
    // Built-in templates come first, then the user's own. The one flag chooses the registry's
    // list, the category and isTemplatePreset, so the three agree.
    for (const bool own : {false, true}) {
        for (const QString& id : templates->GetPluginList(own)) {
            // The path finds the template; the label is what the timeline shows on its clips.
            const QString name = templates->GetDisplayName(id, English());
            entries.push_back({.material = U7Material(ResourceType::TextTemplate, id, name, ResourceSubType::Local),
                               .name = name,
                               .cover = templates->GetThumbPath(id),
                               .category = own ? Tr("我的预设") : Tr("内置"),
                               .isTemplatePreset = own});
        }
    }
    return entries;
}

Entries ShaderEffects()
{
    Entries entries;
    AddPlugins<U7EffectLocalPluginManager>(entries, ResourceType::Effect, ResourceSubType::LocalPlugin);
    return entries;
}

Entries TextureEffects()
{
    Entries entries;
    AddPlugins<U7EffectPluginManager>(entries, ResourceType::Effect, ResourceSubType::Local);
    // A plug-in known to both registries is dropped here and stays in ShaderEffects, so that it is
    // offered once. The label can be compared because AddPlugins put the plug-in's name there.
    std::erase_if(entries, [](const Entry& entry) {
        return U7EffectLocalPluginManager::GetInstance()->HasPlugin(entry.material.GetLabel());
    });
    return entries;
}

Entries Filters()
{
    Entries entries;
    // The cover is found by the filter's path: a path "x" shows "filter/x.jpg" below kCoverFolder.
    // A new filter therefore needs a picture of that name.
    for (const auto& [type, path] : U7FilterLocal::MaterialPaths()) {
        entries.push_back({Named(path, ResourceType::Filter), U7FilterLocal::GetFilterName(type),
                           kCoverFolder + ("filter/" + path + ".jpg"), Tr("内置")});
    }
    // This registry's pictures come from GetCover, which replaces the default GetPluginGif of
    // AddPlugins.
    AddPlugins<U7LutFilterManager>(entries, ResourceType::Filter, ResourceSubType::LutFilter,
                                   &U7LutFilterManager::GetCover);
    return entries;
}

Entries Transitions()
{
    Entries entries;
    // The animation is named after the number of the enum value, so value 3 shows
    // "transition/3.gif". Renumbering the enum would give transitions each other's pictures.
    for (const auto& [type, path] : U7TransitionLocal::MaterialPaths()) {
        entries.push_back({Named(path, ResourceType::Transition), U7TransitionLocal::GetTransitionName(type),
                           kCoverFolder + QString("transition/%1.gif").arg(static_cast<int>(type)), Tr("内置")});
    }
    AddPlugins<U7TransitionPluginManager>(entries, ResourceType::Transition, ResourceSubType::LocalPlugin);
    return entries;
}

} // namespace MaterialLists
