#include "properties/video/DropShadowSection.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/U7VideoPropertyInterface.h"
#include "clips/VisualParams.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "properties/parts/FoldableSection.h"
#include "properties/video/VideoBasePropertyBaseSub.h"
#include "shell/controls/AngleDialWidget.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QButtonGroup>
#include <QHBoxLayout>

using Shadow = U7VideoPropertyInterface;
using namespace VisualPropertyId;

namespace {

constexpr int kDefaultAngle = 135;
constexpr int kShadowKeys[] = {DropShadowKind,     DropShadowType, DropShadowColor,  DropShadowAngle,
                               DropShadowDistance, DropShadowBlur, DropShadowOpacity};
constexpr SectionRow kShadowRows[] = {
    {.name = "shadowAngle", .param = &VisualParam::kDropShadowAngle, .unit = "°"},
    {"shadowDistance", &VisualParam::kDropShadowDistance},
    {"shadowBlur", &VisualParam::kDropShadowBlur},
    {"shadowOpacity", &VisualParam::kDropShadowOpacity},
};
constexpr SectionSpec kShadow{.name = "dropShadow",
                              .caption = QT_TR_NOOP("阴影效果"),
                              .enableKey = VisualParam::kDropShadowEnabledKey,
                              .headerKeys = kShadowKeys,
                              .rows = kShadowRows,
                              .rowsFollowSwitch = true};

constexpr auto kSwatchStyle = "QPushButton { background-color: %1; border: 1px solid @edge; border-radius: 3px; }";
constexpr auto kKindStyle = "QPushButton { background:@choice; color:@text; border:1px solid @edge; "
                            "border-radius:4px; padding:4px 10px; font:12px; }"
                            "QPushButton:checked { background:@choiceChecked; border:1px solid @info; }";

const Shadow* ShadowOf(const U7TrackClip& clip)
{
    return dynamic_cast<const Shadow*>(&clip);
}

/// Red, green, blue and alpha joined by "|". An invalid colour is black, and a shadow is never wholly transparent.
std::string ColourText(const QColor& colour)
{
    const QColor opaque = colour.isValid() ? colour : QColor(Qt::black);
    const int alpha = opaque.alpha() == 0 ? 255 : opaque.alpha();
    return QString("%1|%2|%3|%4").arg(opaque.red()).arg(opaque.green()).arg(opaque.blue()).arg(alpha).toStdString();
}

QColor ColourAtPlayHead(const U7TrackClip& clip)
{
    const Shadow* shadow = ShadowOf(clip);
    return shadow ? shadow->GetDropShadowColor(PlayHeadOffset(clip)) : QColor();
}

ClipChange Animated(int id, const std::string& text)
{
    return {.animated = {{id, text}}};
}

} // namespace

DropShadowSection::DropShadowSection(VideoBasePropertyBaseSub& page)
    : QObject(&page), m_page(page), m_section(page.AddSection(kShadow))
{
    connect(m_section, &FoldableSection::built, this, &DropShadowSection::AddOwnRows);
}

void DropShadowSection::AddOwnRows()
{
    QVBoxLayout* body = m_section->Body();
    AddKindRow(body);
    AddColourRow(body);
    CaptionRow* angle = m_section->Rows().Row("shadowAngle");
    m_dial = new AngleDialWidget(angle);
    m_dial->setObjectName("shadowDial");
    // Between the box and the keyframe buttons.
    angle->Row()->insertWidget(angle->Row()->count() - 1, m_dial);
    // The turns of a drag only show; letting go is the one undo step.
    connect(m_dial, &AngleDialWidget::angleChanged, this, [this](int degrees) { SetAngle(degrees, false); });
    connect(m_dial, &AngleDialWidget::angleChosen, this, [this](int degrees) { SetAngle(degrees, true); });
    m_page.OnRefresh([this] { ShowAtPlayHead(); }, true);
}

