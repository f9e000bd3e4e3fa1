/*
 * Lists the rows of the shadow, extrusion and glow sections in constant tables and has the text
 * page build a section from each entry. The constructor then moves the sections from the page's
 * main column to its column of effects. Work on a row's control waits until its section reports
 * that it was built.
 */
#include "properties/text/TextEffectSections.h"

#include "properties/PropertyMixedUi.h"
#include "properties/parts/FoldableSection.h"
#include "properties/text/TextPageKit.h"
#include "properties/text/TextPropertySub.h"
#include "text/TextParams.h"

#include <QComboBox>

#include <QVBoxLayout>

using namespace TextParam;

namespace {

constexpr SectionRow kShadowRows[] = {
    {"shadowColour", &kShadowColour},     {"shadowAlpha", &kShadowAlpha}, {"shadowBlur", &kShadowBlur},
    {"shadowDistance", &kShadowDistance}, {"shadowAngle", &kShadowAngle},
};

constexpr SectionRow kExtrudeRows[] = {
    {"extrudeColour", &kExtrudeColour},
    {"extrudeThickness", &kExtrudeThickness},
    {"extrudeAngle", &kExtrudeAngle},
};

/// Every bound clip glows outward in rays, the style that has angles.
bool Emits(const std::vector<U7TrackClip*>& clips)
{
    // A clip that is no text answers with the contour style, so it does not count as emitting.
    return PropertyMixedUi::CommonValue<int>(clips, [](U7TrackClip* clip) {
               const U7TextClip* text = AsText(clip);
               return text ? text->Style().GetBloomStyle() : TextStyle::kContourBloom;
           }) == TextStyle::kRayBloom;
}

constexpr SectionRow kBloomRows[] = {
    {"bloomStyle", &kBloomStyle}, {"bloomColour", &kBloomColour},        {"bloomBlur", &kBloomBlur},
    {"bloomRange", &kBloomRange}, {"bloomAngleH", &kBloomAngleH, Emits}, {"bloomAngleV", &kBloomAngleV, Emits},
};

constexpr SectionSpec kSections[] = {
    {"shadow", QT_TR_NOOP("阴影"), kEnableShadowKey, {}, kShadowRows},
    {"extrude", QT_TR_NOOP("立体"), kEnableExtrudeKey, {}, kExtrudeRows},
    {"bloom", QT_TR_NOOP("发光"), kEnableBloomKey, {}, kBloomRows},
};

} // namespace

TextEffectSections::TextEffectSections(TextPropertySub& page) : QObject(&page)
{
    for (const SectionSpec& spec : kSections) {
        FoldableSection* section = page.AddSection(spec);
        // removeWidget takes the section out of the layout without deleting it, so it can join the
        // other column.
        page.Column()->removeWidget(section);
        page.EffectSections()->addWidget(section);
        if (QString(spec.name) == "bloom") {
            // The combo box does not exist until the section is built, so looking it up right away
            // would find none.
            connect(section, &FoldableSection::built, this, [section] {
                TextPageKit::NarrowChoice(section->Rows().ControlAs<QComboBox>("bloomStyle"), 100, 112);
            });
        }
    }
}
