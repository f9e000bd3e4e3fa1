/*
 * Styles a text clip from a material: a decorated letter is looked up by the material's label,
 * other materials by their preset path, and one without such a path changes nothing.
 */
#include "editing/TextPreset.h"

#include "plugins/U7DecoratedLetterPluginManager.h"
#include "text/U7TextClip.h"

void ApplyTextPreset(U7TrackClip& clip, const U7Material& material)
{
    auto* text = dynamic_cast<U7TextClip*>(&clip);
    if (!text)
        return;
    if (material.GetType() == ResourceType::Decoratedletter) {
        const auto* styles = U7DecoratedLetterPluginManager::GetInstance();
        text->ApplyDecoratedLetterPreset(styles->GetPluginDesc(material.GetLabel()));
    } else if (!material.GetTextStylePresetPath().isEmpty()) {
        text->ApplyStylePresetFile(material.GetTextStylePresetPath());
    }
}
