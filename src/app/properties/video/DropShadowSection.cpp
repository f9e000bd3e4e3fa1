#include "properties/video/DropShadowSection.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/U7VideoPropertyInterface.h"
#include "clips/VisualPropertyId.h"
#include "kit/Prompts.h"
#include "properties/parts/Switch.h"
#include "properties/video/VideoBasePropertyBaseSub.h"
#include "shell/controls/AngleDialWidget.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>

using Shadow = U7VideoPropertyInterface;
using namespace VisualPropertyId;

namespace {

constexpr int kDefaultAngle = 135;
constexpr auto kSwatchStyle = "QPushButton { background-color: %1; border: 1px solid #4E4E4E; border-radius: 3px; }";
constexpr auto kKindStyle = "QPushButton { background:#2A2A2A; color:#FFFFFF; border:1px solid #4E4E4E; "
                            "border-radius:4px; padding:4px 10px; font:12px; }"
                            "QPushButton:checked { background:#3D6FE5; border:1px solid #4D8DFF; }";

const Shadow* ShadowOf(const U7TrackClip& clip)
{
    return dynamic_cast<const Shadow*>(&clip);
}

/// Red, green, blue and alpha joined by "|"; a shadow is never wholly transparent, and no colour is black.
std::string ColourText(const QColor& colour)
{
    const QColor opaque = colour.isValid() ? colour : QColor(Qt::black);
    const int alpha = opaque.alpha() == 0 ? 255 : opaque.alpha();
    return QString("%1|%2|%3|%4").arg(opaque.red()).arg(opaque.green()).arg(opaque.blue()).arg(alpha).toStdString();
}

/// A shadow setting at the play head; a clip without one reads as the defaults.
ClipValue Setting(int id, int (Shadow::*read)(int) const, int fallback)
{
    return {[=](U7TrackClip& clip) {
                const Shadow* shadow = ShadowOf(clip);
                return double(shadow ? (shadow->*read)(PlayHeadOffset(clip)) : fallback);
            },
            ClipValue::Animated(id, 0).write};
}

QColor ColourAtPlayHead(const U7TrackClip& clip)
{
    const Shadow* shadow = ShadowOf(clip);
    return shadow ? shadow->GetDropShadowColor(PlayHeadOffset(clip)) : QColor();
}

} // namespace

DropShadowSection::DropShadowSection(VideoBasePropertyBaseSub& page) : QWidget(&page), m_page(page)
{
    setObjectName("dropShadow");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet("background-color:#4E4E4E;");
    column->addWidget(line);

    auto* header = new CaptionRow(tr("阴影效果"), this);
    column->addWidget(header);
    m_enabled = new Switch(header);
    m_enabled->setObjectName("dropShadowEnabled");
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) {
        m_page.Apply([&](U7TrackClip&) { return ClipChange{.parameters = {{"drop_shadow_enabled", on ? "1" : "0"}}}; });
    });
    // Keys every setting of the shadow together.
    m_page.AddKeyButtons(header, [](U7TrackClip&) {
        return std::vector<int>{DropShadowKind,     DropShadowType, DropShadowColor,  DropShadowAngle,
                                DropShadowDistance, DropShadowBlur, DropShadowOpacity};
    });

    m_settings = new QWidget(this);
    column->addWidget(m_settings);
    auto* settings = new QVBoxLayout(m_settings);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setSpacing(10);
    // Ahead of the rows', which show only while the settings are open.
    m_page.OnRefresh([this] { Show(); });
    m_page.OnRefresh([this] { ShowAtPlayHead(); }, true);
    AddKindRow(m_settings);
    AddAngleRow(m_settings);
    AddColourRow(m_settings);
    m_page.AddSectionRow(settings, "shadowDistance", tr("距离"), {0, 100},
                         Setting(DropShadowDistance, &Shadow::GetDropShadowDistance, 10),
                         m_page.Keys(DropShadowDistance), "%");
    m_page.AddSectionRow(settings, "shadowBlur", tr("模糊"), {0, 100},
                         Setting(DropShadowBlur, &Shadow::GetDropShadowBlur, 20), m_page.Keys(DropShadowBlur), "%");
    m_page.AddSectionRow(settings, "shadowOpacity", tr("不透明度"), {0, 100},
                         Setting(DropShadowOpacity, &Shadow::GetDropShadowOpacity, 80), m_page.Keys(DropShadowOpacity),
                         "%");
}

