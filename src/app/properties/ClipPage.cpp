/*
 * Builds property rows for the selected clips, shows the value they share and writes edits back to
 * all of them. A ClipValue pairs the reading and writing of one value; each control is connected
 * to the write and registers a shower, a closure that reads the clips and updates the control.
 * Binding and refreshing run the showers through Show, in the order they were added. While
 * m_building is set, new rows, names and showers belong to that section instead of the page, and
 * its showers run only while it is open.
 */
#include "properties/ClipPage.h"

#include "clipmodel/U7AnimPropertyBase.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/U7Cutter.h"
#include "foundation/NumberText.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "properties/PropertyMixedUi.h"
#include "properties/parts/Switch.h"
#include "shell/controls/AnimPropertyWidget.h"
#include "shell/controls/DarkComboBox.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QHBoxLayout>
#include <QStringList>

#include <cmath>

namespace {

// Compared after scaling, so this is in the units that the control shows.
constexpr double kSameValue = 1e-4;
constexpr QSize kColourButton{80, 20};

QColor ColourOf(U7TrackClip& clip, int id, const std::string& key)
{
    // A negative id means a text parameter: "255|128|0" gives an opaque orange, as a missing
    // fourth part counts as 255. Fewer than three parts give an invalid colour, and each part is
    // held to 0 to 255.
    if (id < 0) {
        ParamMap parameters;
        clip.GetParameters(parameters, false);
        const QStringList parts = QString::fromStdString(parameters[key]).split('|');
        if (parts.size() < 3)
            return {};
        const auto part = [&](int index) { return std::clamp(parts.value(index, "255").toInt(), 0, 255); };
        return QColor(part(0), part(1), part(2), part(3));
    }
    // A colour has no channels of numbers: it is read as a colour.
    const auto* property = dynamic_cast<const U7AnimPropertyBase<QColor>*>(clip.GetAnimProperty(id));
    return property ? property->GetValueAtTime(PlayHeadOffset(clip)) : QColor();
}

} // namespace

// The play head may lie outside the clip, so its offset is clamped before it is used to read a
// property.
int PlayHeadOffset(const U7TrackClip& clip)
{
    return clip.ClampKeyFrameOffset(clip.GetOffsetFrame(U7Cutter::Instance().GetCurTime()));
}

// The shown number is the stored one times the divisor. With divisor 100 and 2 decimals, a stored
// 0.5 shows as 50, and 50 is written as 0.5 to two decimals. The lambdas outlive this call, so
// they capture by value.
ClipValue ClipValue::Parameter(const std::string& key, int decimals, double divisor)
{
    return {[=](U7TrackClip& clip) {
                ParamMap parameters;
                clip.GetParameters(parameters, false);
                return NumberText::ToDouble(parameters[key]) * divisor;
            },
            [=](U7TrackClip&, double value) {
                return ClipChange{.parameters = {{key, NumberText::Fixed(value / divisor, decimals)}}};
            }};
}

// Reads the first channel at the play head, and 0 where a clip lacks the property. Writing scales
// as Parameter does, but addresses the property by id.
ClipValue ClipValue::Animated(int id, int decimals, double divisor)
{
    return {[=](U7TrackClip& clip) {
                const U7AnimPropertyInterface* property = clip.GetAnimProperty(id);
                return property ? property->EvaluateChannel(PlayHeadOffset(clip), 0) * divisor : 0;
            },
            [=](U7TrackClip&, double value) {
                return ClipChange{.animated = {{id, NumberText::Fixed(value / divisor, decimals)}}};
            }};
}

ClipValue ClipValue::Of(const ParamSpec& spec)
{
    const int decimals = spec.StoredDecimals();
    return spec.Keyed() ? Animated(spec.id, decimals, spec.scale) : Parameter(spec.key, decimals, spec.scale);
}

ClipPage::ClipPage(PropertyPageId id, QWidget* parent) : PropertyContentWidgetBase(id, parent)
{
    // Named in full because a virtual call in a constructor does not reach a derived class anyway.
    SetupUI(ClipPage::SetupContentUI());
}

void ClipPage::BindTrackClip(U7TrackClip* clip)
{
    BindTrackClips(clip ? std::vector{clip} : std::vector<U7TrackClip*>());
}

void ClipPage::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    // Binding the same clips again only refreshes, so typing and a running batch survive it.
    if (clips != m_clips) {
        m_clips = clips;
        // What is pending belongs to the earlier clips: the batch is dropped, the key buttons let
        // go of their properties and half-typed numbers are cancelled, so that none of it lands on
        // the new ones. OnBound comes last and finds the new clips in place.
        m_batch.Abandon();
        for (AnimPropertyWidget* buttons : findChildren<AnimPropertyWidget*>())
            buttons->Unbind();
        for (PropertyRow* row : findChildren<PropertyRow*>())
            row->CancelTyping();
        OnBound();
    }
    Refresh();
}

