#include "properties/text/TextEffectSections.h"

#include "properties/PropertyMixedUi.h"
#include "properties/parts/FoldableSection.h"
#include "properties/text/TextPageKit.h"
#include "properties/text/TextPropertyIds.h"
#include "properties/text/TextPropertySub.h"

#include <QComboBox>

#include <QVBoxLayout>

using Kind = SectionRow::Kind;
using namespace TextPropertyId;

namespace {

constexpr NumberRange kPercent{0, 100};
// A whole turn ends where it starts: 360 would show as 0.
constexpr NumberRange kTurn{0, 359};
constexpr NumberRange kBloomAngle{-TextStyle::kMaxBloomAngle, TextStyle::kMaxBloomAngle};

constexpr SectionRow kShadowRows[] = {
    {"shadowColour", QT_TR_NOOP("颜色"), Kind::Colour, ShadowColor},
    {"shadowAlpha", QT_TR_NOOP("不透明度"), Kind::Number, ShadowAlpha, nullptr, kPercent},
    {"shadowBlur", QT_TR_NOOP("模糊度"), Kind::Number, ShadowBlur, nullptr, kPercent},
    {"shadowDistance", QT_TR_NOOP("距离"), Kind::Number, ShadowDistance, nullptr, kPercent},
    {"shadowAngle", QT_TR_NOOP("角度"), Kind::Number, ShadowAngle, nullptr, kTurn},
};

constexpr SectionRow kExtrudeRows[] = {
    {"extrudeColour", QT_TR_NOOP("颜色"), Kind::Colour, ExtrudeColor},
    {"extrudeThickness", QT_TR_NOOP("厚度"), Kind::Number, ExtrudeThickness, nullptr, kPercent},
    {"extrudeAngle", QT_TR_NOOP("角度"), Kind::Number, ExtrudeAngle, nullptr, kTurn},
};

/// Every bound clip glows outward in rays, the style that has angles.
bool Emits(const std::vector<U7TrackClip*>& clips)
{
    return PropertyMixedUi::CommonValue<int>(clips, [](U7TrackClip* clip) {
               const U7TextClip* text = AsText(clip);
               return text ? text->Style().GetBloomStyle() : TextStyle::kContourBloom;
           }) == TextStyle::kRayBloom;
}

constexpr const char* kBloomStyles[] = {QT_TR_NOOP("轮廓光"), QT_TR_NOOP("发射光")};
constexpr SectionRow kBloomRows[] = {
    {"bloomStyle", QT_TR_NOOP("类型"), Kind::Choice, -1, "bloom_style", {0, 1}, 1, kBloomStyles},
    {"bloomColour", QT_TR_NOOP("颜色"), Kind::Colour, BloomColor},
    {"bloomBlur", QT_TR_NOOP("强度"), Kind::Number, BloomBlur, nullptr, kPercent},
    {"bloomRange", QT_TR_NOOP("范围"), Kind::Number, BloomRange, nullptr, kPercent},
    {"bloomAngleH", QT_TR_NOOP("水平角度"), Kind::Number, BloomAngleH, nullptr, kBloomAngle, 1, {}, Emits},
    {"bloomAngleV", QT_TR_NOOP("垂直角度"), Kind::Number, BloomAngleV, nullptr, kBloomAngle, 1, {}, Emits},
};

constexpr SectionSpec kSections[] = {
    {"shadow", QT_TR_NOOP("阴影"), "enable_shadow", {}, kShadowRows},
    {"extrude", QT_TR_NOOP("立体"), "enable_extrude", {}, kExtrudeRows},
    {"bloom", QT_TR_NOOP("发光"), "enable_bloom", {}, kBloomRows},
};

} // namespace

TextEffectSections::TextEffectSections(TextPropertySub& page) : QObject(&page)
{
    for (const SectionSpec& spec : kSections) {
        FoldableSection* section = page.AddSection(spec);
        page.Column()->removeWidget(section);
        page.EffectSections()->addWidget(section);
        if (QString(spec.name) == "bloom") {
            connect(section, &FoldableSection::built, this,
                    [section] { TextPageKit::NarrowChoice(section->findChild<QComboBox*>("bloomStyle"), 100, 112); });
        }
    }
}