void DropShadowSection::AddKindRow(QWidget* settings)
{
    auto* row = new QWidget(settings);
    settings->layout()->addWidget(row);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    m_kinds = new QButtonGroup(this);
    m_kinds->setExclusive(true);
    for (const auto& [id, caption, name] :
         {std::tuple{0, tr("阴影"), "shadowOuter"}, {1, tr("内阴影"), "shadowInner"}}) {
        auto* button = new U7FixedPushButton(caption, row);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setChecked(id == 0);
        button->setStyleSheet(kKindStyle);
        m_kinds->addButton(button, id);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    connect(m_kinds, &QButtonGroup::idClicked, this, &DropShadowSection::SetKind);
}

void DropShadowSection::AddAngleRow(QWidget* settings)
{
    PropertyRow* row = m_page.AddSectionRow(
        static_cast<QBoxLayout*>(settings->layout()), "shadowAngle", tr("角度"), {-180, 180, 0, false},
        Setting(DropShadowAngle, &Shadow::GetDropShadowAngle, kDefaultAngle), m_page.Keys(DropShadowAngle), "°");
    m_dial = new AngleDialWidget(row);
    m_dial->setObjectName("shadowDial");
    // Between the box and the keyframe buttons.
    row->Row()->insertWidget(row->Row()->count() - 1, m_dial);
    connect(m_dial, &AngleDialWidget::angleChanged, this, [this](int degrees) {
        const std::string text = std::to_string(std::clamp(degrees, -180, 180));
        m_page.Apply([&](U7TrackClip&) { return ClipChange{.animated = {{DropShadowAngle, text}}}; });
    });
}

void DropShadowSection::AddColourRow(QWidget* settings)
{
    auto* row = new CaptionRow(tr("颜色"), settings);
    settings->layout()->addWidget(row);
    m_colour = new U7FixedPushButton(row);
    m_colour->setObjectName("shadowColour");
    m_colour->setFixedSize(72, 22);
    m_colour->setCursor(Qt::PointingHandCursor);
    row->Row()->addWidget(m_colour);
    row->Row()->addStretch();
    connect(m_colour, &QPushButton::clicked, this, &DropShadowSection::ChooseColour);
}

void DropShadowSection::SetKind(int kind)
{
    if (kind < 0)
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
    m_page.Apply([&](U7TrackClip&) { return ClipChange{.animated = {{DropShadowColor, text}}}; });
}

void DropShadowSection::Show()
{
    const ClipValue enabled{[](U7TrackClip& clip) {
                                const Shadow* shadow = ShadowOf(clip);
                                return double(shadow && shadow->DropShadow().enabled);
                            },
                            {}};
    m_enabled->ShowValue(m_page.CommonValue(enabled));
    m_settings->setVisible(m_enabled->checkState() == Qt::Checked);
}

void DropShadowSection::ShowAtPlayHead()
{
    if (!m_settings->isVisible())
        return;
    const auto clips = m_page.Clips();
    const auto sharedKind =
        m_page.CommonValue({[](U7TrackClip& clip) {
                                const Shadow* shadow = ShadowOf(clip);
                                return double(shadow ? int(shadow->GetDropShadowKind(PlayHeadOffset(clip))) : 0);
                            },
                            {}});
    m_kinds->button(sharedKind == 1 ? 1 : 0)->setChecked(true);
    const auto angle = m_page.CommonValue(Setting(DropShadowAngle, &Shadow::GetDropShadowAngle, kDefaultAngle));
    m_dial->setAngle(angle ? int(*angle) : kDefaultAngle);
    QColor colour = ColourAtPlayHead(*clips.front());
    for (const U7TrackClip* clip : clips) {
        if (ColourAtPlayHead(*clip) != colour)
            colour = Shadow::GetDropShadowKindDefaultColor(Shadow::DropShadowKind::Outer);
    }
    m_colour->setStyleSheet(QString(kSwatchStyle).arg(colour.isValid() ? colour.name() : QString("#000000")));
}
