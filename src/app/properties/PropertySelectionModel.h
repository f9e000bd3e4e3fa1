#pragma once

#include "clipmodel/ResourceType.h"
#include "properties/PropertyPageId.h"

#include <vector>

class U7TrackClip;

/// The hosts of the property panel.
enum class PropertyWidgetType {
    Widget_Default = 0,
    Widget_Video = 1,
    Widget_Audio = 2,
    Widget_Text = 3,
    Widget_Decal = 4,
    Widget_Transition = 5,
    Widget_Filter = 6,
    Widget_Effect = 7,
    Widget_Template = 8,
    Widget_DecoratedLetter = 9,
    Widget_AiHighDefinitionFix = 16,
    Widget_MultiSelectEmpty = 21,
    Widget_CommonTransform = 22,
    Widget_TextTemplate = 23,
};

struct PropertySelectionResult {
    PropertyWidgetType widgetType = PropertyWidgetType::Widget_Default;
    /// Counts only with `restrictPages`.
    std::vector<PropertyPageId> allowedPages = {};
    bool restrictPages = false;
    bool bindable = true;
};

/// Decides which host edits a selection of clips, and which of its pages can edit them all.
namespace PropertySelectionModel {

PropertySelectionResult Resolve(const std::vector<U7TrackClip*>& clips);
bool AllowsPage(const PropertySelectionResult& result, PropertyPageId page);
PropertyWidgetType WidgetTypeFromResource(ResourceType type);

} // namespace PropertySelectionModel
