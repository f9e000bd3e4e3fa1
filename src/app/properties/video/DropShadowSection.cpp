/*
 * Adds the shadow controls to a video property page and turns their use into edits of the bound
 * clips. A static table describes the angle, distance, blur and opacity rows; once the foldable
 * section reports that it is built, the kind, colour and preset rows and an angle dial are
 * inserted by hand. A handler packs key ids and text values into a ClipChange for the page's
 * Apply, and the page's refresh callback reads the clips at the play head back into the controls.
 * The control pointers are null until the section is built, so nothing may use them earlier.
 */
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
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using Shadow = U7VideoPropertyInterface;
using namespace VisualPropertyId;

namespace {

constexpr int kDefaultAngle = 135;
constexpr int kShadowKeys[] = {DropShadowKind,     DropShadowType, DropShadowColor,  DropShadowAngle,
                               DropShadowDistance, DropShadowBlur, DropShadowOpacity};
// AddOwnRows looks up "shadowAngle" by this name to place the dial, so a rename must be made in
// both places.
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

constexpr auto kTypeStyle = "QPushButton { background-color: @dialog; border: 1px solid @choice; border-radius: 8px; "
                            "padding: 2px; }"
                            "QPushButton:pressed { border: 1px solid @edge; background-color: @choice; }";
constexpr auto kTypeCaptionStyle = "color:@statusText; font:12px;";
// The index is the type number: it picks the icon in TypeIcon, ends the button's object name and
// is cast to DropShadowType in SetType. The array's size is the upper bound there, so reordering
// or adding an entry changes what gets written.
constexpr const char* kTypeCaptions[] = {QT_TR_NOOP("默认"), QT_TR_NOOP("柔和"), QT_TR_NOOP("铺面"),
                                         QT_TR_NOOP("投射")};

/// A card with the type's shadow under it, on a rounded tile.
QPixmap TypeIcon(int type)
{
    constexpr int kSide = 52;
    QPixmap icon(kSide, kSide);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::kDialog);
    painter.drawRoundedRect(QRectF(0.5, 0.5, kSide - 1, kSide - 1), 8, 8);
    // At side 52 the card starts at 14.56, 14.56 and measures 21.84 by 18.72, so it ends at 36.40,
    // 33.28. That leaves some 15 pixels on the right and 18 below for the offset shadows.
    const QRectF card(0.28 * kSide, 0.28 * kSide, 0.42 * kSide, 0.36 * kSide);
    const auto shadow = [&](const QRectF& area, int alpha) {
        painter.setBrush(QColor(0, 0, 0, alpha));
        painter.drawRoundedRect(area, 4, 4);
    };
    switch (type) {
    case 1:
        shadow(card.translated(5, 6).adjusted(-4, -3, 4, 4), 50);
        shadow(card.translated(4, 5).adjusted(-2, -1, 2, 2), 80);
        break;
    // A flat strip that starts 4 pixels above the card's lower edge; the card is painted last and
    // hides the part behind it.
    case 2: shadow(QRectF(card.left() - 2, card.bottom() - 4, card.width() + 10, 10), 90); break;
    case 3: {
        const QPointF corners[] = {{card.left() + 4, card.bottom()},
                                   {card.right() - 2, card.bottom()},
                                   {card.right() + 10, card.bottom() + 14},
                                   {card.left() + 16, card.bottom() + 14}};
        painter.setBrush(QColor(0, 0, 0, 90));
        painter.drawPolygon(corners, 4);
        break;
    }
    default: shadow(card.translated(5, 6), 110); break;
    }
    painter.setBrush(QColor(220, 220, 220));
    painter.drawRoundedRect(card, 4, 4);
    return icon;
}

const Shadow* ShadowOf(const U7TrackClip& clip)
{
    return dynamic_cast<const Shadow*>(&clip);
}