void DropShadowSection::AddKindRow(QVBoxLayout* body)
{
    auto* row = new QWidget(m_section);
    body->insertWidget(0, row);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    m_kinds = new QButtonGroup(row);
    for (const auto& [id, caption, name] :
         {std::tuple{0, tr("阴影"), "shadowOuter"}, {1, tr("内阴影"), "shadowInner"}}) {
        auto* button = new U7FixedPushButton(caption, row);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setChecked(id == 0);
        Theme::SetStyle(button, kKindStyle);
        m_kinds->addButton(button, id);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    connect(m_kinds, &QButtonGroup::idClicked, this, &DropShadowSection::SetKind);
}

void DropShadowSection::AddColourRow(QVBoxLayout* body)
{
    auto* row = new CaptionRow(tr("颜色"), m_section);
    body->insertWidget(2, row);
    m_colour = new U7FixedPushButton(row);
    m_colour->setObjectName("shadowColour");
    m_colour->setFixedSize(72, 22);
    m_colour->setCursor(Qt::PointingHandCursor);
    row->Row()->addWidget(m_colour);
    row->Row()->addStretch();
    connect(m_colour, &QPushButton::clicked, this, &DropShadowSection::ChooseColour);
}

void DropShadowSection::SetAngle(int degrees, bool record)
{
    const std::string text = std::to_string(std::clamp(degrees, -180, 180));
    m_page.Apply([&](U7TrackClip&) { return Animated(DropShadowAngle, text); }, record);
}

void DropShadowSection::SetKind(int kind)
{
    if (kind < 0 || m_page.Clips().empty())
        return;
    // The kind that every clip has already: its click would put back the default angle and colour over the user's.
    if (KindAtPlayHead() == kind)
        return;
    const auto which = kind == 1 ? Shadow::DropShadowKind::Inner : Shadow::DropShadowKind::Outer;
    const ClipChange change{.animated = {
                                {DropShadowKind, std::to_string(kind)},
                                {DropShadowAngle, std::to_string(Shadow::GetDropShadowKindDefaultAngle(which))},
                                {DropShadowColor, ColourText(Shadow::GetDropShadowKindDefaultColor(which))},
                            }};
    m_page.Apply([&](U7TrackClip&) { return change; });
}

void DropShadowSection::ChooseColour()
{
    if (m_page.Clips().empty())
        return;
    const QColor initial = ColourAtPlayHead(*m_page.Clips().back());
    const QColor colour = Prompts::Color(&m_page, tr("阴影颜色"), initial.isValid() ? initial : QColor(Qt::black));
    if (!colour.isValid())
        return;
    const std::string text = ColourText(colour);
    m_page.Apply([&](U7TrackClip&) { return Animated(DropShadowColor, text); });
}

std::optional<double> DropShadowSection::KindAtPlayHead() const
{
    return m_page.CommonValue({[](U7TrackClip& clip) {
                                   const Shadow* shadow = ShadowOf(clip);
                                   return shadow ? double(shadow->GetDropShadowKind(PlayHeadOffset(clip))) : 0.0;
                               },
                               {}});
}

void DropShadowSection::ShowAtPlayHead()
{
    const auto& clips = m_page.Clips();
    m_kinds->button(KindAtPlayHead() == 1 ? 1 : 0)->setChecked(true);
    const auto angle = m_page.CommonValue({[](U7TrackClip& clip) {
                                               const Shadow* shadow = ShadowOf(clip);
                                               return double(shadow ? shadow->GetDropShadowAngle(PlayHeadOffset(clip))
                                                                    : kDefaultAngle);
                                           },
                                           {}});
    m_dial->setAngle(angle ? int(*angle) : kDefaultAngle);
    QColor colour = ColourAtPlayHead(*clips.front());
    for (const U7TrackClip* clip : clips) {
        if (ColourAtPlayHead(*clip) != colour)
            colour = Shadow::GetDropShadowKindDefaultColor(Shadow::DropShadowKind::Outer);
    }
    // At each tick of the play head: only a new colour is styled anew.
    const QString sheet = QString(kSwatchStyle).arg(colour.isValid() ? colour.name() : QColor(Qt::black).name());
    if (m_colour->styleSheet() != sheet)
        Theme::SetStyle(m_colour, sheet);
}