void ClipPage::Refresh()
{
    Show(false);
}

void ClipPage::UpdateClipAnimProperty(const U7Time& /*time*/)
{
    // Moving the play head changes only animated values, so the other showers are left out.
    Show(true);
}

bool ClipPage::Shows(const Shower& shower) const
{
    return !shower.section || shower.section->IsOpen();
}

void ClipPage::Show(bool animatedOnly, const FoldableSection* only)
{
    // The showers take the first or last clip without checking, so none may run on an empty
    // selection. A hidden page does no work.
    if (m_clips.empty() || !isVisible())
        return;
    // By index: a shower may open a section, whose rows then add their own showers.
    for (std::size_t index = 0; index < m_showers.size(); ++index) {
        // A copy, because a shower that adds others can make the vector reallocate while it is
        // running. The size is read anew each round, so the added ones are reached too.
        const Shower shower = m_showers[index];
        if ((shower.animated || !animatedOnly) && Shows(shower) && (!only || shower.section == only))
            shower.show();
    }
}

void ClipPage::OnRefresh(std::function<void()> show, bool animated)
{
    // Tagged with the section being built, or null for a row of the page itself, which Shows lets
    // through at all times.
    m_showers.push_back({std::move(show), animated, m_building});
}

void ClipPage::ClearControls()
{
    // The showers hold plain pointers to the controls and must go along with them.
    m_showers.clear();
    m_rows.Clear();
    ClearContent();
}

// The parent for a new row: the widget that holds the layout AddWidget will put it into.
QWidget* ClipPage::Place() const
{
    if (m_building)
        return m_building->Body()->parentWidget();
    return Column() ? Column()->parentWidget() : nullptr;
}

void ClipPage::AddWidget(QWidget* widget)
{
    if (m_building)
        m_building->Body()->addWidget(widget);
    else
        PropertyContentWidgetBase::Add(widget);
}

// Needs at least one clip. Each value is compared with the first: 1 and 1.00005 count as the same
// and give 1, while 1 and 1.0002 give nothing, which the controls show as mixed.
std::optional<double> ClipPage::CommonValue(const ClipValue& value) const
{
    const double first = value.read(*m_clips.front());
    for (std::size_t i = 1; i < m_clips.size(); ++i) {
        if (std::abs(value.read(*m_clips[i]) - first) > kSameValue)
            return std::nullopt;
    }
    return first;
}

void ClipPage::Write(const ClipValue& value, double number, bool record)
{
    Apply([&](U7TrackClip& clip) { return value.write(clip, number); }, record);
}

PropertyRow* ClipPage::AddRow(const QString& name, const QString& caption, const NumberRange& range,
                              const ClipValue& value, const KeyedIds& keyed, const QString& unit)
{
    auto* row = Add(new PropertyRow(caption, range, unit, Place()));
    row->setObjectName(name);
    Name(name, row, row);
    // The row says with each edit whether it is final, and that flag is passed on as the record
    // argument.
    connect(row, &PropertyRow::edited, this, [=, this](double number, bool commit) { Write(value, number, commit); });
    // A row with keys is also shown again when the play head moves.
    OnRefresh([=, this] { row->ShowValue(CommonValue(value)); }, bool(keyed));
    if (keyed)
        AddKeyButtons(row, keyed);
    return row;
}

ClipPage::KeyedIds ClipPage::Keys(int id)
{
    return [id](U7TrackClip&) { return std::vector{id}; };
}

ClipPage::KeyedIds ClipPage::Keys(std::vector<int> ids)
{
    return [ids = std::move(ids)](U7TrackClip&) { return ids; };
}

// The buttons are bound to the last clip but visible only when it is the only one. Their shower
// counts as animated, as their state depends on the play head.
void ClipPage::AddKeyButtons(CaptionRow* row, const KeyedIds& keyed)
{
    auto* buttons = new AnimPropertyWidget(row);
    row->Row()->addWidget(buttons);
    row->SetKeyButtons(buttons);
    const auto show = [=, this] {
        buttons->setVisible(m_clips.size() == 1);
        // Bound anew each time, as an undo may have replaced a plug-in's properties.
        U7TrackClip* clip = m_clips.back();
        std::vector<U7AnimPropertyInterface*> properties;
        for (const int id : keyed(*clip))
            properties.push_back(clip->GetAnimProperty(id));
        buttons->BindProperties(clip, properties);
        buttons->UpdateProperty(PlayHeadOffset(*clip));
    };
    OnRefresh(show, true);
}