/// Red, green, blue and alpha joined by "|". An invalid colour is black, and a shadow is never wholly transparent.
std::string ColourText(const QColor& colour)
{
    const QColor opaque = colour.isValid() ? colour : QColor(Qt::black);
    // For example 10, 20, 30 with alpha 0 becomes 10|20|30|255, while alpha 128 is kept.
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

// The page is the QObject parent and so owns this object. No rows are made here: the built signal
// calls AddOwnRows, which sets m_kinds, m_dial and m_colour.
DropShadowSection::DropShadowSection(VideoBasePropertyBaseSub& page)
    : QObject(&page), m_page(page), m_section(page.AddSection(kShadow))
{
    connect(m_section, &FoldableSection::built, this, &DropShadowSection::AddOwnRows);
}

// The order of the inserts matters: the kind row takes index 0, the colour row index 2, and then
// the type row goes in at index 1 and pushes the colour row one place down. The refresh callback
// is registered last because ShowAtPlayHead uses the buttons, the dial and the swatch without null
// checks.
void DropShadowSection::AddOwnRows()
{
    QVBoxLayout* body = m_section->Body();
    AddKindRow(body);
    AddColourRow(body);
    AddTypeRow(body);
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
    // The button ids are the stored kinds, 0 for outer and 1 for inner; SetKind receives them
    // unchanged and writes them as text.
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
    // idClicked comes from clicks and not from setChecked, so ShowAtPlayHead can move the check
    // mark without writing to the clips.
    connect(m_kinds, &QButtonGroup::idClicked, this, &DropShadowSection::SetKind);
}

void DropShadowSection::AddTypeRow(QVBoxLayout* body)
{
    // The presets are kept, but their row is not offered: it stays hidden below the kind row.
    auto* row = new QWidget(m_section);
    row->setObjectName("shadowTypes");
    row->hide();
    body->insertWidget(1, row);
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(10);
    for (int type = 0; type < int(std::size(kTypeCaptions)); ++type) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* button = new U7FixedPushButton(row);
        button->setObjectName(QString("shadowType%1").arg(type));
        button->setFixedSize(56, 56);
        button->setCursor(Qt::PointingHandCursor);
        button->setIcon(TypeIcon(type));
        button->setIconSize(QSize(48, 48));
        Theme::SetStyle(button, kTypeStyle);
        auto* caption = new QLabel(tr(kTypeCaptions[type]), row);
        caption->setAlignment(Qt::AlignCenter);
        Theme::SetStyle(caption, kTypeCaptionStyle);
        column->addWidget(button);
        column->addWidget(caption);
        columns->addLayout(column);
        connect(button, &QPushButton::clicked, this, [this, type] { SetType(type); });
    }
    columns->addStretch();
}

void DropShadowSection::SetType(int type)
{
    if (type < 0 || type >= int(std::size(kTypeCaptions)) || m_page.Clips().empty())
        return;
    const auto preset = Shadow::GetDropShadowTypeDefaults(Shadow::DropShadowType(type));
    const ClipChange change{.animated = {
                                {DropShadowType, std::to_string(type)},
                                {DropShadowDistance, std::to_string(preset.distance)},
                                {DropShadowBlur, std::to_string(preset.blur)},
                                {DropShadowOpacity, std::to_string(preset.opacity)},
                            }};
    m_page.Apply([&](U7TrackClip&) { return change; });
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

// Out of range angles are clamped and not wrapped: 200 is written as 180, not as -160.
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
    // Angle and colour move with the kind: going from 0 to 1 writes "1" together with the inner
    // default angle and colour.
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
    // The last bound clip gives the starting colour, also when the clips differ; the swatch shows
    // the outer default in that case.
    const QColor initial = ColourAtPlayHead(*m_page.Clips().back());
    const QColor colour = Prompts::Color(&m_page, tr("阴影颜色"), initial.isValid() ? initial : QColor(Qt::black));
    // Without this return ColourText would turn the invalid colour into black and the clips would
    // get it.
    if (!colour.isValid())
        return;
    const std::string text = ColourText(colour);
    m_page.Apply([&](U7TrackClip&) { return Animated(DropShadowColor, text); });
}

std::optional<double> DropShadowSection::KindAtPlayHead() const
{
    return m_page.CommonValue({[](U7TrackClip& clip) {
                                   // A clip without the shadow interface counts as 0, the outer
                                   // kind.
                                   const Shadow* shadow = ShadowOf(clip);
                                   return shadow ? double(shadow->GetDropShadowKind(PlayHeadOffset(clip))) : 0.0;
                               },
                               {}});
}

// Copies the state at the play head into the kind buttons, the dial and the swatch. Needs at least
// one bound clip, as the swatch starts from clips.front().
void DropShadowSection::ShowAtPlayHead()
{
    const auto& clips = m_page.Clips();
    // Differing kinds show as outer. A click on a button that is already checked still emits
    // idClicked, so the user can make such clips outer from here.
    m_kinds->button(KindAtPlayHead() == 1 ? 1 : 0)->setChecked(true);
    const auto angle = m_page.CommonValue({[](U7TrackClip& clip) {
                                               const Shadow* shadow = ShadowOf(clip);
                                               return double(shadow ? shadow->GetDropShadowAngle(PlayHeadOffset(clip))
                                                                    : kDefaultAngle);
                                           },
                                           {}});
    // The fraction is dropped, so 44.9 shows as 44; clips without a common angle show 135.
    m_dial->setAngle(angle ? int(*angle) : kDefaultAngle);
    QColor colour = ColourAtPlayHead(*clips.front());
    for (const U7TrackClip* clip : clips) {
        // Differing clips show the outer default. With red, red, blue the third clip sets it, and
        // a later clip either matches it or sets it again, so the result no longer changes.
        if (ColourAtPlayHead(*clip) != colour)
            colour = Shadow::GetDropShadowKindDefaultColor(Shadow::DropShadowKind::Outer);
    }
    // At each tick of the play head: only a new colour is styled anew.
    const QString sheet = QString(kSwatchStyle).arg(colour.isValid() ? colour.name() : QColor(Qt::black).name());
    if (m_colour->styleSheet() != sheet)
        Theme::SetStyle(m_colour, sheet);
}
