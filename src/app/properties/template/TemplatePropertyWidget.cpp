#include "properties/template/TemplatePropertyWidget.h"

#include "clips/U7TemplateClip.h"

using enum PropertyPageId;

namespace {

/// A template without texts has no text tab.
PropertySelectionResult OfferTemplatePages(const std::vector<U7TrackClip*>& clips)
{
    PropertySelectionResult result = PropertySelectionModel::Resolve(clips);
    const auto* clip = clips.size() == 1 ? dynamic_cast<const U7TemplateClip*>(clips.front()) : nullptr;
    if (!clip || !clip->GetTextClips().empty() || result.restrictPages)
        return result;
    result.allowedPages = {Template_Basic, Template_Audio};
    result.restrictPages = true;
    return result;
}

} // namespace

TemplatePropertyWidget::TemplatePropertyWidget(QWidget* parent)
    : PropertyTabsHost({{QT_TR_NOOP("属性"), {Template_Basic}},
                        {QT_TR_NOOP("文本"), {Template_Text}},
                        {QT_TR_NOOP("音频"), {Template_Audio}}},
                       parent, &OfferTemplatePages)
{
}

TextTemplatePropertyWidget::TextTemplatePropertyWidget(QWidget* parent)
    : PropertyTabsHost({{QT_TR_NOOP("属性"), {Template_Basic}}, {QT_TR_NOOP("文本"), {Template_Text}}}, parent)
{
}