QCheckBox* ClipPage::AddSwitch(const QString& name, const QString& caption, const ClipValue& value)
{
    auto* row = Add(new CaptionRow(caption, Place()));
    auto* box = new Switch(row);
    box->setObjectName(name);
    Name(name, row, box);
    // clicked comes only from the user, so ShowValue does not write back what it shows. The tick
    // is written as 1 or 0.
    connect(box, &QCheckBox::clicked, this, [=, this](bool on) { Write(value, on); });
    OnRefresh([=, this] { box->ShowValue(CommonValue(value)); });
    return box;
}

QComboBox* ClipPage::AddChoice(const QString& name, const QString& caption, const QStringList& items,
                               const ClipValue& value)
{
    auto* row = Add(new CaptionRow(caption, Place()));
    auto* box = new DarkComboBox(row);
    box->setObjectName(name);
    Name(name, row, box);
    box->addItems(items);
    row->Row()->addWidget(box, 1);
    connect(box, &QComboBox::activated, this, [=, this] {
        // Below 0 the entry stands for no real choice, and nothing is written.
        if (const int index = PropertyMixedUi::ComboRealIndex(box); index >= 0)
            Write(value, index);
    });
    OnRefresh([=, this] {
        const std::optional<double> common = CommonValue(value);
        // Values are read as doubles, so the index is rounded, not cut: 1.99996 is entry 2.
        PropertyMixedUi::ApplyComboIndex(box, common ? std::optional(qRound(*common)) : std::nullopt);
    });
    return box;
}

// A negative id stores the colour as text under the key; otherwise it goes to the animated
// property and the row gets key buttons.
QPushButton* ClipPage::AddColour(const QString& name, const QString& caption, int id, const std::string& key)
{
    auto* row = Add(new CaptionRow(caption, Place()));
    auto* button = new U7FixedPushButton(row);
    button->setObjectName(name);
    Name(name, row, button);
    button->setMinimumSize(kColourButton);
    button->setCursor(Qt::PointingHandCursor);
    row->Row()->addStretch();
    row->Row()->addWidget(button);
    const auto common = [=, this] {
        return PropertyMixedUi::CommonValue<QColor>(m_clips,
                                                    [&](U7TrackClip* clip) { return ColourOf(*clip, id, key); });
    };
    connect(button, &QPushButton::clicked, this, [=, this] {
        if (m_clips.empty())
            return;
        // Clips that differ have no common colour, so the dialog starts from that of the last one.
        const QColor initial = common().value_or(ColourOf(*m_clips.back(), id, key));
        const QColor chosen = Prompts::Color(window(), tr("选择颜色"), initial, true);
        if (!chosen.isValid())
            return;
        const std::string text = PropertyMixedUi::ColorToPropString(chosen);
        Apply([&](U7TrackClip&) {
            return id < 0 ? ClipChange{.parameters = {{key, text}}} : ClipChange{.animated = {{id, text}}};
        });
    });
    OnRefresh(
        [=] {
            // Empty when the clips differ: the button then says so on the plain field colour. An
            // invalid colour gets the field colour without the text.
            const std::optional<QColor> colour = common();
            button->setText(colour ? QString() : PropertyMixedUi::MixedText());
            const QString sheet =
                QString("QPushButton { background: %1; color: @text; border: none; border-radius: 4px; }")
                    .arg(colour && colour->isValid() ? colour->name() : "@field");
            Theme::SetStyle(button, sheet);
        },
        id >= 0);
    if (id >= 0)
        AddKeyButtons(row, Keys(id));
    return button;
}

FoldableSection* ClipPage::AddSection(const SectionSpec& spec)
{
    auto* section = Add(new FoldableSection(spec, this, Place()));
    const int enable = spec.enableKey ? 0 : -1;
    if (enable == 0) {
        const ClipValue on = ClipValue::Parameter(spec.enableKey, 0);
        // The tick is written first, then the rows open or close. With rowsFollowSwitch they
        // mirror the tick; otherwise ticking opens a closed section and unticking leaves it as it
        // is. With opensOnFirstTickOnly a section that has been built once stays closed.
        connect(section->Switch(), &QCheckBox::clicked, this, [=, this](bool checked) {
            if (m_clips.empty())
                return;
            Write(on, checked);
            if (spec.rowsFollowSwitch)
                section->SetOpen(checked);
            else if (checked && !section->IsOpen() && !(spec.opensOnFirstTickOnly && section->IsBuilt()))
                section->SetOpen(true);
        });
        // Registered for the surroundings and not for the new section, so the switch is kept up to
        // date while its section is closed.
        OnRefresh([=, this] {
            QCheckBox* toggle = section->Switch();
            static_cast<Switch*>(toggle)->ShowValue(CommonValue(on));
            // A mixed switch is not Checked, so its rows close. Comparing first avoids opening or
            // closing again at every refresh.
            if (spec.rowsFollowSwitch && section->IsOpen() != (toggle->checkState() == Qt::Checked))
                section->SetOpen(toggle->checkState() == Qt::Checked);
        });
    }
    return section;
}

