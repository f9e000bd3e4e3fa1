#pragma once

#include "clipmodel/ResourceType.h"
#include "shell/PropertyPageId.h"

#include <cstdint>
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

enum PropertySelectionKind : std::int32_t {
    Kind_None = 0,
    Kind_Unsupported = 1,
    Kind_Video = 2,
    Kind_Decal = 3,
    Kind_Audio = 4,
    Kind_Text = 5,
    Kind_Filter = 6,
    Kind_Effect = 7,
    Kind_Template = 8,
    Kind_DecoratedLetter = 9,
    Kind_TextTemplate = 10,
    Kind_CommonVisual = 11,
};

/// Which host shows a selection, whether it may bind it, and which of its pages stay reachable.
struct PropertySelectionResult {
    std::int32_t kind = Kind_None;
    PropertyWidgetType widgetType = PropertyWidgetType::Widget_Default;
    /// The host of the last clip's kind; the project page's for none.
    PropertyWidgetType displayWidgetType = PropertyWidgetType::Widget_Default;
    /// Counts only with `restrictPages`.
    std::vector<PropertyPageId> allowedPages = {};
    bool restrictPages = false;
    bool multiSelection = false;
    /// False: the notice is shown instead.
    bool bindable = true;
    /// Reserved: set for every result of two or more clips that have a kind.
    bool reserved[5] = {};
    /// Null entries included.
    std::int32_t clipCount = 0;
};

/// The rules that decide which host edits a selection of clips, and which of its pages can edit them all.
namespace PropertySelectionModel {

PropertySelectionResult Resolve(const std::vector<U7TrackClip*>& clips);
bool AllowsPage(const PropertySelectionResult& result, PropertyPageId page);
/// The last entry; null for none.
U7TrackClip* DisplayClip(const std::vector<U7TrackClip*>& clips);
PropertyWidgetType WidgetTypeFromResource(int resourceType);
inline PropertyWidgetType WidgetTypeFromResource(ResourceType type)
{
    return WidgetTypeFromResource(static_cast<int>(type));
}

} // namespace PropertySelectionModel