void ClipPage::BuildSection(FoldableSection* section, const SectionSpec& spec)
{
    // Stays set through the built signal, so that rows added by directly connected receivers still
    // land in this section. After the reset, rows go to the page again.
    m_building = section;
    for (const SectionRow& row : spec.rows)
        AddSectionRow(row);
    Q_EMIT section->built();
    m_building = nullptr;
}

void ClipPage::AddSectionRow(const SectionRow& row)
{
    QWidget* made = AddParam(row.name, *row.param, row.unit ? QString::fromUtf8(row.unit) : QString());
    // The condition is tested at each full refresh of the open section, against all selected
    // clips.
    if (row.shownWhen)
        OnRefresh([this, made, shown = row.shownWhen] { made->setVisible(shown(m_clips)); });
}

void ClipPage::Name(const QString& name, CaptionRow* row, QWidget* control)
{
    (m_building ? m_building->m_rows : m_rows).Add(name, row, control);
}

CaptionRow* ClipPage::AddParam(const QString& name, const ParamSpec& spec, const QString& unit)
{
    // The controls are created with their CaptionRow as parent, which is what the casts rely on. A
    // new kind of control has to keep to that.
    switch (spec.kind) {
    case ParamSpec::Kind::Number: return AddRow(name, spec, unit);
    case ParamSpec::Kind::Colour: return static_cast<CaptionRow*>(AddColour(name, spec)->parentWidget());
    case ParamSpec::Kind::Choice: return static_cast<CaptionRow*>(AddChoice(name, spec)->parentWidget());
    case ParamSpec::Kind::Switch: return static_cast<CaptionRow*>(AddSwitch(name, spec)->parentWidget());
    }
    return nullptr;
}

namespace {

QString CaptionOf(const ParamSpec& spec)
{
    // Translated when the row is built, so a change of language needs the rows built again or
    // their captions set anew.
    return spec.caption ? Tr(spec.caption) : QString();
}

} // namespace

PropertyRow* ClipPage::AddRow(const QString& name, const ParamSpec& spec, const QString& unit)
{
    return AddRow(name, spec, ClipValue::Of(spec), unit);
}

PropertyRow* ClipPage::AddRow(const QString& name, const ParamSpec& spec, const ClipValue& value, const QString& unit)
{
    // An empty KeyedIds is what keeps a row without keys free of key buttons and out of the play
    // head's refreshes.
    return AddRow(name, spec, value, spec.Keyed() ? Keys(spec.id) : KeyedIds(), unit);
}

PropertyRow* ClipPage::AddRow(const QString& name, const ParamSpec& spec, const ClipValue& value, const KeyedIds& keyed,
                              const QString& unit)
{
    return AddRow(name, CaptionOf(spec), spec.range, value, keyed, unit);
}

QCheckBox* ClipPage::AddSwitch(const QString& name, const ParamSpec& spec)
{
    return AddSwitch(name, spec, ClipValue::Of(spec));
}

QCheckBox* ClipPage::AddSwitch(const QString& name, const ParamSpec& spec, const ClipValue& value)
{
    return AddSwitch(name, CaptionOf(spec), value);
}

QComboBox* ClipPage::AddChoice(const QString& name, const ParamSpec& spec)
{
    QStringList items;
    for (const char* item : spec.items)
        items << Tr(item, spec.itemsDisambiguation);
    // The position in the list is the stored value, so the order of the items must not change.
    QComboBox* box = AddChoice(name, CaptionOf(spec), items, ClipValue::Of(spec));
    if (spec.Keyed())
        AddKeyButtons(static_cast<CaptionRow*>(box->parentWidget()), Keys(spec.id));
    return box;
}

QPushButton* ClipPage::AddColour(const QString& name, const ParamSpec& spec)
{
    // A std::string cannot be made from a null pointer, and a keyed spec need not have a key.
    return AddColour(name, CaptionOf(spec), spec.id, spec.key ? spec.key : "");
}
